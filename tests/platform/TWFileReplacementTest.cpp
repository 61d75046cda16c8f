// Replacing a file with a hard link to its kept copy, and asking the kernel to share blocks:
// what each does, what each refuses, and that a failure or a crash half-way never costs the
// original file.
#include "platform/TWBlockSharing.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWHardLinkReplacement.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives a default-constructed version when the path cannot be stat'ed, with no test failure.
TWFileVersion versionOf(const std::string& path) {
    auto stat = TWStatSnapshot::of(TWItemLocation::forPath(path));
    return stat ? stat->version() : TWFileVersion{};
}

// A file system mounted on a folder for the life of the object, when this process may.
class ScopedMount {
public:
    // A failed mount(2) is recorded rather than thrown, so callers must check mounted() before
    // using the folder.
    ScopedMount(const std::string& source, std::string folder, const char* type,
                unsigned long flags, const char* options)
        : folder_(std::move(folder)) {
        mounted_ = ::mount(source.c_str(), folder_.c_str(), type, flags, options) == 0;
    }
    // MNT_DETACH detaches the mount even if something still has it open. Only a successful mount
    // is undone.
    ~ScopedMount() {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    // Copying is deleted so that exactly one object owns each unmount.
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    bool mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

// Both versions are captured at call time, so any refusal comes only from what the hook does.
// betweenSteps goes in as the first member of the options, and the tests below show it runs once
// the temporary link exists and that a nonzero return becomes the outcome's error.
TWHardLinkOutcome linkPaths(const std::string& kept, const std::string& file,
                            const std::function<int()>& betweenSteps = {}) {
    return replaceWithHardLink(TWItemLocation::forPath(kept), versionOf(kept),
                               TWItemLocation::forPath(file), versionOf(file), {betweenSteps, {}});
}

class HardLinkReplacementTest : public ::testing::Test {
protected:
    // kept and file start as two separate files with equal contents. fileInode is recorded so
    // later checks can tell whether file was replaced.
    void SetUp() override {
        kept = tree.file("kept/photo.jpg", contents);
        file = tree.file("copies/photo.jpg", contents);
        fileInode = inodeOf(file);
    }

    // The file is the original still, whole, and nothing else sits in its folder.
    void expectOriginalUntouched() {
        // The same inode shows that nothing was renamed over the file.
        EXPECT_EQ(inodeOf(file), fileInode);
        EXPECT_EQ(readFile(file), contents);
        EXPECT_EQ(namesIn(tree.path("copies")), std::vector<std::string>{"photo.jpg"});
    }

    TWFixtureTree tree;
    // 70000 bytes and then "end", so the contents are neither tiny nor one repeated byte.
    const std::string contents = std::string(70000, 'p') + "end";
    std::string kept;
    std::string file;
    std::uint64_t fileInode = 0;
};

TEST_F(HardLinkReplacementTest, TheFileBecomesALinkToTheKeptFile) {
    const TWFileVersion keptBefore = versionOf(kept);
    const TWHardLinkOutcome outcome = linkPaths(kept, file);
    ASSERT_EQ(outcome.status, TWHardLinkOutcome::Status::linked) << outcome.error;
    // Sharing an inode with kept means file is now a hard link to it.
    EXPECT_EQ(inodeOf(file), inodeOf(kept));
    EXPECT_EQ(readFile(file), contents);
    EXPECT_EQ(namesIn(tree.path("copies")), std::vector<std::string>{"photo.jpg"});
    struct stat status {};
    ASSERT_EQ(::stat(kept.c_str(), &status), 0);
    // A link count of 2 counts the kept name and the replaced file.
    EXPECT_EQ(status.st_nlink, 2u);
    // What the kept file is now, for the next file of its group.
    ASSERT_TRUE(outcome.keptVersionAfter);
    // keptVersionAfter must match a fresh stat of kept, while its modification time stays what it
    // was before linking.
    EXPECT_EQ(*outcome.keptVersionAfter, versionOf(kept));
    EXPECT_EQ(outcome.keptVersionAfter->modified, keptBefore.modified);
}

TEST_F(HardLinkReplacementTest, AChangeOnEitherSideIsRefusedBeforeAnythingIsMade) {
    struct Case {
        const char* name;
        std::function<void(const std::string& kept, const std::string& file)> change;
        TWHardLinkOutcome::Status status;
    };
    using Status = TWHardLinkOutcome::Status;
    // Each case changes one side after its version was taken. The status says which side was
    // refused: fileChanged or keptChanged.
    const Case cases[] = {
        {"file edited in place, time put back",
         [](const std::string&, const std::string& f) { EXPECT_TRUE(editInPlaceKeepingTime(f)); },
         Status::fileChanged},
        {"kept edited in place, time put back",
         [](const std::string& k, const std::string&) { EXPECT_TRUE(editInPlaceKeepingTime(k)); },
         Status::keptChanged},
        {"file made longer",
         [](const std::string&, const std::string& f) { std::ofstream(f, std::ios::app) << "x"; },
         Status::fileChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written again for each case. fileInode is read again so the checks below
        // refer to this case's file.
        tree.file("kept/photo.jpg", contents);
        tree.file("copies/photo.jpg", contents);
        fileInode = inodeOf(file);
        const TWFileVersion keptVersion = versionOf(kept);
        const TWFileVersion fileVersion = versionOf(file);
        ::usleep(10000); // a change time that differs
        c.change(kept, file);
        // The contents after the change are read here, because the refused call must leave the
        // changed file exactly as it found it.
        const std::string now = readFile(file);
        // keptVersion and fileVersion predate the change, so they are stale when passed in.
        const TWHardLinkOutcome outcome = replaceWithHardLink(
            TWItemLocation::forPath(kept), keptVersion, TWItemLocation::forPath(file), fileVersion);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(inodeOf(file), fileInode);
        EXPECT_EQ(readFile(file), now);
        EXPECT_EQ(namesIn(tree.path("copies")), std::vector<std::string>{"photo.jpg"});
    }

    // Gone, or not a regular file.
    const TWFileVersion fileVersion = versionOf(file);
    // file is replaced by a symlink to the kept file while its old regular-file version is still
    // passed, and the result is fileChanged.
    ASSERT_EQ(::unlink(file.c_str()), 0);
    tree.symlink("copies/photo.jpg", "../kept/photo.jpg");
    EXPECT_EQ(replaceWithHardLink(TWItemLocation::forPath(kept), versionOf(kept),
                                  TWItemLocation::forPath(file), fileVersion)
                  .status,
              Status::fileChanged);
    // The kept path is a folder here, and the result is keptChanged.
    EXPECT_EQ(linkPaths(tree.path("kept"), tree.file("copies/other", "x")).status,
              Status::keptChanged);
}

TEST_F(HardLinkReplacementTest, AFailureBetweenTheStepsLeavesTheOriginalWhole) {
    int calls = 0;
    // The hook checks the state between the steps, then returns EIO. The call must stop, report
    // failed with EIO, and leave only photo.jpg in copies, so the temporary link is removed again.
    const TWHardLinkOutcome outcome = linkPaths(kept, file, [&] {
        ++calls;
        // The temporary link exists now, beside the file, and names the kept file.
        const auto names = namesIn(tree.path("copies"));
        EXPECT_EQ(names.size(), 2u);
        for (const std::string& name : names) {
            if (name != "photo.jpg") {
                EXPECT_EQ(inodeOf(tree.path("copies/" + name)), inodeOf(kept)) << name;
            }
        }
        return EIO;
    });
    // One call shows the hook runs once, between creating the link and the step that follows it.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(outcome.status, TWHardLinkOutcome::Status::failed);
    EXPECT_EQ(outcome.error, EIO);
    expectOriginalUntouched();
    EXPECT_EQ(readFile(kept), contents);
}

TEST_F(HardLinkReplacementTest, ACrashBetweenTheStepsLeavesAtMostAStrayTemporaryLink) {
    // The child exits with 0 only from inside the hook. If the hook is never reached, it exits
    // with 1, which the parent's status check rejects.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process dies the moment the temporary link exists, before the rename.
        linkPaths(kept, file, [] {
            ::_exit(0);
            return 0;
        });
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The original file is still in place with its inode and contents, so the interrupted run
    // never reached the rename.
    EXPECT_EQ(inodeOf(file), fileInode);
    EXPECT_EQ(readFile(file), contents);
    EXPECT_EQ(readFile(kept), contents);
    const auto names = namesIn(tree.path("copies"));
    ASSERT_EQ(names.size(), 2u);
    // The two names are photo.jpg and the stray link. Whichever one is not photo.jpg is the stray.
    const std::string stray = names[0] == "photo.jpg" ? names[1] : names[0];
    // rfind with position 0 returns 0 only when the name starts with kHardLinkTemporaryPrefix.
    EXPECT_EQ(stray.rfind(kHardLinkTemporaryPrefix, 0), 0u) << stray;
    EXPECT_EQ(inodeOf(tree.path("copies/" + stray)), inodeOf(kept));
}

TEST_F(HardLinkReplacementTest, NoLinkAcrossFileSystemsOrMounts) {
    // mount(2) needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting needs root";
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ScopedMount>(TWFixtureTree&)> mount;
    };
    const Case cases[] = {
        {"a tmpfs",
         [](TWFixtureTree& t) {
             return std::make_unique<ScopedMount>("tmpfs", t.folder("other"), "tmpfs", 0,
                                                  "size=1m");
         }},
        // The same file system and device, reached through another mount: link(2) refuses.
        {"a bind mount of the same file system",
         [](TWFixtureTree& t) {
             return std::make_unique<ScopedMount>(t.folder("bound-source"), t.folder("other"),
                                                  nullptr, MS_BIND, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mount = c.mount(tree);
        // When running as root, a failed mount fails the test, and the loop moves on to the next
        // case.
        if (!mount->mounted()) {
            ADD_FAILURE() << "could not mount " << c.name << " as root";
            continue;
        }
        const std::string there = tree.file("other/photo.jpg", contents);
        const std::uint64_t inode = inodeOf(there);
        const TWHardLinkOutcome outcome = linkPaths(kept, there);
        // A link refused across mounts is reported as crossDevice with EXDEV. The checks that
        // follow show the target is unchanged and no temporary name is left behind.
        EXPECT_EQ(outcome.status, TWHardLinkOutcome::Status::crossDevice);
        EXPECT_EQ(outcome.error, EXDEV);
        EXPECT_EQ(inodeOf(there), inode);
        EXPECT_EQ(readFile(there), contents);
        EXPECT_EQ(namesIn(tree.path("other")), std::vector<std::string>{"photo.jpg"});
    }
}

TEST(BlockSharingTest, AFileSystemWithoutSharingChangesNothing) {
    TWFixtureTree tree;
    // tmpfs never shares blocks; without the right to mount, the fixture's own file system
    // serves when it cannot either.
    std::unique_ptr<ScopedMount> mount;
    std::string folder = tree.folder("fs");
    // Only root tries the tmpfs mount. Otherwise the files sit on the fixture's own file system.
    if (::geteuid() == 0)
        mount = std::make_unique<ScopedMount>("tmpfs", folder, "tmpfs", 0, "size=1m");
    const std::string contents(100000, 's');
    const std::string kept = tree.file("fs/kept", contents);
    const std::string file = tree.file("fs/copy", contents);
    const TWFileVersion before = versionOf(file);

    const TWBlockSharingOutcome outcome = shareBlocks(
        TWItemLocation::forPath(kept), versionOf(kept), TWItemLocation::forPath(file), before);
    // A skip happens only when no tmpfs is mounted and the fixture's file system did share blocks.
    // Any other outcome must be unsupported.
    if (!(mount && mount->mounted()) && outcome.status == TWBlockSharingOutcome::Status::shared)
        GTEST_SKIP() << "the fixture's file system shares blocks, and no tmpfs could be mounted";
    EXPECT_EQ(outcome.status, TWBlockSharingOutcome::Status::unsupported);
    // An unsupported outcome still carries a nonzero error, shares zero bytes, and leaves the
    // file's version and contents as they were.
    EXPECT_NE(outcome.error, 0);
    EXPECT_EQ(outcome.bytesShared, 0u);
    EXPECT_EQ(versionOf(file), before);
    EXPECT_EQ(readFile(file), contents);
}

// The extents of a file that the file system reports as shared with another file.
std::uint64_t sharedBytes(const std::string& path) {
    TWFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // The buffer holds the fiemap header plus room for 64 extents and is aligned for fiemap. Only
    // the first 64 extents are ever counted.
    alignas(fiemap) unsigned char storage[sizeof(fiemap) + 64 * sizeof(fiemap_extent)] = {};
    auto* map = reinterpret_cast<fiemap*>(storage);
    // The mapped range runs from offset 0 to FIEMAP_MAX_OFFSET, which covers the whole file.
    // FIEMAP_FLAG_SYNC flushes the file's data before the extents are read.
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 64;
    // A file that cannot be opened, or a failed ioctl, counts as zero shared bytes.
    if (!fd || ::ioctl(fd.get(), FS_IOC_FIEMAP, map) != 0)
        return 0;
    std::uint64_t shared = 0;
    // Only extents flagged FIEMAP_EXTENT_SHARED add their length to the total.
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i)
        if (map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED)
            shared += map->fm_extents[i].fe_length;
    return shared;
}

// On a file system that shares blocks (XFS in a loop image, when mkfs.xfs is installed and
// this process may mount): a copy larger than one request comes to share every block, and a
// file that differs near its end is refused by the kernel and reads as before.
TEST(BlockSharingTest, CopiesShareTheKeptFilesBlocksOnXfs) {
    TWFixtureTree tree;
    const std::string image = tree.path("xfs.img");
    const std::string folder = tree.folder("xfs");
    // The shell line creates a 320 MiB image, formats it as XFS and loop-mounts it on folder. Any
    // failed step makes system() return nonzero, and the test is skipped.
    const std::string make = "truncate -s 320M '" + image + "' && mkfs.xfs -q '" + image +
                             "' 2>/dev/null && mount -o loop '" + image + "' '" + folder +
                             "' 2>/dev/null";
    if (::geteuid() != 0 || ::access("/usr/sbin/mkfs.xfs", X_OK) != 0 ||
        std::system(make.c_str()) != 0)
        GTEST_SKIP() << "no XFS image could be made and mounted (needs root and xfsprogs)";
    // The destructor detaches the mount however the test ends, including an early return from a
    // failed ASSERT.
    struct Unmount {
        std::string folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};

    // Written twice rather than copied: cp would share the blocks itself.
    std::string contents(40 * 1024 * 1024 + 123, '\0');
    // Each byte is computed from its index, giving data that varies along the file instead of one
    // repeated byte.
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::string different = contents;
    // Flipping the lowest bit of the byte five from the end gives a file that differs only near
    // its end.
    different[different.size() - 5] ^= 1;
    const std::string kept = tree.file("xfs/kept", contents);
    const std::string copy = tree.file("xfs/copy", contents);
    const std::string other = tree.file("xfs/other", different);
    // Both files were written separately, so before the call no extent of copy is shared.
    ASSERT_EQ(sharedBytes(copy), 0u);

    const TWFileVersion copyBefore = versionOf(copy);
    const TWBlockSharingOutcome outcome = shareBlocks(
        TWItemLocation::forPath(kept), versionOf(kept), TWItemLocation::forPath(copy), copyBefore);
    ASSERT_EQ(outcome.status, TWBlockSharingOutcome::Status::shared) << outcome.error;
    // bytesShared counts the whole file, including the 123-byte tail past the last whole MiB. The
    // extent check allows one 4096-byte block less than that.
    EXPECT_EQ(outcome.bytesShared, contents.size());
    EXPECT_GE(sharedBytes(copy), contents.size() - 4096);
    EXPECT_EQ(readFile(copy), contents);
    // Identity and modification time are unchanged: the copy's data now shares blocks with the
    // kept file, but it is the same file, not a replacement.
    EXPECT_EQ(versionOf(copy).identity, copyBefore.identity);
    EXPECT_EQ(versionOf(copy).modified, copyBefore.modified);

    const TWBlockSharingOutcome refused =
        shareBlocks(TWItemLocation::forPath(kept), versionOf(kept), TWItemLocation::forPath(other),
                    versionOf(other));
    // other has the same length but differs five bytes from the end, and the result is different
    // with its contents unchanged.
    EXPECT_EQ(refused.status, TWBlockSharingOutcome::Status::different);
    EXPECT_EQ(readFile(other), different);
}

TEST(BlockSharingTest, FilesNotAsExpectedAreNotOpened) {
    TWFixtureTree tree;
    const std::string kept = tree.file("kept", "same");
    const std::string file = tree.file("copy", "same");
    const TWFileVersion keptVersion = versionOf(kept);
    const TWFileVersion fileVersion = versionOf(file);
    ::usleep(10000);
    // file is edited after both versions were taken. It is then passed once in the file role and
    // once in the kept role, so each side's check is exercised.
    EXPECT_TRUE(editInPlaceKeepingTime(file));
    EXPECT_EQ(shareBlocks(TWItemLocation::forPath(kept), keptVersion, TWItemLocation::forPath(file),
                          fileVersion)
                  .status,
              TWBlockSharingOutcome::Status::fileChanged);
    EXPECT_EQ(shareBlocks(TWItemLocation::forPath(file), fileVersion, TWItemLocation::forPath(kept),
                          keptVersion)
                  .status,
              TWBlockSharingOutcome::Status::keptChanged);
}

} // namespace
