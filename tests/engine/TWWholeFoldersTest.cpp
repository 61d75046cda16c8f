/*
 * Runs real searches with whole-folder matching over fixture trees and checks which groups come
 * out. FolderSearch starts a TWTestSearch at the tree root unless other start paths are given. It
 * returns the groups as sorted relative paths, with folders ending in "/", and can find the group
 * that holds a path. album builds the same four files on two levels wherever it is called. Each
 * test builds albums, changes one, and checks the groups, the summary line, a folder group's size,
 * or whether a recorded folder still counts as unchanged.
 */
#include "engine/TWSearchController.h"
#include "model/TWFolderTree.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"
#include "support/TWTestSearchHost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>

// Whole duplicate folders, through real searches: which folders are reported, which files are
// then no longer reported on their own, and when a reported folder counts as unchanged.

namespace {

using Groups = std::vector<std::vector<std::string>>;

// Both keys are set with an empty text value, and tests add further keys to a copy of this map.
TWSearchParams foldersParams() {
    return {{TWParamKey::kContentsMatch, TWParamValue("")},
            {TWParamKey::kWholeFoldersMatch, TWParamValue("")}};
}

// Groups as sorted lists of paths relative to the tree, a whole folder's ending with "/".
struct FolderSearch {
    FolderSearch(const TWFixtureTree& tree, std::vector<std::string> starts = {},
                 TWSearchParams params = foldersParams())
        : root(tree.root()) {
        // By default the search starts at the tree root, so every album lies under one start path.
        if (starts.empty())
            starts.push_back(root);
        search = std::make_unique<TWTestSearch>(starts, params);
    }

    Groups run() {
        // run returning false is reported as a hang. It is only an expectation, so the groups are
        // still returned and compared.
        EXPECT_TRUE(search->run()) << "the search hung";
        return search->sortedRelativeGroups(root);
    }

    // This compares against root + "/" + relative, so the path must be given without the trailing
    // "/" that sorted groups show for folders. It returns nullptr when no group holds that path.
    TWDuplicateGroupRef groupWith(const std::string& relative) const {
        for (const TWDuplicateGroupRef& group : search->controller->allGroups())
            for (const TWFileSystemPathRef& node : group->fsNodes())
                if (node->absolutePath() == root + "/" + relative)
                    return group;
        return nullptr;
    }

    std::string root;
    std::unique_ptr<TWTestSearch> search;
};

// A folder of photos and notes, two levels deep.
void album(TWFixtureTree& tree, const std::string& at) {
    // Equal seeds are expected to give equal bytes, so that two albums match. The sizes are 5000 +
    // 5 ("hello") + 70000 + 9 ("deep down") = 75014 bytes.
    tree.file(at + "/a.jpg", randomBytes(5000, 1));
    tree.file(at + "/notes.txt", "hello");
    tree.file(at + "/sub/c.bin", randomBytes(70000, 2));
    tree.file(at + "/sub/deeper/d.txt", "deep down");
}

} // namespace

TEST(TWWholeFoldersTest, ReportsTheTopmostIdenticalFolders) {
    struct Case {
        const char* name;
        std::function<void(TWFixtureTree&)> make;
        Groups expected;
    };
    const Case cases[] = {
        {"identical trees: one group, nothing inside reported again",
         [](TWFixtureTree& t) {
             album(t, "A");
             album(t, "B");
         },
         {{"A/", "B/"}}},
        {"one byte differs deep down",
         [](TWFixtureTree& t) {
             album(t, "A");
             album(t, "B");
             // Same length, one byte changed. d.txt, deeper, sub and the albums themselves all
             // differ, and only the three untouched files stay grouped.
             t.file("B/sub/deeper/d.txt", "deep dowN");
         },
         {{"A/a.jpg", "B/a.jpg"}, {"A/notes.txt", "B/notes.txt"}, {"A/sub/c.bin", "B/sub/c.bin"}}},
        {"one file named differently: the identical subfolders are the group",
         [](TWFixtureTree& t) {
             album(t, "A");
             album(t, "B");
             // Only a name differs, so A and B no longer match. Their identical sub folders are
             // reported instead, and the notes files still match by content despite their names.
             std::rename(t.path("B/notes.txt").c_str(), t.path("B/Notes.txt").c_str());
         },
         {{"A/a.jpg", "B/a.jpg"}, {"A/notes.txt", "B/Notes.txt"}, {"A/sub/", "B/sub/"}}},
        {"an extra empty folder counts",
         [](TWFixtureTree& t) {
             album(t, "A");
             album(t, "B");
             // An extra empty folder in B makes deeper, sub and B differ, so each file is reported
             // on its own, including d.txt.
             t.folder("B/sub/deeper/empty");
         },
         {{"A/a.jpg", "B/a.jpg"},
          {"A/notes.txt", "B/notes.txt"},
          {"A/sub/c.bin", "B/sub/c.bin"},
          {"A/sub/deeper/d.txt", "B/sub/deeper/d.txt"}}},
        {"empty folders on both sides match",
         [](TWFixtureTree& t) {
             album(t, "A");
             album(t, "B");
             t.folder("A/sub/empty");
             t.folder("B/sub/empty");
         },
         {{"A/", "B/"}}},
        {"nested duplicates: only the top pair",
         [](TWFixtureTree& t) {
             // The inner albums also match, but only the topmost pair is reported.
             album(t, "A/inner");
             album(t, "B/inner");
             t.file("A/top.txt", "top");
             t.file("B/top.txt", "top");
         },
         {{"A/", "B/"}}},
        {"folders without a file are no duplicates",
         [](TWFixtureTree& t) {
             t.folder("A/e/f");
             t.folder("B/e/f");
         },
         {}},
        {"equal link targets",
         [](TWFixtureTree& t) {
             album(t, "A");
             album(t, "B");
             t.symlink("A/link", "sub/c.bin");
             t.symlink("B/link", "sub/c.bin");
         },
         {{"A/", "B/"}}},
        {"links reading differently lead to one file: the links are a group, not the folders",
         [](TWFixtureTree& t) {
             album(t, "A");
             album(t, "B");
             t.file("C/target", "only one");
             // The link texts differ, so A and B do not match, but the two links are grouped as
             // each other's copies.
             t.symlink("A/link", "../C/target");
             t.symlink("B/link", t.path("C/target"));
         },
         {{"A/a.jpg", "B/a.jpg"},
          {"A/link", "B/link"},
          {"A/notes.txt", "B/notes.txt"},
          {"A/sub/", "B/sub/"}}},
        {"different link targets",
         [](TWFixtureTree& t) {
             t.file("A/f", "contents");
             t.file("B/f", "contents");
             t.symlink("A/link", "f");
             // The texts "f" and "./f" differ, so the folders do not match, and only the f files
             // are grouped.
             t.symlink("B/link", "./f");
         },
         {{"A/f", "B/f"}}},
        {"a hard link inside is the same file, not a copy",
         [](TWFixtureTree& t) {
             t.file("A/f", "contents");
             t.file("B/f", "contents");
             t.file("A/g", "more contents");
             // B/g and A/g are one file through two names, so the folders do not match and g is
             // not grouped.
             t.hardLink("B/g", "A/g");
         },
         {{"A/f", "B/f"}}},
        {"a FIFO is never compared",
         [](TWFixtureTree& t) {
             t.file("A/f", "contents");
             t.file("B/f", "contents");
             t.fifo("A/pipe");
             t.fifo("B/pipe");
         },
         {{"A/f", "B/f"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh tree, so no case sees another's files.
        TWFixtureTree tree;
        c.make(tree);
        EXPECT_EQ(FolderSearch(tree).run(), c.expected);
    }
}

// A copy outside reported folders keeps a partner from inside one of them (whichever the walk
// met first), so that it is not shown alone.
TEST(TWWholeFoldersTest, ACopyOutsideIsShownWithOneCopyInside) {
    struct Case {
        const char* name;
        std::function<void(TWFixtureTree&)> make;
        std::string outside;
        std::vector<std::string> insideEither;
        std::vector<std::string> folderGroup;
        const char* summary; // the closing line's start: whole folders count as folders
    };
    const Case cases[] = {
        {"a file",
         [](TWFixtureTree& t) {
             album(t, "A");
             album(t, "B");
             // C/notes.txt is a copy of the album notes. own.txt keeps C from matching anything as
             // a whole, so its notes file is grouped with one notes file from inside A or B.
             t.file("C/notes.txt", "hello");
             t.file("C/own.txt", "only here");
         },
         "C/notes.txt",
         {"A/notes.txt", "B/notes.txt"},
         {"A/", "B/"},
         "Found 2 files and 2 folders in 2 matching groups ("},
        {"a folder",
         [](TWFixtureTree& t) {
             album(t, "X/album");
             album(t, "Y/album");
             album(t, "Z/album");
             // own.txt keeps Z from matching X and Y, which match whole. Z/album is a copy of both
             // inner albums, so the summary counts four folders: X/, Y/, Z/album/ and its partner.
             t.file("Z/own.txt", "only here");
         },
         "Z/album/",
         {"X/album/", "Y/album/"},
         {"X/", "Y/"},
         "Found 4 folders in 2 matching groups ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWFixtureTree tree;
        c.make(tree);
        FolderSearch search(tree);
        const Groups groups = search.run();
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_TRUE(search.search->controller->summaryStatus().text().starts_with(c.summary))
            << search.search->controller->summaryStatus().text();
        EXPECT_NE(std::find(groups.begin(), groups.end(), c.folderGroup), groups.end());
        bool found = false;
        for (const auto& group : groups) {
            if (std::find(group.begin(), group.end(), c.outside) == group.end())
                continue;
            found = true;
            ASSERT_EQ(group.size(), 2u);
            // This picks whichever member is not the outside copy, because the order within a
            // group is not known.
            const std::string& partner = group[0] == c.outside ? group[1] : group[0];
            EXPECT_NE(std::find(c.insideEither.begin(), c.insideEither.end(), partner),
                      c.insideEither.end())
                << partner;
        }
        EXPECT_TRUE(found);
    }
}

TEST(TWWholeFoldersTest, IdenticalStartFoldersAreAGroupAndTheirSizeIsTheirTotal) {
    TWFixtureTree tree;
    album(tree, "photos");
    album(tree, "backup/photos copy");
    // The two start folders themselves are the whole folders compared.
    FolderSearch search(tree, {tree.path("photos"), tree.path("backup/photos copy")});
    EXPECT_EQ(search.run(), (Groups{{"backup/photos copy/", "photos/"}}));
    EXPECT_TRUE(search.search->controller->summaryStatus().text().starts_with(
        "Found 2 folders in 1 matching group ("));
    TWDuplicateGroupRef group = search.groupWith("photos");
    ASSERT_TRUE(group);
    // A folder's size is the sum of its files: 5000 + 5 + 70000 + 9 = 75014 bytes. The group
    // counts both copies, 150028 bytes.
    EXPECT_EQ(group->firstNode()->fileSize(), 5000u + 5 + 70000 + 9);
    EXPECT_EQ(group->size(), 2 * (5000u + 5 + 70000 + 9));
    EXPECT_TRUE(group->firstNode()->isDirectory());
}

// Only folders recorded whole can match: what a filter leaves out might differ.
TEST(TWWholeFoldersTest, FoldersWithItemsLeftOutNeverMatch) {
    TWFixtureTree tree;
    album(tree, "A");
    album(tree, "B");
    tree.file("A/.secret", "one");
    tree.file("B/.secret", "two");
    TWSearchParams params = foldersParams();
    // The invisibles filter leaves the .secret files out, so neither folder is recorded whole and
    // A and B never match, even when the files left out are equal.
    params[TWParamKey::kInvisiblesFilter] = TWParamValue("");
    EXPECT_EQ(
        FolderSearch(tree, {}, params).run(),
        (Groups{{"A/a.jpg", "B/a.jpg"}, {"A/notes.txt", "B/notes.txt"}, {"A/sub/", "B/sub/"}}));
    // Without the filter the difference shows.
    EXPECT_EQ(
        FolderSearch(tree).run(),
        (Groups{{"A/a.jpg", "B/a.jpg"}, {"A/notes.txt", "B/notes.txt"}, {"A/sub/", "B/sub/"}}));
    // With both .secret files now equal, only the search that does not filter them reports the
    // whole folders.
    tree.file("B/.secret", "one");
    EXPECT_EQ(
        FolderSearch(tree, {}, params).run(),
        (Groups{{"A/a.jpg", "B/a.jpg"}, {"A/notes.txt", "B/notes.txt"}, {"A/sub/", "B/sub/"}}));
    EXPECT_EQ(FolderSearch(tree).run(), (Groups{{"A/", "B/"}}));
}

// A folder that holds an excluded folder is not what the search saw of it: moving it as a
// copy of its twin would take the excluded folder along.
TEST(TWWholeFoldersTest, AFolderHoldingAnExcludedFolderNeverMatches) {
    TWFixtureTree tree;
    album(tree, "A");
    album(tree, "B");
    tree.file("A/private/diary.txt", "only here");
    TWSearchParams params = foldersParams();
    // The excluded A/private is left out of what the search records of A, so A cannot match B
    // although everything else is identical.
    params[TWParamKey::kExcludedFolders] = TWParamValue::List{tree.path("A/private")};
    EXPECT_EQ(
        FolderSearch(tree, {}, params).run(),
        (Groups{{"A/a.jpg", "B/a.jpg"}, {"A/notes.txt", "B/notes.txt"}, {"A/sub/", "B/sub/"}}));
}

// Before a whole folder goes to the Trash, it must hold exactly what the search recorded.
TEST(TWWholeFoldersTest, ARecordedFolderIsUnchangedOnlyWhileItHoldsWhatWasRecorded) {
    struct Case {
        const char* name;
        std::function<void(TWFixtureTree&)> change;
        bool unchanged;
    };
    const Case cases[] = {
        {"as recorded", [](TWFixtureTree&) {}, true},
        // Finder information and resource forks are part of their file, and go along with it.
        {"an AppleDouble companion added beside a file",
         [](TWFixtureTree& t) { t.file("A/sub/deeper/._d.txt", "companion"); }, true},
        {"an AppleDouble companion removed",
         [](TWFixtureTree& t) { ::unlink(t.path("A/sub/._c.bin").c_str()); }, true},
        {"a file added deep down", [](TWFixtureTree& t) { t.file("A/sub/deeper/new", "x"); },
         false},
        {"an empty folder added", [](TWFixtureTree& t) { t.folder("A/sub/new"); }, false},
        {"a file removed", [](TWFixtureTree& t) { ::unlink(t.path("A/notes.txt").c_str()); },
         false},
        {"a file renamed",
         [](TWFixtureTree& t) {
             std::rename(t.path("A/notes.txt").c_str(), t.path("A/notes.md").c_str());
         },
         false},
        {"a file written into, its time put back",
         [](TWFixtureTree& t) {
             struct stat before {};
             ::lstat(t.path("A/sub/c.bin").c_str(), &before);
             // New bytes of the same size, with the access and modification times put back, so
             // neither the size nor the time shows the change. The folder must still count as
             // changed.
             std::string bytes = randomBytes(70000, 3);
             std::ofstream(t.path("A/sub/c.bin"), std::ios::binary | std::ios::trunc) << bytes;
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, t.path("A/sub/c.bin").c_str(), times, 0);
         },
         false},
        {"a file's mode changed",
         [](TWFixtureTree& t) { ::chmod(t.path("A/a.jpg").c_str(), 0600); }, false},
        {"a subfolder replaced by a copy",
         [](TWFixtureTree& t) {
             // deeper is moved away and rebuilt with the same name and contents. The case expects
             // that new folder to count as a change.
             std::rename(t.path("A/sub/deeper").c_str(), t.path("A/old").c_str());
             t.file("A/sub/deeper/d.txt", "deep down");
             ::unlink(t.path("A/old/d.txt").c_str());
             ::rmdir(t.path("A/old").c_str());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWFixtureTree tree;
        album(tree, "A");
        album(tree, "B");
        // Both albums get a companion file and the same mode on a.jpg before the search. The later
        // removal and the change to 0600 are therefore differences from what was recorded.
        tree.file("A/sub/._c.bin", "companion");
        tree.file("B/sub/._c.bin", "companion");
        ::chmod(tree.path("A/a.jpg").c_str(), 0644);
        ::chmod(tree.path("B/a.jpg").c_str(), 0644);
        FolderSearch search(tree);
        ASSERT_EQ(search.run(), (Groups{{"A/", "B/"}}));
        TWDuplicateGroupRef group = search.groupWith("A");
        ASSERT_TRUE(group);
        // The order of the two nodes in the group is not known, so the node whose path is A is
        // chosen.
        TWFileSystemPath* folder = group->nodeAtIndex(0)->absolutePath() == tree.path("A")
                                       ? group->nodeAtIndex(0)
                                       : group->nodeAtIndex(1);
        ASSERT_TRUE(folder->recordedFolder());
        // Before any change, the recorded folder must still count as unchanged.
        EXPECT_TRUE(folder->isUnchangedSinceSeen());
        c.change(tree);
        EXPECT_EQ(folder->isUnchangedSinceSeen(), c.unchanged);
        EXPECT_EQ(folder->recordedFolder()->isUnchanged(tree.path("A")), c.unchanged);
    }
}
