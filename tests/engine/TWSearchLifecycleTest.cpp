// The life of a search: start, progress, stop, finish, run again; several at once.
#include "engine/TWSearchController.h"
#include "support/TWFixtureTree.h"
#include "support/TWSteppingClock.h"
#include "support/TWTestSearchHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<TWStatusText::Argument>;

// Progress figures are unsigned, whereas summary counts are signed; the stopped summary below
// spells out std::int64_t for the same reason.
TWStatusText progress(std::uint64_t files, std::uint64_t groups) {
    return {TWStatusFormat::kFoundMatches, {files, groups}};
}

TWStatusText summary(std::int64_t files, std::int64_t groups, std::string size) {
    return {TWStatusFormat::kFoundSummary, {files, groups, std::move(size)}};
}

// One folder of 100 files of one byte each: with sizes matched, each file visited joins the
// one group, so the file count tells how many files the walk recorded.
class LifecycleTest : public ::testing::Test {
protected:
    // Each file holds one byte, so a summary's size in bytes equals its file count: 100 files give
    // "100 bytes".
    void SetUp() override {
        for (int i = 0; i < 100; ++i)
            tree.file("flat/file" + std::to_string(i), "x");
    }

    TWFixtureTree tree;
};

TEST_F(LifecycleTest, ProgressEvery12TicksAfterTheFirst50) {
    TWTestSearch search({tree.path("flat")}, {{"TWSizesMatch", ""}});
    TWSteppingClock clock;
    // The stepping clock is installed before run so that every tick the worker reads comes from
    // it. Releasing it lets those ticks advance.
    search.controller->setClock(clock.clock());
    clock.release();
    ASSERT_TRUE(search.run());

    // The start folder reads 1001 and the files 1002 to 1101. The first check is due after
    // 1050, so it comes at the visit reading 1051, with the 49 files before it counted; the
    // next ones 12 ticks after each.
    const std::vector<TWStatusText> expected = {
        {TWStatusFormat::kSearching, {}},
        progress(49, 1),
        progress(62, 1),
        progress(75, 1),
        progress(88, 1),
        {TWStatusFormat::kCleaningUp, {}},
        summary(100, 1, "100 bytes"),
    };
    // Only one start and one end are seen, since nothing stopped the search.
    EXPECT_EQ(search.window.statuses, expected);
    EXPECT_EQ(search.window.events, (std::vector<std::string>{"start", "end"}));
    EXPECT_EQ(search.window.statuses.back().text(),
              "Found 100 files in 1 matching group (100 bytes).");
    EXPECT_EQ(search.window.statuses[1].text(), "Found 49 matches in 1 group...");
    EXPECT_TRUE(search.controller->finishedSearch());
}

TEST_F(LifecycleTest, StopBeforeTheFirstCheckTakesEffectAtTheFirstVisitAfter50Ticks) {
    TWTestSearch search({tree.path("flat")}, {{"TWSizesMatch", ""}});
    TWSteppingClock clock;
    search.controller->setClock(clock.clock());
    // The search is started without releasing the clock, so the worker waits at its first tick
    // while the button is pressed.
    search.controller->startSearch();
    EXPECT_FALSE(search.controller->finishedSearch());
    search.controller->startStopButtonAction(); // before the worker's first tick
    // The controller reports itself finished as soon as the button stops it, before the worker has
    // seen the stop.
    EXPECT_TRUE(search.controller->finishedSearch());
    clock.release();
    // Pumps the main thread until the end event is posted. The stop is seen at the first check,
    // reading 1051, when 49 files have been counted.
    ASSERT_TRUE(search.mainThread.runUntil([&] { return search.window.ends == 1; }));

    EXPECT_EQ(search.window.events, (std::vector<std::string>{"start", "button off", "end"}));
    // No progress line: the check that saw the stop posted nothing.
    const std::vector<TWStatusText> expected = {
        {TWStatusFormat::kSearching, {}},
        {TWStatusFormat::kCleaningUp, {}},
        {TWStatusFormat::kStoppedSummary,
         {std::int64_t{49}, std::int64_t{1}, std::string("49 bytes")}},
    };
    EXPECT_EQ(search.window.statuses, expected);
    EXPECT_EQ(search.controller->itemCount(), 49u);

    // From Finished the button runs the whole search again.
    search.controller->setClock([] { return std::uint64_t{0}; });
    search.controller->startStopButtonAction();
    ASSERT_TRUE(search.mainThread.runUntil([&] { return search.window.ends == 2; }));
    EXPECT_EQ(search.window.starts, 2);
    EXPECT_EQ(search.controller->itemCount(), 100u);
    EXPECT_EQ(search.window.statuses.back(), summary(100, 1, "100 bytes"));
}

TEST_F(LifecycleTest, SummaryFiguresAndOrder) {
    tree.fileOfSize("g/a/photo.jpg", 10);
    tree.fileOfSize("g/b/photo.png", 30);
    tree.fileOfSize("g/c/photo.gif", 20);
    tree.fileOfSize("g/x/doc", 100);
    tree.fileOfSize("g/y/doc", 100);
    tree.fileOfSize("g/z/single", 1000);
    // Exact names ignore the extension, so the three photos form one group (10 + 30 + 20 = 60
    // bytes) and the two docs another (200 bytes). The single file joins no group, giving 5 files
    // and 260 bytes.
    TWTestSearch search({tree.path("g")}, {{"TWNamesMatch", "TWExact"}});
    // Before any run there are no groups and the size text already reads "0 bytes".
    EXPECT_EQ(search.controller->groupCount(), 0u);
    EXPECT_EQ(search.controller->sizeString(), "0 bytes");
    ASSERT_TRUE(search.run());

    // The expected order lists the doc group first and the photo files from largest to smallest:
    // 30, 20, 10 bytes.
    EXPECT_EQ(search.groupPaths(), (std::vector<std::vector<std::string>>{
                                       {tree.path("g/x/doc"), tree.path("g/y/doc")},
                                       {tree.path("g/b/photo.png"), tree.path("g/c/photo.gif"),
                                        tree.path("g/a/photo.jpg")}}));
    EXPECT_EQ(search.controller->groupCount(), 2u);
    EXPECT_EQ(search.controller->itemCount(), 5u);
    EXPECT_EQ(search.controller->size(), 260u);
    EXPECT_EQ(search.controller->sizeString(), "260 bytes");
    EXPECT_EQ(search.window.statuses.back(), summary(5, 2, "260 bytes"));
    EXPECT_EQ(search.window.statuses.back().text(),
              "Found 5 files in 2 matching groups (260 bytes).");
}

TEST_F(LifecycleTest, SecondRunFromFinishedFindsTheSameAgain) {
    tree.file("twice/a/f", "same");
    tree.file("twice/b/f", "same");
    TWTestSearch search({tree.path("twice")}, {{"TWNamesMatch", "TWExact"}, {"TWSizesMatch", ""}});
    ASSERT_TRUE(search.run());
    auto first = search.controller->allGroups();
    ASSERT_EQ(first.size(), 1u);

    // Pressing the button on a finished search starts a new run over the same start paths.
    search.controller->startStopButtonAction();
    ASSERT_TRUE(search.mainThread.runUntil([&] { return search.window.ends == 2; }));
    ASSERT_EQ(search.controller->allGroups().size(), 1u);
    // The group after the second run is a different object from the one kept from the first,
    // though it holds the same two paths.
    EXPECT_NE(search.controller->allGroups()[0], first[0]); // a new result, not the old one
    EXPECT_EQ(search.groupPaths()[0].size(), 2u);
    EXPECT_EQ(search.window.events, (std::vector<std::string>{"start", "end", "start", "end"}));
}

TEST_F(LifecycleTest, EmptyStartListAndMissingStartPathFinishWithNothing) {
    for (const std::vector<std::string>& starts :
         {std::vector<std::string>{}, std::vector<std::string>{tree.path("missing")}}) {
        // The trace shows 0 for the empty start list and 1 for the missing path.
        SCOPED_TRACE(starts.size());
        TWTestSearch search(starts, {{"TWSizesMatch", ""}});
        ASSERT_TRUE(search.run());
        EXPECT_TRUE(search.controller->allGroups().empty());
        EXPECT_EQ(search.window.statuses.back(), summary(0, 0, "0 bytes"));
        EXPECT_EQ(search.window.statuses.back().text(),
                  "Found 0 files in 0 matching groups (0 bytes).");
    }
}

TEST_F(LifecycleTest, TildeStartPathIsTheHomeFolder) {
    tree.file("home/a/f", "same");
    tree.file("home/b/f", "same");
    // HOME points into the fixture only for this scope, and "~" is resolved when the search is
    // built, as startPaths shows before any run.
    TWScopedEnvironment home("HOME", tree.path("home"));
    TWTestSearch search({"~"}, {{"TWNamesMatch", "TWExact"}, {"TWSizesMatch", ""}});
    ASSERT_EQ(search.controller->startPaths().size(), 1u);
    EXPECT_EQ(search.controller->startPaths()[0]->absolutePath(), tree.path("home"));
    ASSERT_TRUE(search.run());
    EXPECT_EQ(search.controller->groupCount(), 1u);
}

TEST(SearchLifecycle, TwoSearchesAtOnceOnDifferentTrees) {
    TWFixtureTree left, right;
    for (int i = 0; i < 300; ++i) {
        std::string name = "f" + std::to_string(i);
        left.file("a/" + name, "left");
        left.file("b/" + name, "left");
        right.fileOfSize("x/" + name, 7);
        right.fileOfSize("y/" + name, 7);
        right.fileOfSize("z/" + name, 7);
    }
    // One main thread serves both controllers, and runUntil below pumps it until both windows have
    // seen their end.
    TWTestMainThread mainThread;
    TWRecordingSearchWindow leftWindow, rightWindow;
    TWSearchParams params = {{"TWNamesMatch", "TWExact"}, {"TWSizesMatch", ""}};
    auto leftSearch =
        TWSearchController::searchControllerWithStartPaths({left.root()}, params, mainThread);
    auto rightSearch =
        TWSearchController::searchControllerWithStartPaths({right.root()}, params, mainThread);
    leftSearch->setWindow(&leftWindow);
    rightSearch->setWindow(&rightWindow);
    leftSearch->startSearch();
    rightSearch->startSearch();
    ASSERT_TRUE(mainThread.runUntil([&] { return leftWindow.ends == 1 && rightWindow.ends == 1; }));

    // Left: 300 names, each in a and b with the same four bytes, giving 300 groups of 2 (600
    // items). Right: 300 names, each in x, y and z at 7 bytes, giving 300 groups of 3 (900 items).
    EXPECT_EQ(leftSearch->groupCount(), 300u);
    EXPECT_EQ(leftSearch->itemCount(), 600u);
    EXPECT_EQ(rightSearch->groupCount(), 300u);
    EXPECT_EQ(rightSearch->itemCount(), 900u);
    // Every node in the left results lies under the left root, so no item from the other search's
    // tree leaked in.
    for (const auto& group : leftSearch->allGroups())
        for (const auto& node : group->fsNodes())
            EXPECT_EQ(node->absolutePath().compare(0, left.root().size(), left.root()), 0);
    // 600 × 4 = 2400 bytes and 2400 / 1024 ≈ 2.34, while 900 × 7 = 6300 bytes and 6300 / 1024 ≈
    // 6.15.
    EXPECT_EQ(leftWindow.statuses.back(), summary(600, 300, "2.34kb"));
    EXPECT_EQ(rightWindow.statuses.back(), summary(900, 300, "6.15kb"));
}

} // namespace
