#include "platform/TWPositionalRead.h"
#include "platform/TWStatSnapshot.h"
#include "support/TWFixtureTree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Reads at a position: what ends early, what fails, and that the descriptor's offset stays.
TEST(TWPositionalRead, ReadsToTheEndOrFailsAndLeavesTheOffset) {
    TWFixtureTree tree;
    const std::string bytes = "0123456789";
    const int fd = ::open(tree.file("f", bytes).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct Case {
        std::size_t length;
        std::uint64_t offset;
        ssize_t got;  // what readAt gives
        bool exactly; // what readExactlyAt gives
        const char* read;
    };
    const Case cases[] = {
        {10, 0, 10, true, "0123456789"}, {4, 3, 4, true, "3456"}, {8, 6, 4, false, "6789"},
        {5, 10, 0, false, ""},           {5, 99, 0, false, ""},   {0, 0, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.offset));
        std::string into(c.length, '.');
        EXPECT_EQ(readAt(fd, into.data(), c.length, c.offset), c.got);
        EXPECT_EQ(into.substr(0, static_cast<std::size_t>(c.got)), c.read);
        EXPECT_EQ(readExactlyAt(fd, into.data(), c.length, c.offset), c.exactly);
    }
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
    ::close(fd);

    // A descriptor that cannot be read at a position is a failure, not an empty file.
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    char byte = 0;
    errno = 0;
    EXPECT_EQ(readAt(pipe[0], &byte, 1, 0), -1);
    EXPECT_EQ(errno, ESPIPE);
    EXPECT_FALSE(readExactlyAt(pipe[0], &byte, 1, 0));
    ::close(pipe[0]);
    ::close(pipe[1]);
}

// "Still the version the search saw": every part of the version counts, and so does the type;
// the form for what a rename or a link of this program leaves lets the change time go.
TEST(TWStatSnapshot, StillAsSeenNeedsEveryPartOfTheVersion) {
    TWStatSnapshot seen;
    seen.mode = S_IFREG | 0644;
    seen.identity = {7, 1234};
    seen.size = 99;
    seen.modified = {1000, 5};
    seen.changed = {2000, 6};
    struct Case {
        const char* change;
        void (*apply)(TWStatSnapshot&);
        bool still;
        bool butChangeTime;
    };
    const Case cases[] = {
        {"nothing", [](TWStatSnapshot&) {}, true, true},
        {"the permissions (and so the change time)",
         [](TWStatSnapshot& s) { s.mode = S_IFREG | 0600, s.changed.nanoseconds += 1; }, false,
         true},
        {"the change time alone", [](TWStatSnapshot& s) { s.changed.seconds += 1; }, false, true},
        {"the device", [](TWStatSnapshot& s) { s.identity.device += 1; }, false, false},
        {"the inode", [](TWStatSnapshot& s) { s.identity.inode += 1; }, false, false},
        {"the size", [](TWStatSnapshot& s) { s.size += 1; }, false, false},
        {"the modification time", [](TWStatSnapshot& s) { s.modified.nanoseconds += 1; }, false,
         false},
        {"the type", [](TWStatSnapshot& s) { s.mode = S_IFLNK | 0777; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        TWStatSnapshot now = seen;
        c.apply(now);
        EXPECT_EQ(now.isStillAsSeen(seen), c.still);
        EXPECT_EQ(now.isStillAsSeen(seen.version(), seen.mode), c.still);
        EXPECT_EQ(now.isStillRegularFile(seen.version()), c.still);
        EXPECT_EQ(now.isAsSeenButChangeTime(seen), c.butChangeTime);
        EXPECT_EQ(now.isRegularFileButChangeTime(seen.version()), c.butChangeTime);
    }
    // A folder of the version a file had is no regular file.
    TWStatSnapshot folder = seen;
    folder.mode = S_IFDIR | 0755;
    EXPECT_TRUE(folder.isStillAsSeen(folder));
    EXPECT_FALSE(folder.isStillRegularFile(folder.version()));
}

} // namespace
