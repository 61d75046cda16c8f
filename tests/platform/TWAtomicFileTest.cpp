// A file saved under a temporary name and renamed when complete: the earlier file stays as it
// was until then, and nothing is left behind either way.
#include "platform/TWAtomicFile.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Returns the permission, set-id and sticky bits of `path`. The stat result is not checked, so a
// missing file reads as mode 0 from the zeroed struct.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(TWAtomicFileTest, TheEarlierFileStaysUntilTheNewOneIsCompleteAndNothingIsLeftBehind) {
    // With `dropped`, the TWAtomicFile goes out of scope with neither commit nor discard called.
    enum class End { commit, discard, dropped };
    struct Case {
        const char* label;
        bool earlier;
        End end;
        std::string expected; // the destination's bytes afterwards; empty: no destination
    };
    const Case cases[] = {
        {"new file, committed", false, End::commit, "new"},
        {"earlier file, committed", true, End::commit, "new"},
        {"earlier file, discarded", true, End::discard, "earlier"},
        {"earlier file, dropped unfinished", true, End::dropped, "earlier"},
        {"new file, dropped unfinished", false, End::dropped, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TWFixtureTree tree;
        const std::string path = tree.path("saved.json");
        if (c.earlier) {
            tree.file("saved.json", "earlier");
            // An unusual mode such as 0604 shows whether the committed file takes over the earlier
            // file's mode rather than getting a default one.
            ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
        }
        {
            TWAtomicFile file(path);
            ASSERT_EQ(file.open(), 0);
            ASSERT_GE(std::fputs("new", file.stream()), 0);
            // Before commit, the written bytes are not yet at `path`: it still holds the earlier
            // text, or reads as empty when there was none.
            EXPECT_EQ(readFile(path), c.earlier ? "earlier" : "");
            if (c.end == End::commit)
                EXPECT_EQ(file.commit(), 0);
            else if (c.end == End::discard)
                file.discard();
        }
        // The folder must hold saved.json alone or nothing, so no temporary file survives any of
        // the three endings.
        EXPECT_EQ(namesIn(tree.root()), c.expected.empty()
                                            ? std::vector<std::string>{}
                                            : std::vector<std::string>{"saved.json"});
        if (!c.expected.empty()) {
            EXPECT_EQ(readFile(path), c.expected);
            if (c.earlier) {
                EXPECT_EQ(modeOf(path), 0604u); // a replaced file keeps its mode
            }
        }
    }
}

TEST(TWAtomicFileTest, AFolderThatCannotTakeTheFileIsAnError) {
    TWFixtureTree tree;
    TWAtomicFile file(tree.path("missing/saved.json"));
    EXPECT_EQ(file.open(), ENOENT);
    // After a failed open there is no stream, and commit reports EBADF rather than creating
    // anything.
    EXPECT_EQ(file.stream(), nullptr);
    EXPECT_EQ(file.commit(), EBADF);
}
