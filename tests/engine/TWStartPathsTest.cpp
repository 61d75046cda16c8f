/*
 * Checks standardizeStartPaths, which makes the start paths given for a search absolute and
 * standardised, drops repeats and paths nested in others, and lists problems with the paths that
 * will yield nothing. One table of cases runs against a fixture tree that holds links, with HOME
 * set to its top folder. A second test works from a changed current folder, and a third reads the
 * problem list.
 */
#include "engine/TWStartPaths.h"
#include "support/TWFixtureTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using Kind = TWStartPathProblem::Kind;

TEST(TWStartPathsTest, StandardisedResolvedAndNotNested) {
    TWFixtureTree tree;
    const std::string root = tree.root();
    tree.folder("top/a/b");
    tree.folder("top/ab");
    tree.folder("real/inner");
    tree.folder("elsewhere/target");
    tree.symlink("link", "real");
    // deepLink leads out of top, so a following .. climbs from the link's target and not back into
    // top. fileLink leads to a file, and the cases expect it left unresolved.
    tree.symlink("top/deepLink", "../elsewhere/target");
    tree.symlink("fileLink", "top/file");
    tree.file("top/file", "x");
    // With HOME at top, "~/a" becomes root/top/a and "~" counts as a repeat of root/top.
    TWScopedEnvironment home("HOME", tree.path("top"));

    struct Case {
        const char* label;
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // The cases expect a link to be resolved when it is the last part of the path, as root/link
    // becomes root/real. A link above that part is kept, as in root/link/inner. A folder that does
    // not exist still shortens, so root/missing/.. gives root.
    const Case cases[] = {
        {"redundant parts", {root + "/top/./a//b/"}, {root + "/top/a/b"}},
        {"dot-dot", {root + "/top/a/../ab"}, {root + "/top/ab"}},
        {"dot-dot after a link goes to the target's parent",
         {root + "/top/deepLink/.."},
         {root + "/elsewhere"}},
        {"dot-dot after a link, then on",
         {root + "/top/deepLink/../target"},
         {root + "/elsewhere/target"}},
        {"tilde", {"~/a"}, {root + "/top/a"}},
        {"tilde alone", {"~"}, {root + "/top"}},
        {"inner after outer dropped", {root + "/top", root + "/top/a/b"}, {root + "/top"}},
        {"inner before outer dropped", {root + "/top/a", root + "/top"}, {root + "/top"}},
        {"shared prefix is no nesting",
         {root + "/top/a", root + "/top/ab"},
         {root + "/top/a", root + "/top/ab"}},
        {"repeated once kept", {root + "/top", root + "/top/", "~"}, {root + "/top"}},
        {"link to a folder resolved", {root + "/link"}, {root + "/real"}},
        {"link above the start path kept", {root + "/link/inner"}, {root + "/link/inner"}},
        {"link and its target", {root + "/link", root + "/real/inner"}, {root + "/real"}},
        {"link to a file kept", {root + "/fileLink"}, {root + "/fileLink"}},
        {"the root twice", {"/", "/"}, {"/"}},
        {"the root covers all", {root + "/top", "/"}, {"/"}},
        {"missing path kept", {root + "/missing/.."}, {root}},
        {"empty path refused", {""}, {}},
        {"empty path beside another", {"", root + "/top"}, {root + "/top"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(standardizeStartPaths(c.given).paths, c.expected);
    }
}

TEST(TWStartPathsTest, RelativeStartPathIsMadeAbsolute) {
    TWFixtureTree tree;
    tree.folder("here/sub");
    char previous[4096];
    // The current folder is saved and put back before the comparison, so a failed expectation does
    // not leave later tests in the fixture folder. Both relative paths name here/sub and collapse
    // into one.
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(tree.path("here").c_str()), 0);
    auto paths = standardizeStartPaths({"sub", "./sub/../sub"}).paths;
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(paths, std::vector<std::string>{tree.path("here/sub")});
}

// Problems are told at the path the search walks: a quoted "~" is the home folder, not a
// missing file named "~".
TEST(TWStartPathsTest, ProblemsNameWhatWillYieldNothing) {
    TWFixtureTree tree;
    tree.folder("home");
    tree.folder("locked");
    TWScopedEnvironment home("HOME", tree.path("home"));
    ASSERT_EQ(::chmod(tree.path("locked").c_str(), 0), 0);
    // Mode 0 removes every permission, but the superuser reads past it, so the unreadable problem
    // is expected only for other users.
    const bool lockedReadable = ::geteuid() == 0; // the superuser reads it all the same

    // The quoted "~" brings no problem. The empty path is reported with error 0 and dropped, while
    // the missing and the locked paths are reported but kept in the list.
    auto result = standardizeStartPaths({"~", "", tree.path("missing"), tree.path("locked")});
    std::vector<TWStartPathProblem> expected = {
        {"", "", Kind::empty, 0},
        {tree.path("missing"), tree.path("missing"), Kind::missing, ENOENT},
    };
    if (!lockedReadable)
        expected.push_back({tree.path("locked"), tree.path("locked"), Kind::unreadable, EACCES});
    EXPECT_EQ(result.problems, expected);
    EXPECT_EQ(result.paths, (std::vector<std::string>{tree.path("home"), tree.path("missing"),
                                                      tree.path("locked")}));
    ::chmod(tree.path("locked").c_str(), 0755);
}

} // namespace
