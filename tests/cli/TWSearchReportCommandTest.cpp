// What twinfind tells of a search beside its groups, run as a user runs it: each item it could
// not read, the closing line's counts, an index that never lists itself, and saved results
// read from regular files only.
#include "support/TWFixtureTree.h"
#include "support/TWProgramRun.h"
#include "support/TWTestFiles.h"
#include "support/TWUnprivilegedRun.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

// One warning line each, a count at the close, and the exit status of a search that went well.
TEST(TWSearchReportCommandTest, ItemsNotReadAreNamedCountedAndDoNotFailTheSearch) {
    TWFixtureTree tree;
    tree.file("tree/a/twin", "same bytes");
    tree.file("tree/b/twin", "same bytes");
    ::chmod(tree.file("tree/locked", "same bytes").c_str(), 0);
    tree.file("tree/closed/twin", "same bytes");
    ::chmod(tree.path("tree/closed").c_str(), 0);
    handToUnprivilegedUser(tree.root());
    std::string why;
    const auto told = runUnprivileged(
        [&] {
            const TWProgramRun run = runProgram(TWINFIND_PROGRAM, {tree.path("tree")}, tree.root());
            return "status " + std::to_string(run.status) + "\n" + run.err;
        },
        tree.root(), why);
    if (!told)
        GTEST_SKIP() << why;
    std::vector<std::string> lines = linesOf(*told);
    ASSERT_EQ(lines.size(), 4u) << *told;
    EXPECT_EQ(lines[0], "status 0");
    std::sort(lines.begin() + 1, lines.begin() + 3);
    EXPECT_EQ(lines[1],
              "twinfind: cannot read " + tree.path("tree/closed") + ": Permission denied");
    EXPECT_EQ(lines[2],
              "twinfind: cannot read " + tree.path("tree/locked") + ": Permission denied");
    EXPECT_EQ(lines[3], "Found 2 files in 1 matching group (20 bytes). 2 items could not be read.");
}

// Whole folders are counted as folders, and one group as one.
TEST(TWSearchReportCommandTest, TheClosingLineCountsFoldersAndOneGroupAsSuch) {
    TWFixtureTree tree;
    tree.file("tree/a/photo", "picture");
    tree.file("tree/b/photo", "picture");
    const TWProgramRun run =
        runProgram(TWINFIND_PROGRAM, {"--folders", tree.path("tree")}, tree.root());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "Found 2 folders in 1 matching group (14 bytes).\n");
}

// An excluded folder is not searched and not reported as unread; a given path that does not
// exist changes nothing.
TEST(TWSearchReportCommandTest, AnExcludedFolderIsLeftOutQuietly) {
    TWFixtureTree tree;
    tree.file("tree/a/twin", "same bytes");
    tree.file("tree/b/twin", "same bytes");
    tree.file("tree/backup/twin", "same bytes");
    tree.file("tree/backup/deeper/twin", "same bytes");
    const TWProgramRun run =
        runProgram(TWINFIND_PROGRAM,
                   {"--exclude-folder=" + tree.path("tree/backup"),
                    "--exclude-folder=" + tree.path("gone"), tree.path("tree")},
                   tree.root());
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> lines = linesOf(run.out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{"", tree.path("tree/a/twin"), tree.path("tree/b/twin")}));
    EXPECT_EQ(run.err, "Found 2 files in 1 matching group (20 bytes).\n");
}

// The index is written beside the files it lists: neither its temporary file nor the index
// it replaces is listed, or grouped with a copy.
TEST(TWSearchReportCommandTest, TheIndexNeverListsItselfOrTheIndexItReplaces) {
    TWFixtureTree tree;
    tree.file("tree/one", "one file");
    const std::string previous = tree.file("tree/index.jsonl", "an earlier index\n");
    tree.file("tree/copy of the earlier index", "an earlier index\n");
    const TWProgramRun run =
        runProgram(TWINFIND_PROGRAM, {"--index=" + previous, tree.path("tree")}, tree.root());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = linesOf(readFile(previous));
    ASSERT_EQ(lines.size(), 2u) << readFile(previous);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("index.jsonl"), std::string::npos) << line;
}

// --load reads a regular file, no FIFO (which would wait for a writer) and no device (which
// may give bytes without end): one line, and the status of bad usage.
TEST(TWSearchReportCommandTest, LoadRefusesAnythingButARegularFile) {
    TWFixtureTree tree;
    const std::string fifo = tree.fifo("results.json");
    for (const std::string& file : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(file);
        const TWProgramRun run = runProgram(TWINFIND_PROGRAM, {"--load=" + file}, tree.root(), 20);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "twinfind: '" + file +
                               "' is not a regular file; saved results are read from regular "
                               "files only\n");
        EXPECT_EQ(run.out, "");
    }
}
