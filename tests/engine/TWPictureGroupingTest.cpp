#include "engine/TWPictureGrouping.h"

#include <gtest/gtest.h>

#include <random>

// Grouping similar pictures: the index finds exactly the pairs that comparing every pair
// finds, and the groups never chain: every member is similar to its group's first picture,
// the one with the most pixels.

namespace {

struct Pictures {
    std::vector<std::uint64_t> whole, centre, pixels;
    void add(std::uint64_t w, std::uint64_t c, std::uint64_t p) {
        whole.push_back(w);
        centre.push_back(c);
        pixels.push_back(p);
    }
    TWPictureList list() const { return {whole, centre, pixels}; }
};

std::uint64_t flipped(std::uint64_t bits, int count, std::mt19937_64& random) {
    for (int k = 0; k < count;) {
        const std::uint64_t bit = std::uint64_t{1} << (random() % 64);
        if (bits & bit || random() % 2) {
            bits ^= bit;
            ++k;
        }
    }
    return bits;
}

TEST(TWPictureGroupingTest, theIndexFindsWhatComparingEveryPairFinds) {
    for (TWPictureSimilarity level :
         {TWPictureSimilarity::strict, TWPictureSimilarity::normal, TWPictureSimilarity::loose}) {
        SCOPED_TRACE(static_cast<int>(level));
        const int most = TWPictureFingerprint::maximumDistance(level);
        std::mt19937_64 random(42);
        Pictures pictures;
        // Unrelated pictures, and copies of some at every distance around the level's limit:
        // the same way up, cut down at the edges, and turned or mirrored.
        for (int k = 0; k < 3000; ++k) {
            const std::uint64_t whole = random();
            const std::uint64_t centre = random();
            pictures.add(whole, centre, random() % 1000);
            if (k % 3 == 0)
                pictures.add(flipped(whole, static_cast<int>(random() % (most + 3)), random),
                             random(), 1);
            else if (k % 3 == 1)
                pictures.add(flipped(centre, static_cast<int>(random() % (most + 3)), random),
                             random(), 1);
            else
                pictures.add(flipped(TWPictureFingerprint::oriented(
                                         whole, 1 + static_cast<int>(random() % 7)),
                                     static_cast<int>(random() % (most / 2 + 3)), random),
                             random(), 1);
        }
        std::vector<TWNearPicturePair> expected;
        for (std::uint32_t a = 0; a < pictures.whole.size(); ++a)
            for (std::uint32_t b = a + 1; b < pictures.whole.size(); ++b)
                if (auto distance = TWPictureFingerprint::similarDistance(
                        {pictures.whole[a], pictures.centre[a], 0, 0},
                        {pictures.whole[b], pictures.centre[b], 0, 0}, level))
                    expected.push_back({a, b, static_cast<std::uint8_t>(*distance)});
        EXPECT_GT(expected.size(), 1000u);
        EXPECT_EQ(findNearPicturePairs(pictures.list(), level), expected);
    }
}

TEST(TWPictureGroupingTest, groupsDoNotChain) {
    // A near B near C, A far from C: B goes with A (most pixels), C stays alone; D, near C
    // only, makes a group with it.
    const std::uint64_t a = 0;
    const std::uint64_t b = 0b1111;     // 4 from A
    const std::uint64_t c = 0b11111111; // 4 from B, 8 from A
    const std::uint64_t d = 0b11111111 | (std::uint64_t{0b11} << 40);
    Pictures pictures;
    pictures.add(c, ~c, 300);
    pictures.add(b, ~b, 200);
    pictures.add(a, ~a, 400);
    pictures.add(d, ~d, 100);
    const auto groups = groupSimilarPictures(pictures.list(), TWPictureSimilarity::normal);
    const std::vector<TWSimilarPictureGroup> expected = {{{2, 0}, {1, 4}}, {{0, 0}, {3, 2}}};
    EXPECT_EQ(groups, expected);
}

TEST(TWPictureGroupingTest, theFirstPictureHasTheMostPixelsAndMembersFollowClosestFirst) {
    Pictures pictures;
    pictures.add(0b1, ~std::uint64_t{0}, 100);                      // 1 from the largest
    pictures.add(0b111, ~std::uint64_t{0}, 50);                     // 3
    pictures.add(0, ~std::uint64_t{0}, 200);                        // the largest
    pictures.add(0b11, ~std::uint64_t{0}, 200);                     // as large, later: 2
    pictures.add(0x9e3779b97f4a7c15ull, 0x6a09e667f3bcc909ull, 10); // unlike every other
    const auto groups = groupSimilarPictures(pictures.list(), TWPictureSimilarity::normal);
    const std::vector<TWSimilarPictureGroup> expected = {{{2, 0}, {0, 1}, {3, 2}, {1, 3}}};
    EXPECT_EQ(groups, expected);
}

} // namespace
