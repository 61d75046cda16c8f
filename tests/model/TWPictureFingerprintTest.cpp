/*
 * Checks TWPictureFingerprint's bits against pixel samples of kSide by kSide values built here.
 * bitsOfSample of a rearranged sample must equal oriented applied to the original bits, and an
 * affine brightness change must leave the bits alone. The distance functions are compared on
 * fingerprints whose words differ in known bits, and the stored form is read back. Every sample
 * comes from a fixed seed, so each run sees the same values.
 */
#include "model/TWPictureFingerprint.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

// The fingerprint's bits: every orientation of a sample follows from the sample's own bits,
// bit for bit; what the bits do not depend on (brightness and contrast) changes none; and a
// fingerprint kept in the digest cache reads back only in its own version.

namespace {

constexpr int kSide = 32;
using Sample = std::array<float, kSide * kSide>;

// Fills a sample with uniform values in [0, 255) from a Mersenne Twister seeded with `seed`, so
// one seed always gives the same sample.
Sample randomSample(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(0, 255);
    Sample sample;
    for (float& cell : sample)
        cell = value(random);
    return sample;
}

// The sample in `orientation` as TWPictureFingerprint::oriented names them: transposed (4)
// first, then mirrored left to right (1) and upside down (2).
Sample orientedSample(const Sample& sample, int orientation) {
    Sample out;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            int sx = x;
            int sy = y;
            if (orientation & 1)
                sx = kSide - 1 - sx;
            if (orientation & 2)
                sy = kSide - 1 - sy;
            if (orientation & 4)
                std::swap(sx, sy);
            // Output cell (x, y) reads the source at the mapped coordinates. For orientation 5
            // (mirror and transpose), x = 0, y = 3 gives sx = 31, sy = 3, swapped to sx = 3, sy =
            // 31, so it reads source index 31 * 32 + 3.
            out[static_cast<std::size_t>(y * kSide + x)] =
                sample[static_cast<std::size_t>(sy * kSide + sx)];
        }
    return out;
}

TEST(TWPictureFingerprintTest, theBitsOfEveryOrientationFollowFromThePicturesOwn) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        const Sample sample = randomSample(seed);
        const std::uint64_t bits = TWPictureFingerprint::bitsOfSample(sample);
        for (int orientation = 0; orientation < TWPictureFingerprint::kOrientations;
             ++orientation) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", orientation " << orientation);
            EXPECT_EQ(TWPictureFingerprint::bitsOfSample(orientedSample(sample, orientation)),
                      TWPictureFingerprint::oriented(bits, orientation));
        }
    }
}

TEST(TWPictureFingerprintTest, brightnessAndContrastChangeNoBit) {
    const Sample sample = randomSample(5);
    Sample changed;
    // Scaling by 0.8 and adding 30 keeps the order of every pair of values and maps [0, 255) into
    // [30, 234).
    for (std::size_t k = 0; k < sample.size(); ++k)
        changed[k] = 0.8f * sample[k] + 30;
    EXPECT_EQ(TWPictureFingerprint::bitsOfSample(changed),
              TWPictureFingerprint::bitsOfSample(sample));
}

TEST(TWPictureFingerprintTest, turnedCopiesAreNearOnlyInTheirOrientationAndAtHalfTheDistance) {
    const std::uint64_t whole = TWPictureFingerprint::bitsOfSample(randomSample(6));
    const TWPictureFingerprint picture{whole, whole ^ 0xff, 100, 100};
    // The first word of `turned` is orientation 5 of `whole` with its two lowest bits flipped, so
    // in that orientation it lies 2 bits from `picture`.
    TWPictureFingerprint turned{TWPictureFingerprint::oriented(whole, 5) ^ 0b11, 0, 100, 100};
    EXPECT_EQ(TWPictureFingerprint::turnedDistance(picture, turned), 2);
    EXPECT_EQ(TWPictureFingerprint::similarDistance(picture, turned, TWPictureSimilarity::normal),
              2);
    // The same two-bit difference passes the normal level but not the strict one.
    EXPECT_FALSE(
        TWPictureFingerprint::similarDistance(picture, turned, TWPictureSimilarity::strict));
    // Cut down at the edges: its whole near the other's centre.
    const TWPictureFingerprint cut{(whole ^ 0xff) ^ 0b111, 0, 90, 90};
    // The first word of `cut` is the second word of `picture` with three bits flipped; the
    // distance is 3 whichever fingerprint is given first.
    EXPECT_EQ(TWPictureFingerprint::sameWayDistance(picture, cut), 3);
    EXPECT_EQ(TWPictureFingerprint::sameWayDistance(cut, picture), 3);
}

TEST(TWPictureFingerprintTest, aKeptFingerprintReadsBackOnlyInItsVersion) {
    const TWPictureFingerprint fingerprint{0x0123456789abcdefull, 0xfedcba9876543210ull, 4032,
                                           3024};
    const auto stored = fingerprint.stored();
    EXPECT_EQ(TWPictureFingerprint::fromStored(stored), fingerprint);
    auto otherVersion = stored;
    // The first stored byte holds the version, so changing that byte alone must make fromStored
    // refuse the bytes, as must dropping the last byte.
    otherVersion[0] = TWPictureFingerprint::kVersion - 1;
    EXPECT_FALSE(TWPictureFingerprint::fromStored(otherVersion));
    EXPECT_FALSE(TWPictureFingerprint::fromStored(std::span(stored).first(stored.size() - 1)));
    // A default-constructed fingerprint is undecodable and must keep that state through stored and
    // fromStored.
    const TWPictureFingerprint undecodable;
    EXPECT_TRUE(TWPictureFingerprint::fromStored(undecodable.stored())->isUndecodable());
}

TEST(TWPictureFingerprintTest, theLevelsGrowLooser) {
    // maximumDistance must rise from strict through normal to loose, so each level allows a larger
    // distance than the one before it.
    EXPECT_LT(TWPictureFingerprint::maximumDistance(TWPictureSimilarity::strict),
              TWPictureFingerprint::maximumDistance(TWPictureSimilarity::normal));
    EXPECT_LT(TWPictureFingerprint::maximumDistance(TWPictureSimilarity::normal),
              TWPictureFingerprint::maximumDistance(TWPictureSimilarity::loose));
    EXPECT_EQ(TWPictureFingerprint::similarityPercent(0), 100);
    EXPECT_EQ(TWPictureFingerprint::similarityPercent(4), 94);
}

} // namespace
