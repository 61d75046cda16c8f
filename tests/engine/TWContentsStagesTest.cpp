#include "engine/TWContentsStages.h"
#include "support/TWFastDigestCollision.h"
#include "support/TWFixtureTree.h"
#include "support/TWRecordedFiles.h"
#include "support/TWTestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr std::size_t kPiece = TWContentsReading::kPieceBytes;

std::string withByteChanged(std::string bytes, std::size_t position, char change = 0x5a) {
    bytes[position] = static_cast<char>(bytes[position] ^ change);
    return bytes;
}

// Overwrites bytes in place and puts the modification time back: only the change time tells.
void editKeepingModificationTime(const std::string& path, std::size_t offset,
                                 const std::string& bytes) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ::usleep(10'000);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The stages over fixture files, with their groups as sorted lists of names.
struct Stages {
    TWRecordedFiles recorded;
    TWContentsPassOptions options;
    TWContentsProgress progress;
    std::function<bool()> checkpoint = [] { return true; };

    using Names = std::vector<std::vector<std::string>>;

    Names namesOf(const TWCandidateGroups& groups) {
        Names names;
        for (const auto& group : groups) {
            std::vector<std::string> members;
            for (TWFileIndex file : group)
                members.emplace_back(recorded.table().fileName(file));
            std::sort(members.begin(), members.end());
            names.push_back(members);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Edges, then bytes, over one candidate group; what both confirm.
    Names run(const std::vector<TWFileIndex>& group) {
        TWReadScheduler scheduler(options, recorded.table());
        TWContentsStages stages(recorded.table(), scheduler, progress, checkpoint);
        auto edges = stages.groupByEdges({group}, {});
        TWCandidateGroups confirmed = edges.confirmed;
        for (auto& same : stages.groupByBytes(edges.candidates))
            confirmed.push_back(same);
        return namesOf(confirmed);
    }
};

// Sizes at every edge of the stages' reads: the edges' length, twice it, a piece, pieces. Each
// size has a copy, and near misses in its first, a middle and its last byte.
TEST(TWContentsStagesTest, ConfirmExactlyTheIdenticalFilesAtEverySize) {
    const std::size_t sizes[] = {0,    1,    4095,       4096,   4097,       8191,
                                 8192, 8193, kPiece - 1, kPiece, kPiece + 1, 3 * kPiece + 17};
    for (std::size_t size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        TWFixtureTree tree;
        Stages stages;
        const std::string bytes = randomBytes(size, static_cast<unsigned>(size) + 1);
        std::vector<TWFileIndex> group = {stages.recorded.add(tree.file("a", bytes)),
                                          stages.recorded.add(tree.file("b", bytes))};
        if (size > 0) {
            // Each changed differently, so that no two near misses are equal, even at one byte.
            group.push_back(stages.recorded.add(tree.file("first", withByteChanged(bytes, 0, 1))));
            group.push_back(
                stages.recorded.add(tree.file("middle", withByteChanged(bytes, size / 2, 2))));
            group.push_back(
                stages.recorded.add(tree.file("last", withByteChanged(bytes, size - 1, 4))));
        }
        EXPECT_EQ(stages.run(group), (Stages::Names{{"a", "b"}}));
    }
}

// A file of `size` bytes, zeros but for `data` at `offset`: left as holes where nothing was
// written, or written out in full.
std::string sparseFile(TWFixtureTree& tree, const std::string& name, std::uint64_t size,
                       std::uint64_t offset, const std::string& data, bool dense = false) {
    const std::string path = tree.file(name);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (dense) {
        const std::string zeros(size, '\0');
        file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    file.close();
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
    return path;
}

// Holes of sparse files are not read but count as the zeros they hold: a hole equals a hole
// and a written run of zeros, and never a run of other bytes.
TEST(TWContentsStagesTest, HolesAreZeros) {
    const std::uint64_t size = 4 * kPiece + 100;
    const std::string data = randomBytes(5000, 3);
    TWFixtureTree tree;
    Stages stages;
    std::vector<TWFileIndex> group = {
        stages.recorded.add(sparseFile(tree, "sparse1", size, kPiece + 10, data)),
        stages.recorded.add(sparseFile(tree, "sparse2", size, kPiece + 10, data)),
        stages.recorded.add(sparseFile(tree, "dense", size, kPiece + 10, data, true)),
        stages.recorded.add(sparseFile(tree, "elsewhere", size, 2 * kPiece + 10, data)),
        stages.recorded.add(sparseFile(tree, "moreData", size, kPiece + 10, data + "x")),
    };
    EXPECT_EQ(stages.run(group), (Stages::Names{{"dense", "sparse1", "sparse2"}}));

    // The digests the cache and the index keep hash a hole as its zeros, whether the file is
    // hashed alone or as the first of a set compared side by side.
    TWContentsReading reading(stages.recorded.table());
    std::atomic<std::uint64_t> bytesRead{0};
    const auto dense = reading.wholeDigest(group[2], nullptr, {}, bytesRead);
    ASSERT_TRUE(dense);
    EXPECT_EQ(reading.wholeDigest(group[0], nullptr, {}, bytesRead), dense);
    EXPECT_NE(reading.wholeDigest(group[3], nullptr, {}, bytesRead), dense);
    std::vector<TWStrongDigest> setDigests;
    const std::vector<TWFileIndex> sparseFirst = {group[0], group[1], group[2]};
    ASSERT_EQ(reading.splitByBytes(sparseFirst, {}, bytesRead, &setDigests).size(), 1u);
    EXPECT_EQ(setDigests, std::vector<TWStrongDigest>{*dense});

    // Wholly sparse files of one size are all the same, read or not.
    std::vector<TWFileIndex> empty;
    for (const char* name : {"hole1", "hole2", "hole3"})
        empty.push_back(stages.recorded.add(sparseFile(tree, name, size, 0, "")));
    EXPECT_EQ(stages.run(empty), (Stages::Names{{"hole1", "hole2", "hole3"}}));
}

// Files whose fast digests agree although their bytes differ are never confirmed together,
// small or large; the equal ones beside them are.
TEST(TWContentsStagesTest, EqualFastDigestsNeverConfirmDifferentBytes) {
    for (std::size_t size :
         {std::size_t{1024}, std::size_t{4096}, std::size_t{65536}, 2 * kPiece + 5}) {
        SCOPED_TRACE("size " + std::to_string(size));
        TWFixtureTree tree;
        Stages stages;
        auto [bytes, colliding] = fastDigestCollision(size, 9);
        ASSERT_NE(bytes, colliding);
        ASSERT_EQ(fastDigestOf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
                  fastDigestOf(
                      {reinterpret_cast<const std::uint8_t*>(colliding.data()), colliding.size()}));
        const TWFileIndex a = stages.recorded.add(tree.file("a", bytes));
        const TWFileIndex twin = stages.recorded.add(tree.file("collides", colliding));
        EXPECT_EQ(stages.run({a, twin}), Stages::Names());
        const TWFileIndex copy = stages.recorded.add(tree.file("copy", bytes));
        EXPECT_EQ(stages.run({a, twin, copy}), (Stages::Names{{"a", "copy"}}));
    }
}

// A set larger than the files held open at once, with files that part ways in the middle:
// every file is still compared byte for byte, and two buffers serve them all.
TEST(TWContentsStagesTest, ManyFilesOfOneSizeSplitIntoTheirSets) {
    TWFixtureTree tree;
    Stages stages;
    const std::size_t size = 2 * kPiece + 100;
    const std::string common = randomBytes(size, 4);
    const std::string otherHalf = withByteChanged(common, kPiece + 7);
    std::vector<TWFileIndex> group;
    const std::size_t count = TWContentsReading::kMaxOpenFiles + 36;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(1000 + i);
        group.push_back(stages.recorded.add(tree.file(name, i % 3 == 2 ? otherHalf : common)));
    }
    // One that differs from everyone else in its last byte.
    group.push_back(stages.recorded.add(tree.file("loner", withByteChanged(common, size - 1))));
    const Stages::Names sets = stages.run(group);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].size() + sets[1].size(), count);
    EXPECT_EQ(std::min(sets[0].size(), sets[1].size()), count / 3);
}

// A digest given up part way leaves nothing behind in the reader: the next small file's
// SHA-256, which vouches for it in the groups, the cache and the index, is of its own bytes.
TEST(TWContentsStagesTest, ADigestGivenUpPartWayLeavesNothingInTheNext) {
    TWFixtureTree tree;
    Stages stages;
    const TWFileIndex large = stages.recorded.add(tree.file("large", randomBytes(3 * kPiece, 9)));
    const TWFileIndex small = stages.recorded.add(tree.file("small", "tiny file"));
    std::atomic<std::uint64_t> bytesRead{0};
    TWContentsReading fresh(stages.recorded.table());
    const auto expected = fresh.wholeDigest(small, nullptr, {}, bytesRead);
    ASSERT_TRUE(expected);

    TWContentsReading reading(stages.recorded.table());
    int pieces = 0;
    EXPECT_FALSE(reading.wholeDigest(
        large, nullptr, [&] { return ++pieces < 2; }, bytesRead));
    const auto edges = reading.edgesDigest(small);
    ASSERT_TRUE(edges);
    EXPECT_EQ(*edges, TWEdgesDigest::ofWholeFile(*expected));
}

// A file changed after it was recorded, or while it is being read, is in no set: its version
// is checked when it is opened and again after its last byte.
TEST(TWContentsStagesTest, FilesChangedBeforeOrDuringTheirReadDropOut) {
    {
        SCOPED_TRACE("small file edited with its modification time put back");
        TWFixtureTree tree;
        Stages stages;
        const TWFileIndex a = stages.recorded.add(tree.file("a", "tiny file"));
        const TWFileIndex b = stages.recorded.add(tree.file("b", "tiny file"));
        editKeepingModificationTime(tree.path("b"), 0, "T");
        EXPECT_EQ(stages.run({a, b}), Stages::Names());
    }
    {
        SCOPED_TRACE("large file edited in place in the middle of the read");
        TWFixtureTree tree;
        Stages stages;
        const std::string bytes = randomBytes(3 * kPiece, 8);
        const TWFileIndex a = stages.recorded.add(tree.file("a", bytes));
        const TWFileIndex b = stages.recorded.add(tree.file("b", bytes));
        TWReadScheduler scheduler(stages.options, stages.recorded.table());
        TWContentsStages contents(stages.recorded.table(), scheduler, stages.progress,
                                  stages.checkpoint);
        auto edges = contents.groupByEdges({{a, b}}, {});
        ASSERT_EQ(edges.candidates.size(), 1u);
        // Between the second and the third piece, "b" is written to where both were already
        // read, with the same byte, and its modification time is put back: nothing the
        // comparison reads differs, yet b is no longer the file that was recorded.
        TWContentsReading reading(stages.recorded.table());
        int pieces = 0;
        std::atomic<std::uint64_t> bytesRead{0};
        auto identical = reading.splitByBytes(
            edges.candidates.front(),
            [&] {
                if (++pieces == 3)
                    editKeepingModificationTime(tree.path("b"), 10, bytes.substr(10, 1));
                return true;
            },
            bytesRead);
        EXPECT_EQ(pieces, 3);
        EXPECT_TRUE(identical.empty());
    }
    {
        SCOPED_TRACE("file removed between the stages, and one grown");
        TWFixtureTree tree;
        Stages stages;
        const std::string bytes = randomBytes(9000, 5);
        std::vector<TWFileIndex> group;
        for (const char* name : {"kept1", "kept2", "removed", "grown"})
            group.push_back(stages.recorded.add(tree.file(name, bytes)));
        TWReadScheduler scheduler(stages.options, stages.recorded.table());
        TWContentsStages contents(stages.recorded.table(), scheduler, stages.progress,
                                  stages.checkpoint);
        auto edges = contents.groupByEdges({group}, {});
        ASSERT_EQ(edges.candidates.size(), 1u);
        std::remove(tree.path("removed").c_str());
        std::ofstream(tree.path("grown"), std::ios::app) << "!";
        EXPECT_EQ(stages.namesOf(contents.groupByBytes(edges.candidates)),
                  (Stages::Names{{"kept1", "kept2"}}));
    }
}

// Digests known before the pass (read during the walk, kept by the cache) confirm a file only
// while it is still the version recorded: one edited since, its modification time put back,
// drops out, and with it a partner left alone.
TEST(TWContentsStagesTest, KnownDigestsConfirmOnlyFilesStillAsRecorded) {
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<std::string> edited;
        Stages::Names expected;
    };
    const Case cases[] = {
        {"small, one of three edited", 100, {"c"}, {{"a", "b"}}},
        {"small, two of three edited", 100, {"b", "c"}, {}},
        {"large, one of three edited", 3 * kPiece, {"c"}, {{"a", "b"}}},
        {"large, none edited", 3 * kPiece, {}, {{"a", "b", "c"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWFixtureTree tree;
        Stages stages;
        const std::string bytes = randomBytes(c.size, 3);
        std::vector<TWFileIndex> group;
        for (const char* name : {"a", "b", "c"})
            group.push_back(stages.recorded.add(tree.file(name, bytes)));
        const TWFileTable& table = stages.recorded.table();
        TWContentsReading reading(table);
        std::atomic<std::uint64_t> bytesRead{0};
        std::vector<std::pair<TWFileIndex, TWKnownDigests::Known>> digests;
        for (TWFileIndex file : group) {
            TWKnownDigests::Known known;
            TWEdgesDigest edges{};
            known.whole = reading.wholeDigest(file, &edges, {}, bytesRead);
            known.edges = edges;
            ASSERT_TRUE(known.whole);
            digests.emplace_back(file, known);
        }
        TWKnownDigests known(table, {});
        known.addReadDigests(std::move(digests));
        for (const std::string& name : c.edited)
            editKeepingModificationTime(tree.path(name), 0, "!");

        TWReadScheduler scheduler(stages.options, table);
        TWContentsStages contents(table, scheduler, stages.progress, stages.checkpoint, &known);
        auto edges = contents.groupByEdges({group}, {});
        TWCandidateGroups confirmed = edges.confirmed;
        for (auto& same : contents.groupByBytes(edges.candidates))
            confirmed.push_back(same);
        EXPECT_EQ(stages.namesOf(confirmed), c.expected);
    }
}

// Only regular files are ever opened for reading: a FIFO swapped in for a recorded file is
// passed over, without waiting for a writer.
TEST(TWContentsStagesTest, SomethingElseSwappedInIsNeverOpened) {
    TWFixtureTree tree;
    Stages stages;
    const TWFileIndex a = stages.recorded.add(tree.file("a", "same"));
    const TWFileIndex b = stages.recorded.add(tree.file("b", "same"));
    std::remove(tree.path("b").c_str());
    tree.fifo("b");
    TWContentsReading reading(stages.recorded.table());
    EXPECT_FALSE(reading.openRecordedFile(b).isValid());
    EXPECT_TRUE(reading.openRecordedFile(a).isValid());
    EXPECT_EQ(stages.run({a, b}), Stages::Names());
}

// Links are alike when they lead to the same file, whatever they read; links that lead
// nowhere are alike when they read alike.
TEST(TWContentsStagesTest, LinksByWhatTheyLeadToAndPackagesByWhatIsInside) {
    TWFixtureTree tree;
    Stages stages;
    tree.file("target-a", "one");
    tree.file("target-b", "two");
    tree.file("elsewhere/target-a", "one"); // the same bytes, another file
    std::vector<TWFileIndex> links;
    for (auto [link, target] : std::initializer_list<std::pair<const char*, std::string>>{
             {"l1", "target-a"},
             {"sub/l2", "target-a"}, // leads nowhere: there is no sub/target-a
             {"l3", "target-b"},
             {"sub/l4", "../target-a"},
             {"l5", tree.path("target-a")},
             {"sub/l6", "target-a"},
             {"l7", "l1"}, // through another link
             {"elsewhere/l8", "target-a"},
             {"l9", "missing"},
             {"loop1", "loop2"},
             {"loop2", "loop1"}})
        links.push_back(stages.recorded.add(tree.symlink(link, target)));
    TWReadScheduler scheduler(stages.options, stages.recorded.table());
    TWContentsStages contents(stages.recorded.table(), scheduler, stages.progress,
                              stages.checkpoint);
    EXPECT_EQ(stages.namesOf(contents.groupByLinkTarget({links})),
              (Stages::Names{{"l1", "l4", "l5", "l7"}, {"l2", "l6"}}));

    auto package = [&](const std::string& name,
                       const std::vector<std::pair<std::string, std::string>>& files) {
        tree.folder(name);
        for (const auto& [path, bytes] : files)
            tree.file(name + "/" + path, bytes);
        return stages.recorded.add(tree.path(name));
    };
    const std::string big = randomBytes(70000, 7);
    std::vector<TWFileIndex> packages = {
        package("A.app", {{"Contents/Info.plist", "plist"}, {"Contents/MacOS/run", big}}),
        package("B.app", {{"Contents/MacOS/run", big}, {"Contents/Info.plist", "plist"}}),
        package("C.app", {{"Contents/Info.plist", "plist"}, {"Contents/MacOS/go", big}}),
        package("D.app", {{"Contents/Info.plist", "plist"}, {"Contents/run", big}}),
        package("E.app", {{"Contents/Info.plist", big}, {"Contents/MacOS/run", "plist"}}),
        // The bytes of two files run together would read the same.
        package("F.app", {{"Contents/Info.plist", "pli"}, {"Contents/MacOS/run", "st" + big}}),
    };
    // A link inside counts by its text; a FIFO inside leaves the package out.
    tree.folder("G.app/Contents");
    tree.symlink("G.app/Contents/MacOS", "elsewhere");
    packages.push_back(stages.recorded.add(tree.path("G.app")));
    tree.folder("H.app/Contents");
    tree.symlink("H.app/Contents/MacOS", "elsewhere");
    packages.push_back(stages.recorded.add(tree.path("H.app")));
    tree.file("I.app/Contents/Info.plist", "plist");
    tree.file("J.app/Contents/Info.plist", "plist");
    tree.fifo("J.app/Contents/pipe");
    packages.push_back(stages.recorded.add(tree.path("I.app")));
    packages.push_back(stages.recorded.add(tree.path("J.app")));
    // Empty folders count by their names, and an extra one makes packages differ.
    for (const char* empty : {"K.app/Contents/Resources", "L.app/Contents/Resources",
                              "M.app/Contents/Assets", "N.app/Contents/Resources/Empty"}) {
        tree.folder(empty);
        const std::string name = std::string(empty).substr(0, 5);
        tree.file(name + "/Contents/Info.plist", "plist");
        packages.push_back(stages.recorded.add(tree.path(name)));
    }
    EXPECT_EQ(stages.namesOf(contents.groupByPackage({packages})),
              (Stages::Names{{"A.app", "B.app"}, {"G.app", "H.app"}, {"K.app", "L.app"}}));
}

TEST(TWContentsStagesTest, ResourceForksHaveDigestsOfTheirBytes) {
    TWFixtureTree tree;
    Stages stages;
    std::vector<TWFileIndex> files;
    for (const char* name : {"a", "b", "c", "none"})
        files.push_back(stages.recorded.add(tree.file(name, "data")));
    tree.appleDouble("a", "", "", 0, "fork one");
    tree.appleDouble("b", "", "", 0, "fork one");
    tree.appleDouble("c", "", "", 0, "fork two");
    TWReadScheduler scheduler(stages.options, stages.recorded.table());
    TWContentsStages contents(stages.recorded.table(), scheduler, stages.progress,
                              stages.checkpoint);
    auto digests = contents.resourceForkDigests({files});
    ASSERT_EQ(digests.size(), 4u);
    ASSERT_TRUE(digests[0].second && digests[1].second && digests[2].second && digests[3].second);
    EXPECT_EQ(*digests[0].second, *digests[1].second);
    EXPECT_NE(*digests[0].second, *digests[2].second);
    EXPECT_EQ(*digests[3].second, strongDigestOf({}));
}

} // namespace
