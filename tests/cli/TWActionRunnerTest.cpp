// The actions as the command line carries them out, on the results of a real search, when
// the files change between the search and the action.
#include "cli/TWResultsRun.h"
#include "engine/TWSavedResults.h"
#include "engine/TWSearchController.h"
#include "engine/TWSearchSettings.h"
#include "platform/TWTrash.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"
#include "support/TWTestSearchHost.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// What a call of finishResults wrote and returned.
struct Finished {
    // Exit status of finishResults; -1 until it has been set.
    int status = -1;
    std::string out;
    std::string err;
};

// Each test gets its own fixture tree, with HOME and XDG_DATA_HOME set inside it, so the
// freedesktop trash lands under home/data/Trash.
class ActionRunnerTest : public ::testing::Test {
protected:
    // A search of "s" (keep.txt and two copies), then `meanwhile`, then the action.
    Finished searchChangeAndAct(const std::vector<std::string>& arguments,
                                const std::function<void()>& meanwhile,
                                const std::function<int()>& betweenSteps = {}) {
        // When betweenSteps is given, it runs between the steps of each hard link, and the error
        // number it returns (EIO below) becomes that step's result.
        TWCleanupRun::Hooks hooks;
        if (betweenSteps)
            hooks.hardLinkBetweenSteps = [betweenSteps](const TWCleanupMember&) {
                return betweenSteps();
            };
        // The same contents in all three files make one group of three.
        tree.file("s/keep.txt", contents);
        tree.file("s/longer name/copy1.txt", contents);
        tree.file("s/longer name/copy2.txt", contents);
        TWTestSearch search({tree.path("s")}, {{TWParamKey::kContentsMatch, ""}});
        EXPECT_TRUE(search.run());
        ::usleep(10000); // a change time that differs
        // meanwhile runs after the search and before the action, so any change it makes falls
        // between the two.
        meanwhile();

        TWCommandLineResult parsed = parseCommandLine(arguments);
        EXPECT_TRUE(parsed) << parsed.error();
        TWSavedResults results = savedResultsOf(*search.controller);
        Finished finished;
        // Temporary files capture what finishResults writes; each is rewound, read back whole and
        // closed.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        finished.status = finishResults(results, *parsed, trash, out, err, hooks);
        for (auto [file, text] : {std::pair{out, &finished.out}, std::pair{err, &finished.err}}) {
            std::rewind(file);
            char buffer[4096];
            // Reads 4096 bytes at a time until fread returns 0, so output of any length is kept.
            for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
                text->append(buffer, got);
            std::fclose(file);
        }
        return finished;
    }

    TWFixtureTree tree;
    TWScopedEnvironment home{"HOME", tree.path("home")};
    TWScopedEnvironment dataHome{"XDG_DATA_HOME", tree.path("home/data")};
    // Declared after the environment members, so it is constructed only once they are set.
    TWFreedesktopTrash trash;
    const std::string contents = std::string(20000, 'k') + "tail";
};

TEST_F(ActionRunnerTest, AKeptCopyChangedInPlaceStopsTheActionOnItsGroup) {
    // "keep.txt" has the shortest path: the default rules keep it.
    for (const char* action : {"--trash", "--link=hard", "--link=reflink"}) {
        SCOPED_TRACE(action);
        const Finished finished = searchChangeAndAct(
            {action}, [&] { EXPECT_TRUE(editInPlaceKeepingTime(tree.path("s/keep.txt"))); });
        // Status 1 marks a run that skipped files.
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(readFile(tree.path("s/longer name/copy1.txt")), contents);
        EXPECT_EQ(readFile(tree.path("s/longer name/copy2.txt")), contents);
        EXPECT_NE(inodeOf(tree.path("s/longer name/copy1.txt")), inodeOf(tree.path("s/keep.txt")));
        EXPECT_NE(finished.err.find("its kept copy '" + tree.path("s/keep.txt") +
                                    "' has changed or is gone"),
                  std::string::npos)
            << finished.err;
        EXPECT_NE(finished.err.find("skipped 2 files: 2 kept copy changed"), std::string::npos)
            << finished.err;
        // The Trash folder must not even exist, since nothing was moved.
        EXPECT_EQ(::access(tree.path("home/data/Trash/files").c_str(), F_OK), -1);
    }
}

TEST_F(ActionRunnerTest, OnlyTheFileThatChangedIsSkipped) {
    // Only copy1 changed, so copy1 is skipped while copy2 is still trashed; the run ends with
    // status 1.
    const Finished finished = searchChangeAndAct({"--trash"}, [&] {
        EXPECT_TRUE(editInPlaceKeepingTime(tree.path("s/longer name/copy1.txt")));
    });
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(::access(tree.path("s/longer name/copy1.txt").c_str(), F_OK), 0);
    EXPECT_EQ(::access(tree.path("s/longer name/copy2.txt").c_str(), F_OK), -1);
    EXPECT_EQ(readFile(tree.path("home/data/Trash/files/copy2.txt")), contents);
    EXPECT_NE(finished.out.find("skipped: " + tree.path("s/longer name/copy1.txt")),
              std::string::npos);
    EXPECT_NE(finished.out.find("trashed: " + tree.path("s/longer name/copy2.txt")),
              std::string::npos);
}

TEST_F(ActionRunnerTest, HardLinksFollowTheKeptFilesNewChangeTime) {
    // The first link moves the kept file's change time; the second copy must still pass.
    const Finished finished = searchChangeAndAct({"--link=hard"}, [] {});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(inodeOf(tree.path("s/longer name/copy1.txt")), inodeOf(tree.path("s/keep.txt")));
    EXPECT_EQ(inodeOf(tree.path("s/longer name/copy2.txt")), inodeOf(tree.path("s/keep.txt")));
    EXPECT_NE(finished.err.find("replaced 2 files with hard links"), std::string::npos)
        << finished.err;
}

TEST_F(ActionRunnerTest, AFailingSecondStepOfAHardLinkLeavesEveryFileWhole) {
    std::uint64_t inode1 = 0;
    const Finished finished = searchChangeAndAct(
        {"--link=hard"}, [&] { inode1 = inodeOf(tree.path("s/longer name/copy1.txt")); },
        [] { return EIO; });
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(inodeOf(tree.path("s/longer name/copy1.txt")), inode1);
    EXPECT_EQ(readFile(tree.path("s/longer name/copy1.txt")), contents);
    EXPECT_EQ(readFile(tree.path("s/longer name/copy2.txt")), contents);
    EXPECT_NE(finished.err.find("Input/output error; it is as it was"), std::string::npos)
        << finished.err;
}

} // namespace
