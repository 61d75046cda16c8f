// Items a search leaves out because it cannot read them, or because they change while it
// runs, are named, each once, with the reason; everything else is found as before. Run as a
// user whom permissions bind (root reads everything).
#include "engine/TWSearchController.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestSearchHost.h"
#include "support/TWUnprivilegedRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <utility>

namespace {

class PathSink final : public TWIndexSink {
public:
    void addFile(const TWFileTable& table, TWFileIndex file, const TWStrongDigest&) override {
        paths.insert(table.filePath(file));
    }
    void finish(bool) override {}
    std::set<std::string> paths;
};

struct Scenario {
    const char* name;
    std::function<void(TWFixtureTree&)> make;
    // Done between the walk and the reading that follows it (the index's or the contents
    // pass's), as the search's user.
    std::function<void(TWFixtureTree&)> afterWalk;
    TWSearchParams params;
    bool withIndex;
    // "RELATIVE PATH: REASON", sorted.
    std::string skipped;
    // Files of the index, or of the groups when there is no index, one a line.
    std::string found;
};

const TWSearchParams kSizes = {{TWParamKey::kSizesMatch, TWParamValue("")}};
const TWSearchParams kContents = {{TWParamKey::kContentsMatch, TWParamValue("")}};

void pair(TWFixtureTree& tree) {
    tree.file("a/twin", "same bytes");
    tree.file("b/twin", "same bytes");
}

void rewrite(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What the search told and found, relative to the fixture, as text.
std::string outcome(TWFixtureTree& tree, const Scenario& scenario) {
    TWTestSearch search({tree.root()}, scenario.params);
    auto sink = std::make_shared<PathSink>();
    if (scenario.withIndex)
        search.controller->setIndexSink(sink);
    bool acted = false;
    search.window.onStatus = [&](const TWStatusText& status) {
        if (status.format == TWStatusFormat::kCleaningUp && scenario.afterWalk && !acted) {
            acted = true;
            scenario.afterWalk(tree);
        }
    };
    if (!search.run())
        return "the search did not end";
    const std::size_t prefix = tree.root().size() + 1;
    // In the order of the folder listings: sorted here.
    std::vector<std::string> skipped;
    for (const TWSkippedItem& item : search.controller->skippedItems())
        skipped.push_back(item.path.substr(prefix) + ": " + item.reasonText() + "\n");
    std::sort(skipped.begin(), skipped.end());
    std::ostringstream text;
    text << "skipped:\n";
    for (const std::string& line : skipped)
        text << line;
    text << "found:\n";
    std::set<std::string> found = sink->paths;
    if (!scenario.withIndex)
        for (const auto& group : search.sortedGroupPaths())
            found.insert(group.begin(), group.end());
    for (const std::string& path : found)
        text << path.substr(prefix) << "\n";
    return text.str();
}

} // namespace

TEST(TWSkippedItemsTest, EveryItemLeftOutUnreadOrChangedIsNamedOnce) {
    const Scenario scenarios[] = {
        {"a file that may not be read",
         [](TWFixtureTree& tree) {
             pair(tree);
             ::chmod(tree.file("locked", "x").c_str(), 0);
         },
         {},
         kSizes,
         false,
         "locked: Permission denied\n",
         "a/twin\nb/twin\n"},
        {"a folder that may not be read",
         [](TWFixtureTree& tree) {
             pair(tree);
             tree.file("closed/inside", "same bytes");
             ::chmod(tree.path("closed").c_str(), 0);
         },
         {},
         kSizes,
         false,
         "closed: Permission denied\n",
         "a/twin\nb/twin\n"},
        {"a folder that may be listed but not searched",
         [](TWFixtureTree& tree) {
             pair(tree);
             tree.file("listed/one", "same bytes");
             tree.file("listed/two", "same bytes");
             ::chmod(tree.path("listed").c_str(), 0644);
         },
         {},
         kSizes,
         false,
         "listed/one: Permission denied\nlisted/two: Permission denied\n",
         "a/twin\nb/twin\n"},
        {"an index entry in a folder closed after the walk",
         [](TWFixtureTree& tree) {
             pair(tree);
             tree.file("sub/entry", "read by the walk");
         },
         [](TWFixtureTree& tree) { ::chmod(tree.path("sub").c_str(), 0600); }, kSizes, true,
         "sub/entry: Permission denied\n", "a/twin\nb/twin\n"},
        {"an index entry written to after the walk",
         [](TWFixtureTree& tree) {
             pair(tree);
             tree.file("entry", "read by the walk");
         },
         [](TWFixtureTree& tree) { rewrite(tree.path("entry"), "changed meanwhile"); }, kSizes,
         true, "entry: it changed during the search\n", "a/twin\nb/twin\n"},
        {"a copy written to before it is compared",
         [](TWFixtureTree& tree) {
             pair(tree);
             tree.file("c/twin", "same bytes");
         },
         [](TWFixtureTree& tree) { rewrite(tree.path("c/twin"), "other bytes"); }, kContents, false,
         "c/twin: it changed during the search\n", "a/twin\nb/twin\n"},
        {"a copy removed before it is compared",
         [](TWFixtureTree& tree) {
             pair(tree);
             tree.file("c/twin", "same bytes");
         },
         [](TWFixtureTree& tree) { ::unlink(tree.path("c/twin").c_str()); }, kContents, false,
         "c/twin: it was removed during the search\n", "a/twin\nb/twin\n"},
        {"unreadable items a filter leaves out anyway",
         [](TWFixtureTree& tree) {
             pair(tree);
             ::chmod(tree.file(".invisible", "same bytes").c_str(), 0);
             ::chmod(tree.file("small", "x").c_str(), 0);
             tree.file("listed/.invisible", "x");
             ::chmod(tree.path("listed").c_str(), 0644);
         },
         {},
         {{TWParamKey::kSizesMatch, TWParamValue("")},
          {TWParamKey::kInvisiblesFilter, TWParamValue("")},
          {TWParamKey::kSizeFilter,
           TWParamValue(TWParamValue::List{TWParamValue(TWParamKey::kLessThan), TWParamValue(5)})}},
         false,
         "",
         "a/twin\nb/twin\n"},
        {"a link that leads through a folder that may not be searched",
         [](TWFixtureTree& tree) {
             pair(tree);
             tree.file("closed/target", "x");
             tree.symlink("a/link", "../closed/target");
             tree.symlink("b/link", "../closed/target");
             ::chmod(tree.path("closed").c_str(), 0);
         },
         {},
         kContents,
         false,
         "a/link: Permission denied\nb/link: Permission denied\nclosed: Permission denied\n",
         "a/twin\nb/twin\n"},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        TWFixtureTree tree;
        scenario.make(tree);
        handToUnprivilegedUser(tree.root());
        std::string why;
        const std::optional<std::string> told =
            runUnprivileged([&] { return outcome(tree, scenario); }, tree.root(), why);
        if (!told)
            GTEST_SKIP() << why;
        EXPECT_EQ(*told,
                  std::string("skipped:\n") + scenario.skipped + "found:\n" + scenario.found);
    }
}

// The window hears of each item as the search finds it, before the search ends.
TEST(TWSkippedItemsTest, TheWindowIsToldOfEachBeforeTheEnd) {
    TWFixtureTree tree;
    pair(tree);
    tree.file("entry", "read by the walk");
    TWTestSearch search({tree.root()}, kSizes);
    search.controller->setIndexSink(std::make_shared<PathSink>());
    search.window.onStatus = [&](const TWStatusText& status) {
        if (status.format == TWStatusFormat::kCleaningUp)
            ::unlink(tree.path("entry").c_str());
    };
    ASSERT_TRUE(search.run());
    const std::vector<TWSkippedItem> expected = {
        {tree.path("entry"), TWSkippedItem::Reason::removed, 0, {}}};
    EXPECT_EQ(search.window.skippedItems, expected);
    EXPECT_EQ(search.controller->skippedItems(), expected);
    EXPECT_EQ(search.window.events, (std::vector<std::string>{"start", "skipped", "end"}));
}
