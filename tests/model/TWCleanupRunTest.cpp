// The clean-up core on its own: which copy serves as the kept one and which members move,
// for each kind of item the search groups (files byte for byte, links by the file they lead
// to, packages by everything below them, FIFOs by kind, never opened), with a trash in a
// folder of the test's own.
#include "model/TWCleanupRun.h"
#include "support/TWFixtureTree.h"
#include "support/TWFolderTrash.h"
#include "support/TWTestFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The member records a snapshot of the path as it is at this moment, so anything changed after
// memberAt returns counts as a change since the search. Its folder is everything before the last
// slash, and its size falls back to 0 when nothing could be seen, as for a path that does not
// exist.
TWCleanupMember memberAt(const std::string& path) {
    TWCleanupMember member;
    member.path = path;
    member.seen = TWStatSnapshot::of(TWItemLocation::forPath(path));
    member.folder = TWFolderRoute(path.substr(0, path.rfind('/')));
    member.size = member.seen ? member.seen->size : 0;
    return member;
}

// Moves the file at `path` into the folder `destination` as the clean-up core does, with
// `beforeAct` run after the file's last check; the outcomes, one a file.
std::vector<TWCleanupOutcome> moveIntoFolder(TWTrash& trash, const std::string& path,
                                             const std::string& destination,
                                             const std::function<void()>& beforeAct = {}) {
    // The group holds a single acting member and no staying copy, so a move that goes through here
    // needs no kept copy to compare against.
    TWCleanupGroup group;
    group.acting.push_back(memberAt(path));
    std::vector<TWCleanupOutcome> outcomes;
    // O_DIRECTORY makes the open fail for anything that is not a folder. In that case the test
    // fails here and returns no outcomes, without running the clean-up.
    const int destinationFd = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_GE(destinationFd, 0) << destination;
    if (destinationFd < 0)
        return outcomes;
    TWCleanupRun run(TWCleanupAction::moveToFolder, false, trash);
    run.setDestination(destinationFd, destination);
    TWCleanupRun::Hooks hooks;
    // This wraps the caller's plain function so that callers need not take the member. It runs
    // after the file's last check, which is where the tests write to or swap the file.
    hooks.beforeAct = [&](const TWCleanupMember&) {
        if (beforeAct)
            beforeAct();
    };
    run.setHooks(hooks);
    // Only the outcome callback is given here, not a progress callback; each outcome is copied
    // into the returned list in the order reported.
    run.run(group, [&](const TWCleanupOutcome& outcome) { outcomes.push_back(outcome); });
    ::close(destinationFd);
    return outcomes;
}

// These are the paths a case builds, split into members that act and copies that stay, plus an
// optional step that runs once all their snapshots are taken.
struct Made {
    std::vector<std::string> acting;
    std::vector<std::string> staying;
    std::function<void()> afterTheSearch = {}; // what changes once the members were seen
};

// `kept` is compared with the name taken from a kept outcome; the empty string stands for a case
// in which no kept outcome is reported, because the loop's `kept` starts empty.
struct Case {
    const char* name;
    std::function<Made(TWFixtureTree&)> make;
    std::set<std::string> moved; // the names of the members that went to the trash
    const char* kept;            // the name of the copy checked against; "" for none
};

// With no slash in the path, rfind gives npos and npos + 1 wraps to 0, so the whole string comes
// back.
std::string nameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// This builds a package folder: a 50-byte Info.plist of `fill`, a 70000-byte data file, a relative
// link named current that points to Resources and, with `extra`, one more file. Two packages
// therefore differ by one byte value or by one file.
std::string package(TWFixtureTree& tree, const std::string& root, char fill, bool extra) {
    tree.fileOfSize(root + "/Contents/Info.plist", 50, fill);
    tree.fileOfSize(root + "/Contents/Resources/a.dat", 70000);
    tree.symlink(root + "/Contents/current", "Resources");
    if (extra)
        tree.file(root + "/Contents/extra");
    return tree.path(root);
}

// Written in place with the same byte, size and modification time as before: only the change
// time tells.
void touchInPlace(const std::string& path) {
    // The first byte is read and written back, which moves the change time. The access and
    // modification times from before are then set again, so bytes, size and mtime all match the
    // earlier snapshot. Callers sleep 10 ms first so that the new change time is sure to differ.
    struct stat before {};
    ::stat(path.c_str(), &before);
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    char byte = 0;
    (void)::pread(fd, &byte, 1, 0);
    (void)::pwrite(fd, &byte, 1, 0);
    timespec times[2] = {before.st_atim, before.st_mtim};
    ::futimens(fd, times);
    ::close(fd);
}

// Each case gets a fresh tree and trash and takes snapshots of its members. It then applies its
// after-the-search step, runs a trash clean-up and compares the names that moved and the name
// reported as kept.
TEST(CleanupRunTest, EachKindOfItemIsComparedAsTheSearchComparedIt) {
    const Case cases[] = {
        {"identical copy stays",
         [](TWFixtureTree& t) {
             // All three files are 300000 bytes of 'x'. Both acting copies go, and stay is the
             // copy they were checked against.
             return Made{{t.fileOfSize("go1", 300000, 'x'), t.fileOfSize("go2", 300000, 'x')},
                         {t.fileOfSize("stay", 300000, 'x')}};
         },
         {"go1", "go2"},
         "stay"},
        {"same size, other bytes",
         [](TWFixtureTree& t) {
             // The sizes are equal but the bytes are 'x' against 'y', so size alone moves nothing.
             // stay is still the name expected as kept.
             return Made{{t.fileOfSize("go", 300000, 'x')}, {t.fileOfSize("stay", 300000, 'y')}};
         },
         {},
         "stay"},
        {"a copy that stays changed since it was seen: the next one serves",
         [](TWFixtureTree& t) {
             // stay1 is rewritten in place after its snapshot, so only its change time differs
             // from what was seen. It can no longer serve, so stay2 is expected as the kept copy,
             // and go still moves.
             return Made{{t.fileOfSize("go", 1000)},
                         {t.fileOfSize("stay1", 1000), t.fileOfSize("stay2", 1000)},
                         [&t] {
                             ::usleep(10000); // a change time that differs
                             touchInPlace(t.path("stay1"));
                         }};
         },
         {"go"},
         "stay2"},
        {"only the member that changed stays",
         [](TWFixtureTree& t) {
             // go2 grows from 100 to 101 bytes after its snapshot, so it no longer matches what
             // was seen and stays put, while go1 still matches and goes.
             return Made{{t.fileOfSize("go1", 100), t.fileOfSize("go2", 100)},
                         {t.fileOfSize("stay", 100)},
                         [&t] { t.fileOfSize("go2", 101); }};
         },
         {"go1"},
         "stay"},
        {"links to the same target",
         [](TWFixtureTree& t) {
             // Both links hold the text "target" in the same folder, so they lead to the same
             // place and go is expected to move.
             return Made{{t.symlink("go", "target")}, {t.symlink("stay", "target")}};
         },
         {"go"},
         "stay"},
        {"links to other targets",
         [](TWFixtureTree& t) {
             return Made{{t.symlink("go", "targe1")}, {t.symlink("stay", "targe2")}};
         },
         {},
         "stay"},
        {"links that read alike but lead to two files",
         [](TWFixtureTree& t) {
             // p/x and q/x have equal bytes but are two files. Both links read "x", yet each
             // resolves in its own folder, so they are not copies.
             t.file("p/x", "same");
             t.file("q/x", "same");
             return Made{{t.symlink("p/go", "x")}, {t.symlink("q/stay", "x")}};
         },
         {},
         "stay"},
        {"links that read otherwise but lead to one file",
         [](TWFixtureTree& t) {
             // The link texts differ ("x" against "../p/x"), but both resolve to p/x, so go moves.
             t.file("p/x", "same");
             return Made{{t.symlink("p/go", "x")}, {t.symlink("q/stay", "../p/x")}};
         },
         {"go"},
         "stay"},
        {"a link is no copy of a file",
         [](TWFixtureTree& t) {
             // A regular file whose contents equal the link's text is still no copy of the link.
             return Made{{t.file("go", "target")}, {t.symlink("stay", "target")}};
         },
         {},
         "stay"},
        {"packages alike",
         [](TWFixtureTree& t) {
             // Two packages with the same tree and the same bytes: go.app moves as one member.
             return Made{{package(t, "go.app", 'x', false)}, {package(t, "stay.app", 'x', false)}};
         },
         {"go.app"},
         "stay.app"},
        {"packages with a byte apart",
         [](TWFixtureTree& t) {
             // Only the Info.plist fill byte differs ('x' against 'y').
             return Made{{package(t, "go.app", 'x', false)}, {package(t, "stay.app", 'y', false)}};
         },
         {},
         "stay.app"},
        {"packages with a file apart",
         [](TWFixtureTree& t) {
             // go.app carries Contents/extra and stay.app does not.
             return Made{{package(t, "go.app", 'x', true)}, {package(t, "stay.app", 'x', false)}};
         },
         {},
         "stay.app"},
        {"FIFOs, never opened",
         [](TWFixtureTree& t) {
             // FIFOs are matched by kind alone; opening one for reading would block while no
             // writer is present.
             return Made{{t.fifo("go")}, {t.fifo("stay")}};
         },
         {"go"},
         "stay"},
        {"nothing was seen of the copy that stays",
         [](TWFixtureTree& t) {
             // memberAt finds nothing at not-there, so there is no snapshot to check against.
             // Nothing moves and no kept outcome is reported, which leaves `kept` as "".
             return Made{{t.fileOfSize("go", 5)}, {t.path("not-there")}};
         },
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWFixtureTree tree;
        // The trash folder sits inside the case's own tree, so every move stays within it.
        TWFolderTrash trash(tree.path("trash"));
        const Made made = c.make(tree);
        TWCleanupGroup group;
        for (const std::string& path : made.acting)
            group.acting.push_back(memberAt(path));
        for (const std::string& path : made.staying)
            group.staying.push_back(memberAt(path));
        // This runs only after every memberAt call above, so its changes fall between the
        // snapshots and the run.
        if (made.afterTheSearch)
            made.afterTheSearch();

        TWCleanupRun run(TWCleanupAction::trash, false, trash);
        std::set<std::string> moved;
        std::string kept;
        std::uint64_t lastProgress = 0;
        // The progress callback checks that the amount reported never goes down. Returning true
        // lets the run go on; the cancel test below returns false to stop it.
        run.run(
            group,
            [&](const TWCleanupOutcome& outcome) {
                if (outcome.kind == TWCleanupOutcome::Kind::done)
                    moved.insert(nameOf(outcome.member->path));
                if (outcome.kind == TWCleanupOutcome::Kind::kept)
                    kept = nameOf(outcome.member->path);
            },
            [&](std::uint64_t done) {
                EXPECT_GE(done, lastProgress);
                lastProgress = done;
                return true;
            });
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(kept, c.kept);
        struct stat status {};
        // lstat checks each staying item itself, so a link is tested as a link and not through its
        // target. not-there is skipped because it never existed.
        for (const std::string& path : made.staying)
            if (nameOf(path) != "not-there") {
                EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
            }
    }
}

// Similar pictures are no copies: they go to the Trash beside a kept picture that is still the
// version the search saw, whatever their bytes; never all of a group, and never as links.
TEST(CleanupRunTest, SimilarPicturesGoOnlyBesideAnUnchangedKeptPicture) {
    // `why` is the single skip reason expected for the pictures that did not go; none means no
    // skipped outcome at all.
    struct PictureCase {
        const char* name;
        TWCleanupAction action;
        bool keptChanges;
        bool noneStays; // every picture of the group chosen to go, and confirmed
        std::set<std::string> moved;
        TWCleanupSkip why; // of the pictures that did not go
    };
    const PictureCase cases[] = {
        {"kept picture unchanged",
         TWCleanupAction::trash,
         false,
         false,
         {"small.jpg", "webp.webp"},
         TWCleanupSkip::none},
        {"kept picture changed since the search",
         TWCleanupAction::trash,
         true,
         false,
         {},
         TWCleanupSkip::keptChanged},
        {"every picture of the group",
         TWCleanupAction::trash,
         false,
         true,
         {},
         TWCleanupSkip::noCopyStays},
        {"hard links", TWCleanupAction::hardLink, false, false, {}, TWCleanupSkip::notCopies},
        {"block sharing", TWCleanupAction::reflink, false, false, {}, TWCleanupSkip::notCopies},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TWFixtureTree tree;
        TWFolderTrash trash(tree.path("trash"));
        TWCleanupGroup group;
        group.similarPictures = true;
        // The three pictures differ in size and fill byte (3000 's', 2000 'w', 9000 'l'), so none
        // of them is a byte copy of another.
        group.acting.push_back(memberAt(tree.fileOfSize("small.jpg", 3000, 's')));
        group.acting.push_back(memberAt(tree.fileOfSize("webp.webp", 2000, 'w')));
        const std::string large = tree.fileOfSize("large.jpg", 9000, 'l');
        // With noneStays, large.jpg joins the acting members and every copy is marked confirmed.
        // The expectation is still that nothing moves and noCopyStays is reported.
        if (c.noneStays) {
            group.acting.push_back(memberAt(large));
            group.everyCopyConfirmed = true;
        } else {
            group.staying.push_back(memberAt(large));
        }
        // The touch comes after memberAt has taken large.jpg's snapshot, so the kept picture has
        // changed since the search.
        if (c.keptChanges) {
            ::usleep(10000);
            touchInPlace(large);
        }
        // The hard link and block sharing cases use the same unchanged group and expect notCopies.
        TWCleanupRun run(c.action, false, trash);
        std::set<std::string> moved;
        std::set<TWCleanupSkip> why;
        run.run(group, [&](const TWCleanupOutcome& outcome) {
            if (outcome.kind == TWCleanupOutcome::Kind::done)
                moved.insert(nameOf(outcome.member->path));
            if (outcome.kind == TWCleanupOutcome::Kind::skipped)
                why.insert(outcome.why);
        });
        EXPECT_EQ(moved, c.moved);
        // Collecting the reasons in a set means every skipped picture must share the one reason
        // expected; none must yield an empty set.
        EXPECT_EQ(why, c.why == TWCleanupSkip::none ? std::set<TWCleanupSkip>{}
                                                    : std::set<TWCleanupSkip>{c.why});
        struct stat status {};
        // Whatever the case, large.jpg is expected to remain at its path.
        EXPECT_EQ(::lstat(large.c_str(), &status), 0);
    }
}

// There are three identical acting copies and one staying copy. The progress callback returns
// false as soon as one outcome is done. The expectations are exactly one move, counted by the
// trash too, and two members reported as cancelled.
TEST(CleanupRunTest, ACancelLeavesTheRestWhereTheyAre) {
    TWFixtureTree tree;
    TWFolderTrash trash(tree.path("trash"));
    TWCleanupGroup group;
    for (const char* name : {"go1", "go2", "go3"})
        group.acting.push_back(memberAt(tree.fileOfSize(name, 300000, 'x')));
    group.staying.push_back(memberAt(tree.fileOfSize("stay", 300000, 'x')));
    TWCleanupRun run(TWCleanupAction::trash, false, trash);
    int done = 0, cancelled = 0;
    run.run(
        group,
        [&](const TWCleanupOutcome& outcome) {
            // The comparisons add as 0 or 1, so these count done and cancelled outcomes.
            done += outcome.kind == TWCleanupOutcome::Kind::done;
            cancelled += outcome.why == TWCleanupSkip::cancelled;
        },
        [&](std::uint64_t) { return done == 0; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(cancelled, 2);
    EXPECT_EQ(trash.moves, 1);
}

// Move to a folder: under the item's own name or the first free numbered one, never over
// anything, only the version the search saw, and with no copy that needs to stay.
TEST(CleanupRunTest, AMoveToAFolderTakesAFreeNameAndOnlyWhatWasSeen) {
    struct MoveCase {
        const char* name;
        const char* file;                      // relative to the tree, made with 'x' bytes
        std::vector<const char*> alreadyThere; // names taken in the destination
        std::function<void(const std::string&)> beforeAct; // on the file, after its last check
        TWCleanupSkip why;                                 // none: moved
        const char* arrivedAs;                             // its name in the destination
    };
    // Worked numbering case: a.jpg and a (2).jpg are taken, so the first free name is a (3).jpg,
    // with the number placed before ".jpg".
    const MoveCase cases[] = {
        {"its own name", "from/a.jpg", {}, {}, TWCleanupSkip::none, "a.jpg"},
        {"its name taken: numbered before the extension",
         "from/a.jpg",
         {"a.jpg", "a (2).jpg"},
         {},
         TWCleanupSkip::none,
         "a (3).jpg"},
        {"a leading dot starts no extension",
         "from/.profile",
         {".profile"},
         {},
         TWCleanupSkip::none,
         ".profile (2)"},
        {"already in the folder", "to/a.jpg", {}, {}, TWCleanupSkip::inDestination, ""},
        {"written to after its last check: left where it was",
         "from/a.jpg",
         {},
         [](const std::string& path) {
             // This appends one byte after the last check, making the file 1001 bytes instead of
             // the 1000 that were seen. The expected result is fileChanged, with the file left in
             // place.
             std::FILE* f = std::fopen(path.c_str(), "a");
             std::fputs("!", f);
             std::fclose(f);
         },
         TWCleanupSkip::fileChanged,
         ""},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TWFixtureTree tree;
        TWFolderTrash trash(tree.path("trash"));
        const std::string destination = tree.folder("to");
        for (const char* taken : c.alreadyThere)
            tree.file(std::string("to/") + taken, "taken");
        const std::string path = tree.fileOfSize(c.file, 1000, 'x');
        const std::vector<TWCleanupOutcome> outcomes =
            moveIntoFolder(trash, path, destination, [&] {
                if (c.beforeAct)
                    c.beforeAct(path);
            });
        // Exactly one outcome is expected, since the group holds a single member.
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].why, c.why);
        for (const char* taken : c.alreadyThere)
            EXPECT_EQ(readFile(tree.path(std::string("to/") + taken)), "taken");
        if (c.why == TWCleanupSkip::none) {
            EXPECT_EQ(outcomes[0].kind, TWCleanupOutcome::Kind::done);
            EXPECT_EQ(outcomes[0].newPath, destination + "/" + c.arrivedAs);
            EXPECT_EQ(readFile(outcomes[0].newPath), std::string(1000, 'x'));
            // After a done move, nothing is left at the source path.
            EXPECT_EQ(::access(path.c_str(), F_OK), -1);
        } else {
            EXPECT_EQ(::access(path.c_str(), F_OK), 0);
        }
        // No move case may touch the trash.
        EXPECT_EQ(trash.moves, 0);
    }
}

// The file's folder swapped for another between the last check and the move: the file
// checked moves, through its held folder, and what was swapped in stays where it is.
TEST(CleanupRunTest, AMoveToAFolderActsOnTheFolderItChecked) {
    // The hook renames from to from-old and puts a new from/a.jpg in its place. The expected
    // outcome is that the checked file, now under from-old, arrives in to. The swapped-in file
    // keeps its text, which shows the move went through the folder held since the check and not
    // through the path.
    TWFixtureTree tree;
    TWFolderTrash trash(tree.path("trash"));
    const std::string destination = tree.folder("to");
    const std::string path = tree.fileOfSize("from/a.jpg", 1000, 'x');
    const std::vector<TWCleanupOutcome> outcomes = moveIntoFolder(trash, path, destination, [&] {
        ::rename(tree.path("from").c_str(), tree.path("from-old").c_str());
        tree.file("from/a.jpg", "swapped in");
    });
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, TWCleanupOutcome::Kind::done);
    EXPECT_EQ(readFile(destination + "/a.jpg"), std::string(1000, 'x'));
    EXPECT_EQ(readFile(tree.path("from/a.jpg")), "swapped in");
    EXPECT_EQ(::access(tree.path("from-old/a.jpg").c_str(), F_OK), -1);
}

// Not across file systems: that would be a copy and a delete.
TEST(CleanupRunTest, AMoveToAFolderStaysOnItsFileSystem) {
    TWFixtureTree tree;
    const char* other = "/dev/shm";
    struct stat treeStat {
    }, otherStat{};
    // The test skips unless /dev/shm and the tree can both be stat'ed, sit on different devices,
    // and /dev/shm is writable.
    if (::stat(tree.root().c_str(), &treeStat) != 0 || ::stat(other, &otherStat) != 0 ||
        treeStat.st_dev == otherStat.st_dev || ::access(other, W_OK) != 0)
        GTEST_SKIP() << "no second writable file system here";
    TWFolderTrash trash(tree.path("trash"));
    const std::string path = tree.fileOfSize("a.jpg", 100, 'x');
    const std::vector<TWCleanupOutcome> outcomes = moveIntoFolder(trash, path, other);
    ASSERT_EQ(outcomes.size(), 1u);
    // A move across devices is refused with crossDevice, and the file keeps its 100 bytes at its
    // original path.
    EXPECT_EQ(outcomes[0].why, TWCleanupSkip::crossDevice);
    EXPECT_EQ(readFile(path), std::string(100, 'x'));
}

} // namespace
