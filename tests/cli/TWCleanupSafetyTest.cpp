// The clean-up core through the command line's own path (finishResults), in the situations
// where a careless action loses the only copy or acts on what it never checked: one file
// listed twice, a kept copy in the Trash, a folder or a file swapped between the last check
// and the act, a file saved just before a hard link's exchange, a refused file in the middle
// of a group, paths longer than PATH_MAX. Races are made by the core's hook between the last
// check and the act, never by timing.
#include "cli/TWResultsRun.h"
#include "engine/TWSavedResults.h"
#include "engine/TWSearchController.h"
#include "engine/TWSearchSettings.h"
#include "platform/TWTrash.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"
#include "support/TWTestSearchHost.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// What one act() call leaves: the status finishResults returned and all it wrote to its two
// streams.
struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

// Rewinds first, since the writer left the position at the end, then reads 4096 bytes at a time
// until fread returns 0. The file is closed here, so each stream can be drained once only.
std::string drain(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

// Each test gets its own fixture tree with HOME and XDG_DATA_HOME pointed into it, so the trash,
// by the freedesktop layout, lands in home/data/Trash inside the tree, where trashed() and the
// trashinfo checks read it.
class CleanupSafetyTest : public ::testing::Test {
protected:
    // Runs the action on `results` as the command line would.
    Finished act(TWSavedResults& results, const std::vector<std::string>& arguments,
                 const TWCleanupRun::Hooks& hooks = {}) {
        // Checked with EXPECT because gtest's fatal assertions work only in functions returning
        // void.
        TWCommandLineResult parsed = parseCommandLine(arguments);
        EXPECT_TRUE(parsed) << parsed.error();
        // Temporary files rather than pipes, so output of any size fits and drain can read it back
        // after the call.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        Finished finished;
        // An empty Hooks, the default, lets the core go from check to act without interruption.
        finished.status = finishResults(results, *parsed, trash, out, err, hooks);
        finished.out = drain(out);
        finished.err = drain(err);
        return finished;
    }

    // The results of a search by contents of `folders`.
    TWSavedResults search(const std::vector<std::string>& folders) {
        // Only the contents criterion is set, the one kind of search the actions accept.
        TWTestSearch searching(folders, {{TWParamKey::kContentsMatch, ""}});
        EXPECT_TRUE(searching.run());
        return savedResultsOf(*searching.controller);
    }

    // Results as a results file could hold them: one group of these paths, in this order.
    static TWSavedResults groupOfPaths(const std::vector<std::string>& paths) {
        TWSavedResults results;
        results.params[TWParamKey::kContentsMatch] = "";
        TWDuplicateGroupRef group;
        for (const std::string& path : paths) {
            // Each path goes on as spelled, so dot segments, doubled slashes and parent steps
            // reach the core as separate members for it to recognise.
            auto node = TWFileSystemPath::initWithAbsolutePath(path);
            // The first path creates the group, and each later one is added to it in list order.
            if (!group)
                group = TWDuplicateGroup::groupWithNode(node);
            else
                group->addNode(node);
        }
        results.groups.push_back(group);
        return results;
    }

    std::vector<std::string> trashed() { return namesIn(tree.path("home/data/Trash/files")); }

    // Declaration order matters: tree exists before home and dataHome read its paths, and trash is
    // built only after both variables point into the tree.
    TWFixtureTree tree;
    TWScopedEnvironment home{"HOME", tree.path("home")};
    TWScopedEnvironment dataHome{"XDG_DATA_HOME", tree.path("home/data")};
    TWFreedesktopTrash trash;
    // 9004 bytes, the same in every copy the tests make, so the copies form one group by contents
    // and readFile can tell a whole copy from a changed one.
    const std::string contents = std::string(9000, 'c') + "tail";
};

TEST_F(CleanupSafetyTest, AFileListedTwiceIsNeverActedOnAsItsOwnCopy) {
    const std::string kept = tree.file("t/a/f", contents);
    tree.file("t/b/g", "other");
    // Four other names of the kept file: a dot segment, a doubled slash, a parent step through
    // t/b, and a hard link, which shares the inode but not the path.
    const std::string spellings[] = {
        tree.path("t/a/./f"), tree.path("t/a//f"), tree.path("t/b/../a/f"),
        tree.hardLink("t/b/f", "t/a/f"), // another name of the same file
    };
    for (const std::string& twice : spellings) {
        for (const char* action : {"--trash", "--link=hard", "--link=reflink"}) {
            SCOPED_TRACE(twice + " " + action);
            TWSavedResults results = groupOfPaths({kept, twice});
            // Whichever member the rule keeps, the other names the same file, so acting on it
            // would destroy the only copy: status 1 and an empty Trash are required.
            const Finished finished = act(results, {action, "--keep=shortest-path"});
            EXPECT_EQ(finished.status, 1);
            EXPECT_EQ(readFile(kept), contents);
            EXPECT_TRUE(trashed().empty());
            EXPECT_NE(finished.err.find("the same file as a copy that stays"), std::string::npos)
                << finished.err;
        }
    }
    // Listed twice among the files to act on: acted on once at most.
    const std::string copy = tree.file("t/c/f", contents);
    // Now the duplicate spelling is among the members to act on: t/c/f is listed twice and t/a/f
    // is kept by its path.
    TWSavedResults results = groupOfPaths({kept, copy, tree.path("t/c/./f")});
    const Finished finished = act(results, {"--trash", "--keep=path=*/a/f"});
    // One f in the Trash: the first listing was trashed, the second reported rather than acted on
    // again.
    EXPECT_EQ(trashed(), std::vector<std::string>{"f"});
    EXPECT_EQ(readFile(kept), contents);
    EXPECT_NE(finished.err.find("the same file as another one listed"), std::string::npos)
        << finished.err;
}

TEST_F(CleanupSafetyTest, ACopyInTheTrashIsNeverTheOneThatStays) {
    const std::string live = tree.file("home/Documents/thesis.txt", contents);
    const std::string inTrash = tree.file("home/data/Trash/files/thesis.txt", contents);
    // Access and modification times set to second 1000000000, long before the live file, so
    // --keep=oldest would pick the copy in the Trash.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, inTrash.c_str(), old, 0), 0);
    for (const char* action : {"--trash", "--link=hard"}) {
        SCOPED_TRACE(action);
        // The search covers all of home, Trash included, so the copy in the Trash is in the one
        // group.
        TWSavedResults results = search({tree.path("home")});
        ASSERT_EQ(results.groups.size(), 1u);
        const Finished finished = act(results, {action, "--keep=oldest"});
        EXPECT_EQ(readFile(live), contents);
        // Different inodes: the live file was not hard-linked to the copy in the Trash.
        EXPECT_NE(inodeOf(live), inodeOf(inTrash));
        // The Trash holds only its own thesis.txt; the live file was not moved in beside it.
        EXPECT_EQ(trashed(), std::vector<std::string>{"thesis.txt"});
        EXPECT_NE(finished.out.find("keep: " + live), std::string::npos) << finished.out;
        EXPECT_NE(finished.err.find("inside a Trash already"), std::string::npos) << finished.err;
    }
}

TEST_F(CleanupSafetyTest, WhatIsSwappedInBetweenTheCheckAndTheActStaysWhereItIs) {
    // One race per case: the action, what happens between check and act, and whether the checked
    // file is still the one acted on.
    struct Case {
        const char* name;
        const char* action;
        // Runs between the last check and the act on t/b/f.
        std::function<void(TWFixtureTree&)> swap;
        bool originalActedOn; // the checked file itself was acted on, from its held folder
    };
    // A replaced file must be caught and refused; a folder replaced by a symlink must not redirect
    // the act, which still reaches the original file through its folder, now at t/moved-b.
    const Case cases[] = {
        {"file replaced by another", "--trash",
         [](TWFixtureTree& t) {
             // Written elsewhere and renamed over t/b/f, so the name switches to another inode in
             // one step.
             t.file("swap/f", "a different file");
             ASSERT_EQ(::rename(t.path("swap/f").c_str(), t.path("t/b/f").c_str()), 0);
         },
         false},
        {"folder replaced by a link to another folder", "--trash",
         [](TWFixtureTree& t) {
             ASSERT_EQ(::rename(t.path("t/b").c_str(), t.path("t/moved-b").c_str()), 0);
             // t/b now leads to outside, whose f has the same contents, so an act that resolved
             // the path again would reach the outsider.
             t.symlink("t/b", t.path("outside"));
         },
         true},
        {"file saved just before the link's exchange", "--link=hard",
         [](TWFixtureTree& t) {
             t.file("swap/f", "saved by an editor");
             ASSERT_EQ(::rename(t.path("swap/f").c_str(), t.path("t/b/f").c_str()), 0);
         },
         false},
        {"folder replaced by a link before the link's exchange", "--link=hard",
         [](TWFixtureTree& t) {
             ASSERT_EQ(::rename(t.path("t/b").c_str(), t.path("t/moved-b").c_str()), 0);
             t.symlink("t/b", t.path("outside"));
         },
         true},
    };
    // Each round first removes the tree's t and home, Trash included, so every case starts fresh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::system(("rm -rf '" + tree.path("t") + "' '" + tree.path("home") + "'").c_str());
        const std::string kept = tree.file("t/a/f", contents);
        tree.file("t/b/f", contents);
        // Same contents but outside the searched folder, so it is never a member; only the swapped
        // symlink leads to it.
        const std::string outsider = tree.file("outside/f", contents);
        TWSavedResults results = search({tree.path("t")});
        ASSERT_EQ(results.groups.size(), 1u);

        TWCleanupRun::Hooks hooks;
        hooks.beforeAct = [&](const TWCleanupMember&) { c.swap(tree); };
        const Finished finished = act(results, {c.action, "--keep=path=*/a/f"}, hooks);
        // Whatever happened, the file outside the search and the kept file are whole and
        // where they were, and nothing but the checked file was acted on.
        EXPECT_EQ(readFile(outsider), contents);
        // Different inodes: no hard link was made through the symlink into outside.
        EXPECT_NE(inodeOf(outsider), inodeOf(kept));
        EXPECT_EQ(readFile(kept), contents);
        const std::string now = c.originalActedOn ? tree.path("t/moved-b/f") : tree.path("t/b/f");
        if (std::string(c.action) == "--trash") {
            EXPECT_EQ(trashed(), c.originalActedOn ? std::vector<std::string>{"f"}
                                                   : std::vector<std::string>{});
            if (!c.originalActedOn) {
                EXPECT_EQ(readFile(now), "a different file");
                EXPECT_TRUE(namesIn(tree.path("home/data/Trash/info")).empty());
            }
        } else if (c.originalActedOn) {
            EXPECT_EQ(inodeOf(now), inodeOf(kept));
        } else {
            EXPECT_EQ(readFile(now), "saved by an editor");
            EXPECT_NE(inodeOf(now), inodeOf(kept));
            // Only f is left in t/b, so the refused exchange left no temporary name.
            EXPECT_EQ(namesIn(tree.path("t/b")), std::vector<std::string>{"f"});
        }
        if (!c.originalActedOn) {
            // Only a refused act is checked for status and message.
            EXPECT_EQ(finished.status, 1);
            EXPECT_NE(finished.err.find("changed since the search"), std::string::npos)
                << finished.err;
        }
    }
}

TEST_F(CleanupSafetyTest, ARefusedFileInTheMiddleOfAGroupStopsOnlyItself) {
    // Five copies in g/1 through g/5; index 2 is the third, g/3/f.
    std::vector<std::string> copies;
    for (int k = 1; k <= 5; ++k)
        copies.push_back(tree.file("g/" + std::to_string(k) + "/f", contents));
    TWSavedResults results = search({tree.path("g")});
    ASSERT_EQ(results.groups.size(), 1u);
    // The third file cannot be replaced: the exchange of its name fails, as it does for an
    // immutable file or another user's file in a sticky folder.
    TWCleanupRun::Hooks hooks;
    // The errno to inject between the hard link's steps: EPERM for g/3/f, 0 to go on for every
    // other member.
    hooks.hardLinkBetweenSteps = [&](const TWCleanupMember& member) {
        return member.path == copies[2] ? EPERM : 0;
    };
    const Finished finished = act(results, {"--link=hard", "--keep=path=*/1/f"}, hooks);
    EXPECT_EQ(finished.status, 1);
    // Indices 1, 3 and 4, that is g/2, g/4 and g/5, now share the kept file's inode.
    for (int k : {1, 3, 4})
        EXPECT_EQ(inodeOf(copies[static_cast<std::size_t>(k)]), inodeOf(copies[0])) << k;
    EXPECT_NE(inodeOf(copies[2]), inodeOf(copies[0]));
    EXPECT_EQ(readFile(copies[2]), contents);
    EXPECT_EQ(namesIn(tree.path("g/3")), std::vector<std::string>{"f"});
    // Of the four members besides the kept g/1, three were replaced and one reported as failed.
    EXPECT_NE(finished.err.find("replaced 3 files"), std::string::npos) << finished.err;
    EXPECT_NE(finished.err.find("skipped 1 file: 1 failed"), std::string::npos) << finished.err;
}

TEST_F(CleanupSafetyTest, AnImmutableFileIsSkippedAndTheRestOfItsGroupLinked) {
    std::vector<std::string> copies;
    for (int k = 1; k <= 5; ++k)
        copies.push_back(tree.file("g/" + std::to_string(k) + "/f", contents));
    // chattr needs root and a file system that supports the flag; otherwise the test is skipped.
    if (::system(("chattr +i '" + copies[2] + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no immutable files here (chattr refused: not root, or the file system)";
    TWSavedResults results = search({tree.path("g")});
    const Finished dryRun = act(results, {"--link=hard", "--dry-run", "--keep=path=*/1/f"});
    // The flag comes off right after this run, before any check, so a failing expectation still
    // leaves a file the fixture can remove.
    const Finished finished = act(results, {"--link=hard", "--keep=path=*/1/f"});
    ::system(("chattr -i '" + copies[2] + "'").c_str());
    std::string predicted = dryRun.out;
    // 6 is the length of 'link: '; 'linked: ' does not contain 'link: ', so searching from the
    // start ends once every one is replaced.
    for (std::size_t at; (at = predicted.find("link: ")) != std::string::npos;)
        predicted.replace(at, 6, "linked: ");
    EXPECT_EQ(predicted, finished.out) << "the dry run predicts the run";
    EXPECT_EQ(finished.status, 1);
    for (int k : {1, 3, 4})
        EXPECT_EQ(inodeOf(copies[static_cast<std::size_t>(k)]), inodeOf(copies[0])) << k;
    EXPECT_NE(inodeOf(copies[2]), inodeOf(copies[0]));
    EXPECT_NE(finished.err.find("Operation not permitted"), std::string::npos) << finished.err;
}

TEST_F(CleanupSafetyTest, PathsLongerThanPathMaxAreTrashedWithTheirWholePath) {
    tree.deepFolderChain("d", 300, "folder-of-some-length", "copy", contents);
    std::string deep = tree.path("d");
    // Rebuilds the chain's path: 300 levels of a slash and 21 letters is 6600 characters, beyond
    // the 4096 bytes of PATH_MAX on Linux.
    for (int level = 0; level < 300; ++level)
        deep += "/folder-of-some-length";
    ASSERT_GT(deep.size(), 4096u);
    // This copy has the shortest path, so the deep one is trashed.
    tree.file("d/copy", contents);
    TWSavedResults results = search({tree.path("d")});
    ASSERT_EQ(results.groups.size(), 1u);
    const Finished finished = act(results, {"--trash", "--keep=shortest-path"});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(trashed(), std::vector<std::string>{"copy"});
    // The record must hold the whole path: its start, its final /copy, and more than 4096 bytes in
    // all.
    const std::string info = readFile(tree.path("home/data/Trash/info/copy.trashinfo"));
    EXPECT_NE(info.find("Path=" + deep.substr(0, 64)), std::string::npos);
    EXPECT_NE(info.find("/copy\n"), std::string::npos);
    EXPECT_GT(info.size(), 4096u);
}

} // namespace
