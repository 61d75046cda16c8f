// twinfind's reference folders, keep rules, actions and saved results, run as a user runs
// them: the program on fixture trees, with HOME and XDG_DATA_HOME in temporary folders.
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The test's own environment: scanned for sanitizer options in run, and passed whole to the child
// in the kill test.
extern char** environ;

namespace {

// Outcome of one program run: the exit status (-1 when the program could not start or did not exit
// normally) and both output streams.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
    // The lines of standard output.
    std::vector<std::string> lines() const {
        // getline keeps blank lines inside the output, and a final newline adds no empty line.
        std::vector<std::string> result;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            result.push_back(line);
        return result;
    }
};

// Everything below a folder as a listing: each item's relative path, type, inode, link
// count, size, times to the nanosecond and, for a file, its bytes. Two listings are equal
// only when nothing below the folder changed at all.
void listInto(const std::string& root, const std::string& relative,
              std::map<std::string, std::string>& listing) {
    // An empty relative path means the root itself.
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened adds nothing to the listing.
    if (!dir)
        return;
    // Names are gathered first and the directory closed before recursing, so only one directory
    // stream is open at a time.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir))
        if (std::string name = entry->d_name; name != "." && name != "..")
            names.push_back(name);
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string item = relative.empty() ? name : relative + "/" + name;
        struct stat status {};
        ::lstat((root + "/" + item).c_str(), &status);
        std::ostringstream line;
        // The type bits, inode, link count, size and both times in nanoseconds: a new hard link, a
        // new change time or a rewrite in place each alter the line.
        line << (status.st_mode & S_IFMT) << " ino " << status.st_ino << " links "
             << status.st_nlink << " size " << status.st_size << " m " << status.st_mtim.tv_sec
             << "." << status.st_mtim.tv_nsec << " c " << status.st_ctim.tv_sec << "."
             << status.st_ctim.tv_nsec;
        if (S_ISREG(status.st_mode))
            line << " bytes " << readFile(root + "/" + item);
        // Keyed by relative path in a std::map, so the order readdir returns does not affect
        // equality.
        listing[item] = line.str();
        // lstat reports a symbolic link as itself, so recursion enters only real directories.
        if (S_ISDIR(status.st_mode))
            listInto(root, item, listing);
    }
}

std::map<std::string, std::string> listing(const std::string& root) {
    std::map<std::string, std::string> result;
    listInto(root, "", result);
    return result;
}

// True also for a dangling symbolic link, since lstat does not follow it.
bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Three groups of copies below "tree" (the fixture's root holds the home folder beside it):
//   photos/a.jpg, photos/old/a.jpg, library/a.jpg     (library is the reference folder)
//   photos/b.txt, photos/b copy.txt
//   photos/c.bin, photos/deep/er/c.bin
// and one file without a copy, photos/single.
class CleanupCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.file("tree/photos/a.jpg", "picture A");
        tree.file("tree/photos/old/a.jpg", "picture A");
        tree.file("tree/library/a.jpg", "picture A");
        tree.file("tree/photos/b.txt", "text B, a little longer");
        tree.file("tree/photos/b copy.txt", "text B, a little longer");
        tree.file("tree/photos/c.bin", std::string(5000, 'c'));
        tree.file("tree/photos/deep/er/c.bin", std::string(5000, 'c'));
        tree.file("tree/photos/single", "alone");
        tree.folder("home");
    }

    std::string at(const std::string& relative) const { return tree.path("tree/" + relative); }

    // Runs the program as a child with standard output and error sent to files in the fixture and
    // with a fixed environment, then waits for it to end.
    ProgramRun run(std::vector<std::string> arguments) {
        const std::string outFile = tree.path("run.out");
        const std::string errFile = tree.path("run.err");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opened in the child with truncation, so nothing a previous run left is read back.
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // argv[0] is the program path, which posix_spawn also uses as the file to run.
        arguments.insert(arguments.begin(), TWINFIND_PROGRAM);
        std::vector<char*> argv;
        // argv points into the strings of arguments, which live until the spawn is done.
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Home and trash inside the fixture, a short PATH, and the C locale so the message text is
        // fixed.
        std::vector<std::string> environment = {"HOME=" + tree.path("home"),
                                                "XDG_DATA_HOME=" + tree.path("home/data"),
                                                "PATH=/usr/bin:/bin", "LC_ALL=C"};
        // Sanitizer options are passed through, so an instrumented build keeps its settings in the
        // child.
        for (char** variable = environ; *variable; ++variable)
            if (std::string(*variable).rfind("ASAN_OPTIONS=", 0) == 0 ||
                std::string(*variable).rfind("UBSAN_OPTIONS=", 0) == 0)
                environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        ProgramRun result;
        pid_t pid = 0;
        const int spawned =
            ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot run " << argv[0];
            return result;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal reports -1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile(outFile);
        result.err = readFile(errFile);
        ::unlink(outFile.c_str());
        ::unlink(errFile.c_str());
        return result;
    }

    // Where the freedesktop trash puts the moved files, given the fixture's XDG_DATA_HOME.
    std::string trashFiles() const { return tree.path("home/data/Trash/files"); }

    TWFixtureTree tree;
};

TEST_F(CleanupCommandTest, ADryRunChangesNothingAndSaysWhatWouldBeDone) {
    struct Case {
        const char* action;
        const char* word;
        bool reference; // hard links refuse reference folders
    };
    // Each action is paired with the word its dry run prints before each file it would act on.
    const Case cases[] = {{"--trash", "trash: ", true},
                          {"--link=hard", "link: ", false},
                          {"--link=reflink", "reflink: ", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Taken before each case, so every case must leave the whole fixture as it found it.
        const auto before = listing(tree.root());
        std::vector<std::string> arguments = {"--dry-run", c.action, "--keep=longest-path",
                                              at("photos")};
        if (c.reference)
            arguments.push_back("--reference=" + at("library"));
        const ProgramRun result = run(arguments);
        EXPECT_EQ(listing(tree.root()), before);
        EXPECT_EQ(result.status, 0) << result.err;
        // With --keep=longest-path the longest path of each group is kept, and each group ends in
        // an empty line. With --reference, library/a.jpg is kept and both photos copies are acted
        // on; without it, photos/old/a.jpg is kept.
        std::vector<std::string> expected = {
            "keep: " + at("photos/deep/er/c.bin"), c.word + at("photos/c.bin"), "",
            "keep: " + at("photos/b copy.txt"),    c.word + at("photos/b.txt"), ""};
        if (c.reference)
            expected.insert(expected.end(),
                            {"keep: " + at("library/a.jpg"), c.word + at("photos/old/a.jpg"),
                             c.word + at("photos/a.jpg"), ""});
        else
            expected.insert(expected.end(),
                            {"keep: " + at("photos/old/a.jpg"), c.word + at("photos/a.jpg"), ""});
        // Group order is not checked, only the number of lines and that each expected line
        // appears.
        auto lines = result.lines();
        EXPECT_EQ(lines.size(), expected.size()) << result.out;
        for (const std::string& line : expected)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        // The summary on standard error speaks of what would be done.
        EXPECT_NE(result.err.find("would "), std::string::npos) << result.err;
    }
}

TEST_F(CleanupCommandTest, TrashMovesEveryCopyButTheKeptAndTheReferenceFiles) {
    const ProgramRun result =
        run({"--trash", "--reference=" + at("library"), "--keep=newest", at("photos")});
    EXPECT_EQ(result.status, 0) << result.err;
    // The reference copy of a.jpg is kept; both photos copies go.
    EXPECT_TRUE(exists(at("library/a.jpg")));
    EXPECT_FALSE(exists(at("photos/a.jpg")));
    EXPECT_FALSE(exists(at("photos/old/a.jpg")));
    // One of each other group stays; the file without copies is never touched.
    EXPECT_NE(exists(at("photos/b.txt")), exists(at("photos/b copy.txt")));
    EXPECT_NE(exists(at("photos/c.bin")), exists(at("photos/deep/er/c.bin")));
    EXPECT_TRUE(exists(at("photos/single")));
    // In the Trash, with their info files; nothing was deleted.
    std::vector<std::string> trashed;
    // Hidden entries are left out when counting the trashed files.
    if (DIR* dir = ::opendir(trashFiles().c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                trashed.push_back(entry->d_name);
        ::closedir(dir);
    }
    // Four files: both photos copies of a.jpg, plus one copy each of b and c.
    EXPECT_EQ(trashed.size(), 4u);
    // Every trashed file needs an info file of the same name with .trashinfo added.
    for (const std::string& name : trashed)
        EXPECT_TRUE(exists(tree.path("home/data/Trash/info/" + name + ".trashinfo"))) << name;
    EXPECT_NE(result.out.find("trashed: " + at("photos/a.jpg") + "\n"), std::string::npos);
    EXPECT_NE(result.err.find("moved 4 files"), std::string::npos) << result.err;
}

TEST_F(CleanupCommandTest, HardLinksReplaceTheCopiesOnOneFileSystemOnly) {
    // Only root can mount a tmpfs; otherwise only the linking is checked before the test is
    // skipped.
    bool mounted = false;
    const std::string other = tree.folder("tree/photos/mounted");
    // A small tmpfs on photos/mounted puts a third copy of c.bin on another file system.
    if (::geteuid() == 0 && ::mount("tmpfs", other.c_str(), "tmpfs", 0, "size=1m") == 0) {
        mounted = true;
        tree.file("tree/photos/mounted/c.bin", std::string(5000, 'c'));
    }

    const ProgramRun result = run({"--link=hard", "--keep=shortest-path", at("photos")});
    // MNT_DETACH unmounts lazily, so the mount goes even if something still uses it.
    if (mounted)
        ::umount2(other.c_str(), MNT_DETACH);

    // --keep=shortest-path keeps photos/a.jpg, b.txt and c.bin, and each of their copies must now
    // share that inode.
    EXPECT_EQ(inodeOf(at("photos/old/a.jpg")), inodeOf(at("photos/a.jpg")));
    EXPECT_EQ(inodeOf(at("photos/b copy.txt")), inodeOf(at("photos/b.txt")));
    EXPECT_EQ(inodeOf(at("photos/deep/er/c.bin")), inodeOf(at("photos/c.bin")));
    // The linked copy still reads the original bytes.
    EXPECT_EQ(readFile(at("photos/deep/er/c.bin")), std::string(5000, 'c'));
    if (!mounted) {
        EXPECT_EQ(result.status, 0) << result.err;
        GTEST_SKIP() << "no tmpfs could be mounted for the other file system";
    }
    // The copy on the other file system stays as it was, and says why.
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("skipped '" + at("photos/mounted/c.bin") + "': a hard link cannot"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("1 on another file system"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("skipped: " + at("photos/mounted/c.bin")), std::string::npos);
}

TEST_F(CleanupCommandTest, ReflinkOnAFileSystemWithoutItChangesNothing) {
    // tmpfs shares no blocks; without the right to mount, the fixture's own file system is
    // used when it cannot either.
    const std::string folder = tree.folder("tree/photos/fs");
    // A tmpfs when running as root; otherwise the fixture's own file system is used.
    const bool mounted =
        ::geteuid() == 0 && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") == 0;
    tree.file("tree/photos/fs/x", "reflink me");
    tree.file("tree/photos/fs/y", "reflink me");
    // The listings before and after must match exactly: nothing rewritten, relinked or with new
    // times.
    const auto before = listing(at("photos/fs"));
    const ProgramRun result = run({"--link=reflink", at("photos/fs")});
    const auto after = listing(at("photos/fs"));
    if (mounted)
        ::umount2(folder.c_str(), MNT_DETACH);
    // Without a mount, a zero status means the fixture's file system did share blocks, so nothing
    // is left to check.
    if (!mounted && result.status == 0)
        GTEST_SKIP() << "the fixture's file system shares blocks, and no tmpfs could be mounted";
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(after, before);
    EXPECT_NE(result.err.find("its file system cannot share blocks"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("1 no block sharing on the file system"), std::string::npos)
        << result.err;
}

TEST_F(CleanupCommandTest, SavedResultsLoadAgainWithoutWhatChangedOrWent) {
    const std::string saved = tree.path("results.json");
    // Saves a search that uses library as the reference folder.
    const ProgramRun save = run({"--save=" + saved, "--reference=" + at("library"), at("photos")});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_NE(save.out.find(at("photos/b.txt")), std::string::npos); // still printed as usual

    // Meanwhile one copy of a.jpg changes in place and one copy of c.bin goes.
    ::usleep(10000);
    EXPECT_TRUE(editInPlaceKeepingTime(at("photos/old/a.jpg")));
    ASSERT_EQ(::unlink(at("photos/deep/er/c.bin").c_str()), 0);

    const ProgramRun load = run({"--load=" + saved, "--json"});
    EXPECT_EQ(load.status, 0) << load.err;
    // The c.bin group keeps only one copy, so it is dropped; the a.jpg group loses old/a.jpg but
    // keeps two copies.
    EXPECT_NE(load.err.find("1 changed file, 1 missing file, and 1 group"), std::string::npos)
        << load.err;
    // The reference copy is marked as such in the JSON output.
    EXPECT_NE(load.out.find("{\"path\": \"" + at("library/a.jpg") + "\", \"reference\": true"),
              std::string::npos)
        << load.out;
    EXPECT_EQ(load.out.find("old/a.jpg"), std::string::npos);
    EXPECT_EQ(load.out.find("c.bin"), std::string::npos);
    EXPECT_NE(load.out.find("b copy.txt"), std::string::npos);

    // Acting on loaded results: the reference copy stays, the other photos copy goes.
    const ProgramRun act = run({"--load=" + saved, "--trash"});
    EXPECT_EQ(act.status, 0) << act.err;
    EXPECT_TRUE(exists(at("library/a.jpg")));
    EXPECT_FALSE(exists(at("photos/a.jpg")));
    EXPECT_TRUE(exists(at("photos/old/a.jpg"))); // it left its group when it changed
    // c.bin lost its group on loading, so it is not touched.
    EXPECT_TRUE(exists(at("photos/c.bin")));
}

TEST_F(CleanupCommandTest, BadUsageAndDamagedResultsActOnNothing) {
    const std::string good = tree.path("good.json");
    // A good saved file and one saved with --sizes serve the load cases below.
    ASSERT_EQ(run({"--save=" + good, at("photos")}).status, 0);
    const std::string text = readFile(good);
    const std::string sizes = tree.path("sizes.json");
    ASSERT_EQ(run({"--save=" + sizes, "--sizes", at("photos")}).status, 0);
    // Cutting off the last 40 characters damages the file; foreign.json is JSON of a different
    // shape.
    std::ofstream(tree.path("cut.json")) << text.substr(0, text.size() - 40);
    std::ofstream(tree.path("foreign.json")) << "[[\"" << at("photos/a.jpg") << "\"]]\n";

    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Every case must exit with status 2, print nothing on standard output and one line on
    // standard error, and act on nothing.
    const Case cases[] = {
        {{"--load=" + tree.path("cut.json"), "--trash"}, "is damaged: line"},
        {{"--load=" + tree.path("foreign.json"), "--trash"}, "is not a Twinfind results file"},
        {{"--load=" + tree.path("missing.json"), "--trash"}, "cannot read"},
        {{"--load=" + sizes, "--trash"}, "other criteria than identical contents"},
        {{"--sizes", "--trash", at("photos")}, "no criterion other than --contents"},
        {{"--names=exact", "--link=hard", at("photos")}, "no criterion other than --contents"},
        {{"--dry-run", at("photos")}, "--dry-run goes with an action"},
        {{"--trash", "--link=hard", at("photos")}, "one action at a time"},
        {{"--link=soft", at("photos")}, "--link takes hard or reflink"},
        {{"--keep=latest", "--trash", at("photos")}, "unknown keep rule 'latest'"},
        {{"--load=" + good, at("photos")}, "takes no folder"},
        {{"--trash", "--json", at("photos")}, "do not go with it"},
        // Protection asked for and missing: nothing is done, searched or loaded.
        {{"--trash", "--reference=" + at("librar"), at("photos")}, "the reference folder"},
        {{"--load=" + good, "--link=reflink", "--reference=" + at("gone")}, "the reference folder"},
        {{"--link=hard", "--reference=" + at("library"), at("photos")},
         "use --link=reflink or --trash"},
        {{"--keep=path=[", "--trash", at("photos")}, "without its"},
    };
    // A single listing taken before all cases: none of them may change the tree.
    const auto before = listing(tree.root());
    for (const Case& c : cases) {
        // The first argument names the case in failure output.
        SCOPED_TRACE(c.arguments.front());
        const ProgramRun result = run(c.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.out.empty()) << result.out;
        // One line, naming what is wrong.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    EXPECT_EQ(listing(tree.root()), before);
}

TEST_F(CleanupCommandTest, AKillMidRunLeavesARecordOfEveryActButTheLastAtMost) {
    // 300 pairs of a and b, with contents unique to each pair, so each pair is its own group.
    constexpr int kPairs = 300;
    for (int k = 0; k < kPairs; ++k) {
        const std::string contents = "pair " + std::to_string(k);
        tree.file("many/" + std::to_string(k) + "/a", contents);
        tree.file("many/" + std::to_string(k) + "/b", contents);
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to the pipe, so the record is read while it is written; standard error
    // is thrown away.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    // The child keeps only the write end, as its standard output. Once the parent has closed its
    // own copy after the spawn, reads end when the child is gone.
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = TWINFIND_PROGRAM, link = "--link=hard", keep = "--keep=path=*/a",
                folder = tree.path("many");
    char* argv[] = {program.data(), link.data(), keep.data(), folder.data(), nullptr};
    pid_t pid = 0;
    // Unlike run, this passes the test's whole environment.
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);

    // Killed once it has told of 40 links: whatever it had done by then must be on record.
    std::string record;
    int linked = 0;
    char buffer[4096];
    // Reads until the record names at least 40 links or the pipe ends. Counting restarts over the
    // whole record each time, so a line split across two reads is counted once it is complete.
    for (ssize_t got; linked < 40 && (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        record.append(buffer, static_cast<std::size_t>(got));
        linked = 0;
        for (std::size_t at = 0; (at = record.find("linked: ", at)) != std::string::npos; ++at)
            ++linked;
    }
    ::kill(pid, SIGKILL);
    // Output already in the pipe when the child was killed is still added to the record.
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        record.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Fails if the program ended before reporting 40 links.
    ASSERT_GE(linked, 40);

    int onDisk = 0, onRecord = 0;
    for (int k = 0; k < kPairs; ++k) {
        const std::string b = tree.path("many/" + std::to_string(k) + "/b");
        // A pair is linked on disk when b and a share one inode.
        const bool isLinked = inodeOf(b) == inodeOf(tree.path("many/" + std::to_string(k) + "/a"));
        const bool recorded = record.find("linked: " + b + "\n") != std::string::npos;
        onDisk += isLinked;
        onRecord += recorded;
        // A recorded link must be on disk, and every b still holds its own pair's bytes, linked or
        // not.
        EXPECT_TRUE(isLinked || !recorded) << b;
        EXPECT_EQ(readFile(b), "pair " + std::to_string(k));
    }
    EXPECT_GE(onRecord, 40);
    // At most one link may lack its line: the one in progress when the kill came.
    EXPECT_LE(onDisk - onRecord, 1) << "acts without a line in the record";
}

} // namespace
