/*
 * Computes a picture's perceptual fingerprint from its 64 x 64 grey sample, compares fingerprints
 * in eight orientations, and converts them to and from a 25-byte stored form. ofSample reduces the
 * sample to two 32 x 32 grids, one of the whole and one of its middle, and bitsOfSample turns each
 * into 64 sign bits of a low-frequency cosine transform. The distance functions count differing
 * bits, with oriented rewriting bits for turns and mirrors through a transpose and two precomputed
 * odd-frequency masks.
 */
#include "model/TWPictureFingerprint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Eight frequencies in each direction give 8 x 8 = 64 bits, exactly one uint64.
constexpr int kSide = 32;
constexpr int kFrequencies = 8;

// Bits of the frequencies that a mirror negates: odd across (u) or odd down (v).
constexpr std::uint64_t oddAcross() {
    std::uint64_t mask = 0;
    for (int v = 0; v < kFrequencies; ++v)
        for (int u = 1; u < kFrequencies; u += 2)
            mask |= std::uint64_t{1} << (v * kFrequencies + u);
    return mask;
}
constexpr std::uint64_t oddDown() {
    std::uint64_t mask = 0;
    for (int v = 1; v < kFrequencies; v += 2)
        for (int u = 0; u < kFrequencies; ++u)
            mask |= std::uint64_t{1} << (v * kFrequencies + u);
    return mask;
}
constexpr std::uint64_t kOddAcross = oddAcross();
constexpr std::uint64_t kOddDown = oddDown();

// Bit 8 * v + u to bit 8 * u + v: the 8 x 8 bit matrix transposed (three swaps of blocks).
std::uint64_t transposed(std::uint64_t x) {
    // Bit 1 (u = 1, v = 0) ends at bit 8; diagonal bits such as 0, 9 and 63 stay where they are.
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

struct CosineTable {
    // cos(pi * (2x + 1) * u / 64) for the lowest frequencies u.
    float value[kFrequencies][kSide];
    // Built once, as a function-local static in bitsOfSample, and left unnormalised: only signs
    // are kept, and a positive scale does not change them.
    CosineTable() {
        for (int u = 0; u < kFrequencies; ++u)
            for (int x = 0; x < kSide; ++x)
                value[u][x] = static_cast<float>(
                    std::cos(std::numbers::pi * (2 * x + 1) * u / (2.0 * kSide)));
    }
};

} // namespace

TWPictureFingerprint TWPictureFingerprint::ofSample(const TWPictureSample& sample) {
    constexpr int kLarge = TWPictureSample::kSide;
    static_assert(kLarge == 2 * kSide);
    std::array<float, kSide * kSide> whole;
    std::array<float, kSide * kSide> centre;
    // Coordinates are in cells of the 64 x 64 sample; subtracting 0.5 puts cell centres on whole
    // numbers, and capping x0 at 62 keeps x0 + 1 inside, so x = 63 gives fx = 1, exactly the last
    // cell.
    auto at = [&](float x, float y) {
        // Bilinear, between the centres of the large sample's cells.
        x = std::clamp(x - 0.5f, 0.0f, static_cast<float>(kLarge - 1));
        y = std::clamp(y - 0.5f, 0.0f, static_cast<float>(kLarge - 1));
        const int x0 = std::min(static_cast<int>(x), kLarge - 2);
        const int y0 = std::min(static_cast<int>(y), kLarge - 2);
        const float fx = x - static_cast<float>(x0);
        const float fy = y - static_cast<float>(y0);
        auto cell = [&](int cx, int cy) {
            return sample.grey[static_cast<std::size_t>(cy * kLarge + cx)];
        };
        return (cell(x0, y0) * (1 - fx) + cell(x0 + 1, y0) * fx) * (1 - fy) +
               (cell(x0, y0 + 1) * (1 - fx) + cell(x0 + 1, y0 + 1) * fx) * fy;
    };
    // The middle 90 %: what is left when 5 % are cut away at each side.
    constexpr float kCentre = 0.9f;
    // kFrom = 64 * 0.1 / 2 = 3.2 cells of margin and kStep = 64 * 0.9 / 32 = 1.8 cells per output
    // cell, so the centre grid spans 3.2 to 60.8.
    constexpr float kFrom = kLarge * (1 - kCentre) / 2;
    constexpr float kStep = kLarge * kCentre / kSide;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const auto cell = static_cast<std::size_t>(y * kSide + x);
            // Output x = 0 samples at 0.5 and 1.5, which after the half-cell shift are exactly
            // cells 0 and 1: a plain 2 x 2 average.
            whole[cell] =
                (at(2.0f * x + 0.5f, 2.0f * y + 0.5f) + at(2.0f * x + 1.5f, 2.0f * y + 0.5f) +
                 at(2.0f * x + 0.5f, 2.0f * y + 1.5f) + at(2.0f * x + 1.5f, 2.0f * y + 1.5f)) /
                4;
            float sum = 0;
            for (float dy : {0.25f, 0.75f})
                for (float dx : {0.25f, 0.75f})
                    sum += at(kFrom + (static_cast<float>(x) + dx) * kStep,
                              kFrom + (static_cast<float>(y) + dy) * kStep);
            centre[cell] = sum / 4;
        }
    TWPictureFingerprint fingerprint;
    fingerprint.whole = bitsOfSample(whole);
    fingerprint.centre = bitsOfSample(centre);
    fingerprint.width = sample.width;
    fingerprint.height = sample.height;
    return fingerprint;
}

std::uint64_t TWPictureFingerprint::bitsOfSample(std::span<const float, 32 * 32> grey) {
    static const CosineTable cosine;
    // Across each row first, then down each of the eight columns of frequencies.
    float across[kSide][kFrequencies];
    for (int y = 0; y < kSide; ++y)
        for (int u = 0; u < kFrequencies; ++u) {
            float sum = 0;
            for (int x = 0; x < kSide; ++x)
                sum += grey[static_cast<std::size_t>(y * kSide + x)] * cosine.value[u][x];
            across[y][u] = sum;
        }
    float frequency[kFrequencies][kFrequencies]; // [v][u]
    for (int v = 0; v < kFrequencies; ++v)
        for (int u = 0; u < kFrequencies; ++u) {
            float sum = 0;
            for (int y = 0; y < kSide; ++y)
                sum += across[y][u] * cosine.value[v][y];
            frequency[v][u] = sum;
        }
    std::uint64_t bits = 0;
    for (int v = 0; v < kFrequencies; ++v)
        for (int u = 0; u < kFrequencies; ++u)
            if (frequency[v][u] > 0)
                bits |= std::uint64_t{1} << (v * kFrequencies + u);
    // The mean brightness says nothing about the picture's shapes; in its place a sign that
    // every orientation shares.
    bits &= ~std::uint64_t{1};
    // (2, 0) and (0, 2) are even both ways, so neither mirror mask touches them, and a transpose
    // only swaps them; their sum therefore keeps its sign in all eight orientations.
    if (frequency[0][2] + frequency[2][0] > 0)
        bits |= 1;
    return bits;
}

std::uint64_t TWPictureFingerprint::oriented(std::uint64_t bits, int orientation) {
    // Transposing turns kOddAcross into kOddDown, so applying a mask before the transpose rather
    // than after would give the other quarter turn (5 and 6 swapped).
    if (orientation & 4)
        bits = transposed(bits);
    if (orientation & 1)
        bits ^= kOddAcross;
    if (orientation & 2)
        bits ^= kOddDown;
    return bits;
}

int TWPictureFingerprint::sameWayDistance(const TWPictureFingerprint& a,
                                          const TWPictureFingerprint& b) {
    // The centre is compared against the other's whole both ways round, so a copy cropped by about
    // 5 % at each side matches whichever argument it is; centre against centre is not tried.
    return std::min({std::popcount(a.whole ^ b.whole), std::popcount(a.centre ^ b.whole),
                     std::popcount(a.whole ^ b.centre)});
}

int TWPictureFingerprint::turnedDistance(const TWPictureFingerprint& a,
                                         const TWPictureFingerprint& b) {
    // 64 is the most bits that can differ; orientation 0 is skipped because sameWayDistance
    // already covers it.
    int fewest = 64;
    for (int orientation = 1; orientation < kOrientations; ++orientation)
        fewest = std::min(fewest, std::popcount(oriented(a.whole, orientation) ^ b.whole));
    return fewest;
}

int TWPictureFingerprint::maximumDistance(TWPictureSimilarity level) {
    switch (level) {
    case TWPictureSimilarity::strict:
        return 2;
    case TWPictureSimilarity::normal:
        return 4;
    case TWPictureSimilarity::loose:
        return 8;
    }
    return 4;
}

std::optional<int> TWPictureFingerprint::similarDistance(const TWPictureFingerprint& a,
                                                         const TWPictureFingerprint& b,
                                                         TWPictureSimilarity level) {
    // Same-way is tried first; e.g. at normal, a same-way 6 fails the limit 4, then a turned 2
    // passes maximumTurnedDistance 2 and 2 is returned.
    if (const int same = sameWayDistance(a, b); same <= maximumDistance(level))
        return same;
    if (const int turned = turnedDistance(a, b); turned <= maximumTurnedDistance(level))
        return turned;
    return std::nullopt;
}

int TWPictureFingerprint::similarityPercent(int distance) {
    // E.g. distance 4 gives 100 * 60 / 64 = 93.75, rounded to 94; out-of-range distances are
    // clamped to 0..64 first.
    return static_cast<int>(std::lround(100.0 * (64 - std::clamp(distance, 0, 64)) / 64.0));
}

namespace {

void putLittleEndian(std::uint8_t* into, std::uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k)
        into[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

std::uint64_t takeLittleEndian(const std::uint8_t* from, int bytes) {
    std::uint64_t value = 0;
    for (int k = 0; k < bytes; ++k)
        value |= std::uint64_t{from[k]} << (8 * k);
    return value;
}

} // namespace

std::array<std::uint8_t, TWPictureFingerprint::kStoredBytes> TWPictureFingerprint::stored() const {
    std::array<std::uint8_t, kStoredBytes> bytes{};
    // Version byte, then whole at 1 to 8, centre at 9 to 16, width at 17 to 20, height at 21 to
    // 24, each least significant byte first: 1 + 8 + 8 + 4 + 4 = 25 bytes.
    bytes[0] = kVersion;
    putLittleEndian(&bytes[1], whole, 8);
    putLittleEndian(&bytes[9], centre, 8);
    putLittleEndian(&bytes[17], width, 4);
    putLittleEndian(&bytes[21], height, 4);
    return bytes;
}

std::optional<TWPictureFingerprint>
TWPictureFingerprint::fromStored(std::span<const std::uint8_t> bytes) {
    // The size check also keeps the fixed-offset reads below inside the span.
    if (bytes.size() != kStoredBytes || bytes[0] != kVersion)
        return std::nullopt;
    TWPictureFingerprint fingerprint;
    fingerprint.whole = takeLittleEndian(&bytes[1], 8);
    fingerprint.centre = takeLittleEndian(&bytes[9], 8);
    fingerprint.width = static_cast<std::uint32_t>(takeLittleEndian(&bytes[17], 4));
    fingerprint.height = static_cast<std::uint32_t>(takeLittleEndian(&bytes[21], 4));
    return fingerprint;
}
