// Which file of a group the keep rules keep: each rule, the tie-breaks, reference files, and
// the text form of a rule list.
#include "model/TWFolderList.h"
#include "model/TWKeepRules.h"
#include "support/TWFixtureTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(FolderListTest, AFolderHoldsItselfAndWhatIsBelowIt) {
    struct Case {
        const char* folder;
        const char* path;
        bool holds;
    };
    const Case cases[] = {
        {"/a/b", "/a/b", true},      {"/a/b", "/a/b/c", true},  {"/a/b", "/a/bc", false},
        {"/a/b", "/a", false},       {"/a/b/", "/a/b/c", true}, {"/", "/anything", true},
        {"/a/b", "/x/a/b/c", false}, {"/a b", "/a b/c", true},  {"/a/b", "a/b/c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " / " + c.path);
        EXPECT_EQ(TWFolderList::folderHolds(c.folder, c.path), c.holds);
    }
    const TWFolderList list({"/s2", "", "/s1", "/s1/inner"});
    EXPECT_EQ(list.folders().size(), 3u);           // the empty entry is left out
    EXPECT_EQ(list.indexHolding("/s1/inner/f"), 1); // the first that holds it, in order
    EXPECT_EQ(list.indexHolding("/s2/f"), 0);
    EXPECT_EQ(list.indexHolding("/s3/f"), -1);
    // A folder moved whole would take a listed folder below it along.
    EXPECT_TRUE(list.overlaps("/s1/inner/deeper"));
    EXPECT_TRUE(list.overlaps("/"));
    EXPECT_FALSE(list.overlaps("/s3"));
    EXPECT_FALSE(TWFolderList({"/s1/inner"}).overlaps("/s1/in"));
}

TEST(KeepRulesTextTest, ListsParseAndReadBack) {
    struct Case {
        const char* text;
        std::vector<TWKeepRule> rules;
        const char* canonical; // nullptr: the text itself
    };
    using Kind = TWKeepRule::Kind;
    const Case cases[] = {
        {"newest", {{Kind::newest, {}}}, nullptr},
        {"oldest,largest,smallest",
         {{Kind::oldest, {}}, {Kind::largest, {}}, {Kind::smallest, {}}},
         nullptr},
        {"shortest-path,longest-path,first-start",
         {{Kind::shortestPath, {}}, {Kind::longestPath, {}}, {Kind::firstStart, {}}},
         nullptr},
        {"path=*/Photos/*,newest",
         {{Kind::pathMatches, "*/Photos/*"}, {Kind::newest, {}}},
         nullptr},
        // A comma inside a pattern is escaped; fnmatch reads "\," as a comma.
        {"path=*a\\,b*,oldest", {{Kind::pathMatches, "*a\\,b*"}, {Kind::oldest, {}}}, nullptr},
        {"path==", {{Kind::pathMatches, "="}}, nullptr},
        {"most-pixels,newest", {{Kind::mostPixels, {}}, {Kind::newest, {}}}, nullptr},
        {"newest,newest", {{Kind::newest, {}}, {Kind::newest, {}}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TWKeepRulesParsing parsed = TWKeepRules::parse(c.text);
        ASSERT_TRUE(parsed.rules) << parsed.error;
        EXPECT_EQ(parsed.rules->rules(), c.rules);
        EXPECT_EQ(parsed.rules->text(), c.canonical ? c.canonical : c.text);
        EXPECT_EQ(TWKeepRules::parse(parsed.rules->text()).rules, parsed.rules);
    }
    // A pattern typed with a bare comma (as in the desktop dialog) writes out escaped.
    const TWKeepRules typed({{Kind::pathMatches, "a,b"}, {Kind::largest, {}}});
    EXPECT_EQ(typed.text(), "path=a\\,b,largest");
    EXPECT_EQ(TWKeepRules::parse(typed.text()).rules->rules().size(), 2u);

    for (const char* bad : {"", "newest,", ",newest", "newest,,oldest", "latest", "path=", "Newest",
                            "newest oldest", "path"}) {
        SCOPED_TRACE(bad);
        TWKeepRulesParsing parsed = TWKeepRules::parse(bad);
        EXPECT_FALSE(parsed.rules);
        EXPECT_FALSE(parsed.error.empty());
    }
    EXPECT_EQ(TWKeepRules::defaults().text(), "first-start,shortest-path");
}

// Four copies in two start folders, given as s2 then s1:
//   s1/deep/folder/a.jpg  10 bytes  modified 1000
//   s1/b.jpg              10 bytes  modified 3000
//   s2/c.jpg              20 bytes  modified 2000
//   s2/dd.jpg              5 bytes  modified 3000
// "s1/b.jpg" and "s2/c.jpg" have paths of one length, b and dd one modification time.
class KeepRulesChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        add("s1/deep/folder/a.jpg", 10, 1000);
        add("s1/b.jpg", 10, 3000);
        add("s2/c.jpg", 20, 2000);
        add("s2/dd.jpg", 5, 3000);
        startFolders = TWFolderList({tree.path("s2"), tree.path("s1")});
    }

    void add(const std::string& name, std::uint64_t size, std::int64_t modified) {
        tree.fileOfSize(name, size);
        tree.setModified(name, modified);
        nodes.push_back(TWFileSystemPath::initWithAbsolutePath(tree.path(name)));
    }

    // The group of the nodes in the given order.
    static const TWDuplicateGroup& groupOf(const std::vector<TWFileSystemPathRef>& members) {
        static TWDuplicateGroupRef group;
        group = TWDuplicateGroup::groupWithNode(members.front());
        for (std::size_t i = 1; i < members.size(); ++i)
            group->addNode(members[i]);
        return *group;
    }

    std::string relative(const TWFileSystemPath* node) const {
        return node ? node->absolutePath().substr(tree.root().size() + 1) : "(none)";
    }

    TWFixtureTree tree;
    std::vector<TWFileSystemPathRef> nodes;
    TWFolderList startFolders;
};

TEST_F(KeepRulesChoiceTest, EachRuleAndItsTieBreaks) {
    struct Case {
        const char* rules;
        const char* kept;
    };
    const Case cases[] = {
        {"newest", "s1/b.jpg"},              // b and dd tie; b's path sorts first
        {"newest,first-start", "s2/dd.jpg"}, // the tie broken by the next rule
        {"oldest", "s1/deep/folder/a.jpg"},
        {"largest", "s2/c.jpg"},
        {"smallest", "s2/dd.jpg"},
        {"shortest-path", "s1/b.jpg"}, // b and c are as long; b sorts first
        {"shortest-path,first-start", "s2/c.jpg"},
        {"longest-path", "s1/deep/folder/a.jpg"},
        {"first-start", "s2/c.jpg"}, // under s2, given first; c sorts before dd
        {"first-start,smallest", "s2/dd.jpg"},
        {"path=*/deep/*", "s1/deep/folder/a.jpg"},
        {"path=*.png,oldest", "s1/deep/folder/a.jpg"}, // no match: a tie for the next rule
        {"path=*b.jpg", "s1/b.jpg"},                   // FNM_PATHNAME off: "*" spans slashes
        {"first-start,shortest-path", "s2/c.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        const TWKeepRules rules = *TWKeepRules::parse(c.rules).rules;
        // The walk's order never matters: every rotation and the reversed order agree.
        std::vector<TWFileSystemPathRef> order = nodes;
        for (int turn = 0; turn < 8; ++turn) {
            if (turn == 4)
                std::reverse(order.begin(), order.end());
            std::rotate(order.begin(), order.begin() + 1, order.end());
            const TWDuplicateGroup& group = groupOf(order);
            const TWKeepChoice choice = rules.choose(group, startFolders);
            EXPECT_EQ(relative(choice.kept), c.kept) << "turn " << turn;
            EXPECT_EQ(choice.toActOn.size(), 3u);
            EXPECT_EQ(std::count(choice.toActOn.begin(), choice.toActOn.end(), choice.kept), 0);
        }
    }
    // Without rules the path's byte order alone decides; the defaults are first-start and
    // shortest-path.
    EXPECT_EQ(relative(TWKeepRules().choose(groupOf(nodes), startFolders).kept), "s1/b.jpg");
    EXPECT_EQ(relative(TWKeepRules::defaults().choose(groupOf(nodes), startFolders).kept),
              "s2/c.jpg");
}

TEST_F(KeepRulesChoiceTest, MostPixelsKeepsTheLargestPictureAndTiesInOtherGroups) {
    // In member order a.jpg, b.jpg, c.jpg, dd.jpg: dd, the fewest bytes, has the most pixels.
    TWDuplicateGroupRef pictures = TWDuplicateGroup::groupWithNode(nodes[0]);
    for (std::size_t k = 1; k < nodes.size(); ++k)
        pictures->addNode(nodes[k]);
    pictures->setPictureFacts(
        {{800, 600, 90, 0}, {1024, 768, 95, 0}, {640, 480, 90, 0}, {4000, 3000, 100, 0}});
    const TWKeepChoice choice =
        TWKeepRules::parse("most-pixels").rules->choose(*pictures, startFolders);
    EXPECT_EQ(relative(choice.kept), "s2/dd.jpg");
    EXPECT_EQ(choice.toActOn.size(), 3u);
    // b and dd tie on pixels: the next rule decides.
    pictures->setPictureFacts(
        {{800, 600, 90, 0}, {1024, 768, 95, 0}, {640, 480, 100, 0}, {1024, 768, 95, 0}});
    EXPECT_EQ(
        relative(
            TWKeepRules::parse("most-pixels,smallest").rules->choose(*pictures, startFolders).kept),
        "s2/dd.jpg");
    // Groups of other duplicates know no pixels: every member ties.
    EXPECT_EQ(relative(TWKeepRules::parse("most-pixels,largest")
                           .rules->choose(groupOf(nodes), startFolders)
                           .kept),
              "s2/c.jpg");
}

TEST_F(KeepRulesChoiceTest, AReferenceFileIsKeptBeforeAnyRuleAndNeverActedOn) {
    struct Case {
        std::set<std::string> references;
        const char* rules;
        const char* kept;
        std::size_t toActOn;
    };
    const Case cases[] = {
        {{"s1/deep/folder/a.jpg"}, "newest", "s1/deep/folder/a.jpg", 3},
        {{"s1/deep/folder/a.jpg"}, "path=*/b.jpg", "s1/deep/folder/a.jpg", 3},
        // Among several reference files the rules choose, and none is acted on.
        {{"s1/deep/folder/a.jpg", "s2/c.jpg"}, "oldest", "s1/deep/folder/a.jpg", 2},
        {{"s1/deep/folder/a.jpg", "s2/c.jpg"}, "largest", "s2/c.jpg", 2},
        // Every copy a reference: one is kept, nothing is left to act on.
        {{"s1/deep/folder/a.jpg", "s1/b.jpg", "s2/c.jpg", "s2/dd.jpg"}, "smallest", "s2/dd.jpg", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        for (const TWFileSystemPathRef& node : nodes)
            node->setReference(c.references.contains(relative(node.get())));
        const TWKeepChoice choice =
            TWKeepRules::parse(c.rules).rules->choose(groupOf(nodes), startFolders);
        EXPECT_EQ(relative(choice.kept), c.kept);
        ASSERT_EQ(choice.toActOn.size(), c.toActOn);
        for (const TWFileSystemPath* node : choice.toActOn)
            EXPECT_FALSE(node->isReference()) << relative(node);
    }
}

TEST_F(KeepRulesChoiceTest, AFileWithoutASeenDateLosesUnderNewestAndOldest) {
    // A node for a path that was missing when it was made has no date at all.
    const TWFileSystemPathRef missing =
        TWFileSystemPath::initWithAbsolutePath(tree.path("s0/gone"));
    std::vector<TWFileSystemPathRef> members = {missing, nodes[0], nodes[2]};
    for (const char* rules : {"newest", "oldest"}) {
        SCOPED_TRACE(rules);
        const TWKeepChoice choice =
            TWKeepRules::parse(rules).rules->choose(groupOf(members), startFolders);
        EXPECT_NE(choice.kept, missing.get());
    }
}

} // namespace
