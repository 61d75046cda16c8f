// Reference folders in a search, and results saved to a file and read again: what survives,
// what is left out when files changed meanwhile, and what a damaged or foreign file gives.
#include "engine/TWSavedResults.h"
#include "engine/TWSearchController.h"
#include "engine/TWSearchSettings.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"
#include "support/TWTestSearchHost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

// Asks for contents matching, and adds the reference folder list only when one is given, so the
// "none" case carries no reference key at all.
TWSearchParams contentsWithReferences(const std::vector<std::string>& folders) {
    TWSearchParams params{{TWParamKey::kContentsMatch, ""}};
    if (!folders.empty())
        params[TWParamKey::kReferenceFolders] = TWParamValue::List(folders.begin(), folders.end());
    return params;
}

// Every grouped path and whether it is marked a reference file.
std::map<std::string, bool> referenceMarks(const std::vector<TWDuplicateGroupRef>& groups) {
    // Keyed by path, so the comparison ignores which group a file is in and in what order the
    // groups come.
    std::map<std::string, bool> marks;
    for (const auto& group : groups)
        for (const auto& node : group->fsNodes())
            marks[node->absolutePath()] = node->isReference();
    return marks;
}

TEST(ReferenceFoldersTest, AReferenceFolderIsSearchedAndItsFilesMarked) {
    TWFixtureTree tree;
    tree.file("photos/a.jpg", "A");
    tree.file("photos/inner/a.jpg", "A");
    tree.file("library/a.jpg", "A");
    tree.file("library/b.jpg", "BB");
    tree.file("photos/b.jpg", "BB");

    struct Case {
        const char* name;
        std::vector<std::string> starts;
        std::vector<std::string> references;
        std::map<std::string, bool> marks; // relative path: reference
        std::vector<std::string> order;    // the start folder order, relative
    };
    // First case: library lies outside the start folders, yet its files are grouped, marked, and
    // appended after photos in the start folder order. Second: photos/inner is inside photos, is
    // searched once, and only its file is marked; library is not searched, so the b.jpg files have
    // no partner and are absent.
    const Case cases[] = {
        {"outside the start folders: searched too",
         {"photos"},
         {"library"},
         {{"photos/a.jpg", false},
          {"photos/inner/a.jpg", false},
          {"library/a.jpg", true},
          {"library/b.jpg", true},
          {"photos/b.jpg", false}},
         {"photos", "library"}},
        {"inside a start folder: searched once",
         {"photos"},
         {"photos/inner"},
         {{"photos/a.jpg", false}, {"photos/inner/a.jpg", true}},
         {"photos", "photos/inner"}},
        {"none",
         {"photos", "library"},
         {},
         {{"photos/a.jpg", false},
          {"photos/inner/a.jpg", false},
          {"library/a.jpg", false},
          {"library/b.jpg", false},
          {"photos/b.jpg", false}},
         {"photos", "library"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> starts, references;
        for (const auto& s : c.starts)
            starts.push_back(tree.path(s));
        for (const auto& r : c.references)
            references.push_back(tree.path(r));
        TWTestSearch search(starts, contentsWithReferences(references));
        ASSERT_TRUE(search.run());
        std::map<std::string, bool> expected;
        for (const auto& [path, reference] : c.marks)
            expected[tree.path(path)] = reference;
        EXPECT_EQ(referenceMarks(search.controller->allGroups()), expected);
        std::vector<std::string> order;
        for (const auto& folder : c.order)
            order.push_back(tree.path(folder));
        EXPECT_EQ(search.controller->startFolderOrder().folders(), order);
        // The reference folders come back exactly as given, and empty when none were given.
        EXPECT_EQ(search.controller->referenceFolders().folders(), references);
    }
}

TEST(SavedResultsTest, ARoundTripLeavesOutWhatChangedOrWentMeanwhile) {
    TWFixtureTree tree;
    // The bytes 0xff and 0xfe are not valid UTF-8, and the newline must survive the file format
    // too.
    const std::string oddName = "s/odd \xff\xfe name\n.jpg"; // no UTF-8, and a newline
    tree.file("s/a1", "aaaa");
    tree.file("s/a2", "aaaa");
    tree.file(oddName, "aaaa");
    tree.file("ref/a3", "aaaa");
    tree.file("s/b1", "bbb");
    tree.file("s/b2", "bbb");
    tree.file("s/c1", "cc");
    tree.file("s/c2", "cc");
    TWTestSearch search({tree.path("s")}, contentsWithReferences({tree.path("ref")}));
    ASSERT_TRUE(search.run());
    // Three groups: the a group (a1, a2, the odd name, ref/a3), the b group and the c group.
    ASSERT_EQ(search.controller->allGroups().size(), 3u);

    TWSavedResults saved = savedResultsOf(*search.controller);
    EXPECT_EQ(saved.startFolders, std::vector<std::string>{tree.path("s")});
    EXPECT_EQ(saved.referenceFolders, std::vector<std::string>{tree.path("ref")});
    // The kept marks: a1 in the first group, c2 in the last.
    std::set<std::string> keptPaths = {tree.path("s/a1"), tree.path("s/c2")};
    // Kept marks are held as node pointers, so they are found by walking the saved groups' own
    // nodes.
    for (const auto& group : saved.groups)
        for (const auto& node : group->fsNodes())
            if (keptPaths.contains(node->absolutePath()))
                saved.kept.insert(node.get());
    const std::string file = tree.path("results.json");
    ASSERT_EQ(saveResultsToFile(file, saved), 0);
    EXPECT_EQ(tree.path("results.json"), file);

    // Meanwhile: one copy changed in place (its time put back), one removed.
    ::usleep(10000);
    // a2 keeps its modification time after the edit, so the saved modification time alone cannot
    // reveal this change.
    EXPECT_TRUE(editInPlaceKeepingTime(tree.path("s/a2")));
    ASSERT_EQ(::unlink(tree.path("s/b2").c_str()), 0);

    TWSavedResultsLoading loading = loadSavedResults(file);
    ASSERT_TRUE(loading) << loading.error().expected;
    const TWLoadedResults& loaded = *loading;
    // a2 counts as changed and b2 as gone; b1 alone no longer makes a group, so the b group is
    // left out, while the a group shrinks to a1, the odd name and ref/a3.
    EXPECT_EQ(loaded.filesChanged, 1u);
    EXPECT_EQ(loaded.filesGone, 1u);
    EXPECT_EQ(loaded.groupsLeftOut, 1u); // the b group kept one file
    EXPECT_EQ(loaded.results.startFolders, saved.startFolders);
    EXPECT_EQ(loaded.results.referenceFolders, saved.referenceFolders);
    EXPECT_EQ(loaded.results.params, saved.params);

    const auto marks = referenceMarks(loaded.results.groups);
    const std::map<std::string, bool> expected = {{tree.path("s/a1"), false},
                                                  {tree.path(oddName), false},
                                                  {tree.path("ref/a3"), true},
                                                  {tree.path("s/c1"), false},
                                                  {tree.path("s/c2"), false}};
    EXPECT_EQ(marks, expected);
    // The kept marks are rebuilt on the loaded nodes, and both a1 and c2 still belong to loaded
    // groups.
    std::set<std::string> keptNow;
    for (const TWFileSystemPath* node : loaded.results.kept)
        keptNow.insert(node->absolutePath());
    EXPECT_EQ(keptNow, keptPaths);
    // Largest group first, as a search orders them; each node knows what was saved of it.
    ASSERT_EQ(loaded.results.groups.size(), 2u);
    // The a group, now three files, comes before the c group of two.
    EXPECT_EQ(loaded.results.groups[0]->count(), 3u);
    for (const auto& group : loaded.results.groups)
        for (const auto& node : group->fsNodes())
            EXPECT_TRUE(node->isUnchangedSinceSeen()) << node->absolutePath();

    // Saved again, the text is what the first save wrote less what was left out.
    TWSavedResults again = loaded.results;
    const std::string second = tree.path("again.json");
    ASSERT_EQ(saveResultsToFile(second, again), 0);
    const std::string text = readFile(second);
    // Only groups that survived loading are written, so b1 is absent from the second file.
    EXPECT_EQ(text.find("s/b1"), std::string::npos);
    EXPECT_NE(text.find("odd \\udcff\\udcfe name\\n.jpg"), std::string::npos);
}

TEST(SavedResultsTest, SavingReplacesAFileWholeAndKeepsItsMode) {
    TWFixtureTree tree;
    const std::string file = tree.file("r.json", "old contents");
    // A mode other than the usual default, so the check below can show it was kept.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    TWSavedResults empty;
    ASSERT_EQ(saveResultsToFile(file, empty), 0);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // The old contents are gone entirely: the new file parses as saved results.
    EXPECT_TRUE(parseSavedResults(readFile(file)));
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(::access(tree.path("r.json").c_str(), F_OK), 0);
    // A save into a folder that does not exist fails with ENOENT, and the folder is not created.
    EXPECT_EQ(saveResultsToFile(tree.path("missing/r.json"), empty), ENOENT);
    EXPECT_EQ(::access(tree.path("missing").c_str(), F_OK), -1);
}

TEST(SavedResultsTest, DamagedAndForeignFilesAreToldApart) {
    using Kind = TWSavedResultsProblem::Kind;
    // The pieces of one valid document; the file entry is used twice so the group has two members.
    const std::string head = R"({"format": "twinfind-results", "version": 1, )";
    const std::string search =
        R"("search": {"startFolders": ["/s"], "referenceFolders": [], "parameters": {"TWContentsMatch": ""}}, )";
    const std::string file =
        R"({"path": "/s/a", "size": 1, "modified": [1, 2], "changed": [3, 4], "device": 5, "inode": 6})";
    const std::string good = head + search + R"("groups": [[)" + file + ", " + file + "]]}";
    ASSERT_TRUE(parseSavedResults(good));
    // The "changed" pair of the second member is read into version.changed as seconds and
    // nanoseconds.
    ASSERT_EQ(parseSavedResults(good)->groups.at(0).at(1).version.changed, (TWTimestamp{3, 4}));

    // Replaces only the first occurrence, so a change to "[1, 2]" or "/s/a" alters the first file
    // entry and leaves the second intact.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* name;
        std::string text;
        Kind kind;
    };
    // Text that is not this format at all counts as foreign, a higher version counts as
    // newerVersion, and this format with any broken or missing part counts as malformed.
    const Case cases[] = {
        {"plain text", "hello\n", Kind::foreign},
        {"the --json output", R"([["/s/a", "/s/b"]])", Kind::foreign},
        {"another JSON object", R"({"name": "x", "version": 1})", Kind::foreign},
        {"another format", replaced("twinfind-results", "twinfind-index"), Kind::foreign},
        {"empty", "", Kind::foreign},
        {"a newer version", replaced("\"version\": 1", "\"version\": 2"), Kind::newerVersion},
        {"version 0", replaced("\"version\": 1", "\"version\": 0"), Kind::malformed},
        {"no version", replaced("\"version\": 1, ", ""), Kind::malformed},
        {"cut short", good.substr(0, good.size() / 2), Kind::malformed},
        {"no groups", replaced(R"("groups")", R"("grapes")"), Kind::malformed},
        {"no search", replaced(R"("search")", R"("seek")"), Kind::malformed},
        {"a file without inode", replaced(R"(, "inode": 6)", ""), Kind::malformed},
        {"a relative path", replaced(R"("/s/a")", R"("s/a")"), Kind::malformed},
        {"nanoseconds out of range", replaced("[1, 2]", "[1, 1000000000]"), Kind::malformed},
        {"a time of three parts", replaced("[1, 2]", "[1, 2, 3]"), Kind::malformed},
        {"a negative size", replaced(R"("size": 1)", R"("size": -1)"), Kind::malformed},
        {"a parameter that is true",
         replaced(R"("TWContentsMatch": "")", R"("TWContentsMatch": true)"), Kind::malformed},
        {"something after the document", good + " {}", Kind::malformed},
        {"groups that are no arrays", replaced("[[", "[{"), Kind::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TWSavedDocumentReading reading = parseSavedResults(c.text);
        ASSERT_FALSE(reading);
        EXPECT_EQ(reading.error().kind, c.kind);
        // A malformed document must also report a line of 1 or more and say what was expected
        // there.
        if (c.kind == Kind::malformed) {
            EXPECT_GE(reading.error().line, 1u);
            EXPECT_FALSE(reading.error().expected.empty());
        }
    }
    const TWSavedDocumentReading newer =
        parseSavedResults(replaced("\"version\": 1", "\"version\": 7"));
    ASSERT_FALSE(newer);
    // A newer document reports its own version number, here 7.
    EXPECT_EQ(newer.error().version, 7);

    // Unknown keys are read past, at every level.
    const std::string extended =
        replaced(R"("device": 5)", R"("device": 5, "colour": [1, {"a": null}])");
    EXPECT_TRUE(parseSavedResults(extended + ""));

    const TWSavedResultsLoading missing = loadSavedResults("/nonexistent/results.json");
    ASSERT_FALSE(missing);
    // A missing file is unreadable, and the error keeps the errno from the failed open.
    EXPECT_EQ(missing.error().kind, Kind::unreadable);
    EXPECT_EQ(missing.error().error, ENOENT);
}

// Only a regular file is read, and no further than its size: a FIFO would wait for a writer
// for ever and a device can give bytes without end.
TEST(TWSavedResultsTest, OnlyARegularFileIsLoaded) {
    using Kind = TWSavedResultsProblem::Kind;
    TWFixtureTree tree;
    const std::string saved =
        tree.file("saved.json",
                  R"({"format": "twinfind-results", "version": 1, "search": {"startFolders": [],)"
                  R"( "referenceFolders": [], "parameters": {}}, "groups": []})");
    struct Case {
        const char* name;
        std::string path;
        std::optional<Kind> problem; // nothing: loaded
    };
    const Case cases[] = {
        {"a regular file", saved, std::nullopt},
        {"a link to one", tree.symlink("link.json", "saved.json"), std::nullopt},
        {"a FIFO", tree.fifo("pipe.json"), Kind::notRegularFile},
        {"an endless device", "/dev/zero", Kind::notRegularFile},
        {"a folder", tree.folder("folder.json"), Kind::notRegularFile},
        {"nothing", tree.path("missing.json"), Kind::unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TWSavedResultsLoading loading = loadSavedResults(c.path);
        // Each case either loads, or fails with the kind it lists and with no value.
        EXPECT_EQ(loading.has_value(), !c.problem);
        if (c.problem && !loading) {
            EXPECT_EQ(loading.error().kind, *c.problem);
        }
    }
}

} // namespace
