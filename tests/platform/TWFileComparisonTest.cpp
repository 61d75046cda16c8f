/*
 * Tests compareFileBytes, which compares the bytes of two files against versions captured
 * beforehand and reports same, different, changed or cancelled. versionOf takes a path's version
 * from a TWStatSnapshot, and compare wraps both paths as locations before calling it. The first
 * test covers equal large files, a last-byte difference, two empty files, files of different
 * lengths, a fifo, a missing path, and a file edited in place with its modification time restored.
 * The second test shows that a progress callback returning false ends a comparison of equal files
 * as cancelled.
 */
#include "platform/TWFileComparison.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// A path that cannot be stat'ed fails the current test, and a default-constructed version is
// returned so that the caller still gets a value.
TWFileVersion versionOf(const std::string& path) {
    auto stat = TWStatSnapshot::of(TWItemLocation::forPath(path));
    EXPECT_TRUE(stat.has_value());
    return stat ? stat->version() : TWFileVersion{};
}

TWFileComparison compare(const std::string& a, const TWFileVersion& va, const std::string& b,
                         const TWFileVersion& vb) {
    return compareFileBytes(TWItemLocation::forPath(a), va, TWItemLocation::forPath(b), vb);
}

TEST(TWFileComparisonTest, TellsSameDifferentAndChanged) {
    TWFixtureTree tree;
    // 3 MiB plus 17 bytes is not a round size, and c differs from it only in its final byte, so
    // 'different' can only come from reading right to the end.
    const std::string big(3 * 1024 * 1024 + 17, 'a');
    std::string bigLastDiffers = big;
    bigLastDiffers.back() = 'b';
    const std::string a = tree.file("a", big);
    const std::string b = tree.file("b", big);
    const std::string c = tree.file("c", bigLastDiffers);
    const std::string empty1 = tree.file("e1");
    const std::string empty2 = tree.file("e2");
    const std::string small = tree.file("small", "abc");
    const std::string fifo = tree.fifo("fifo");

    EXPECT_EQ(compare(a, versionOf(a), b, versionOf(b)), TWFileComparison::same);
    EXPECT_EQ(compare(a, versionOf(a), c, versionOf(c)), TWFileComparison::different);
    EXPECT_EQ(compare(empty1, versionOf(empty1), empty2, versionOf(empty2)),
              TWFileComparison::same);
    EXPECT_EQ(compare(a, versionOf(a), small, versionOf(small)), TWFileComparison::different);
    // The fifo's version comes from the fifo itself, yet the result is changed, not same or
    // different.
    EXPECT_EQ(compare(a, versionOf(a), fifo, versionOf(fifo)), TWFileComparison::changed);
    // The missing path is given a's version, and the result is changed.
    EXPECT_EQ(compare(a, versionOf(a), tree.path("missing"), versionOf(a)),
              TWFileComparison::changed);

    // Edited in place with its modification time put back: the change time tells.
    const TWFileVersion before = versionOf(b);
    ::usleep(20000);
    EXPECT_TRUE(editInPlaceKeepingTime(b, 5, 'z'));
    EXPECT_EQ(versionOf(b).modified, before.modified);
    // The stale version before is passed, so the result is changed even though the modification
    // time matches.
    EXPECT_EQ(compare(a, versionOf(a), b, before), TWFileComparison::changed);
}

TEST(TWFileComparisonTest, CancelStopsBetweenPieces) {
    TWFixtureTree tree;
    const std::string data(4 * 1024 * 1024, 'q');
    const std::string a = tree.file("a", data);
    const std::string b = tree.file("b", data);
    // First call: asked becomes 1 and the callback returns true. Second call: asked becomes 2 and
    // it returns true only if done is 0. Once any bytes have been compared, the comparison is told
    // to stop.
    int asked = 0;
    auto result = compareFileBytes(TWItemLocation::forPath(a), versionOf(a),
                                   TWItemLocation::forPath(b), versionOf(b),
                                   [&](std::uint64_t done) { return ++asked < 2 || done == 0; });
    EXPECT_EQ(result, TWFileComparison::cancelled);
}

} // namespace
