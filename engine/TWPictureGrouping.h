#pragma once

#include "model/TWPictureFingerprint.h"

#include <cstdint>
#include <span>
#include <vector>

// Two similar pictures (TWPictureFingerprint::similarDistance): `first` < `second`, positions
// in the caller's list, and how far apart they are.
struct TWNearPicturePair {
    std::uint32_t first;
    std::uint32_t second;
    std::uint8_t distance;
    bool operator==(const TWNearPicturePair&) const = default;
};

// One member of a group of similar pictures: its position in the caller's list and how far
// it is from the group's first picture (0 for the first).
struct TWSimilarPicture {
    std::uint32_t picture;
    std::uint8_t distance;
    bool operator==(const TWSimilarPicture&) const = default;
};
using TWSimilarPictureGroup = std::vector<TWSimilarPicture>;

// The fingerprints of the pictures to group, side by side: position k of each is picture k.
struct TWPictureList {
    std::span<const std::uint64_t> whole;
    std::span<const std::uint64_t> centre;
    std::span<const std::uint64_t> pixels;
    std::size_t size() const { return whole.size(); }
};

// Every pair of similar pictures at `level`, sorted, each once.
//
// Not pair by pair: the 64 bits are split into d + 1 blocks for a distance of at most d, and
// by pigeonhole two values that differ in at most d bits agree exactly on at least one block.
// For each block the wholes are sorted by (up to 16 bits of) it, and the values to meet them
// (the wholes themselves, the centres, and the seven other orientations of the wholes) are
// sorted the same way; only those that share a block value are compared whole (multi-index
// hashing). A short list is compared pair by pair instead. Besides its input, a million
// pictures take about 24 bytes each while this runs.
std::vector<TWNearPicturePair> findNearPicturePairs(const TWPictureList& pictures,
                                                    TWPictureSimilarity level);

// Groups of similar pictures, none of which chains: each group's first picture is the one with
// the most pixels (of equals, the one similar to the most others, then the earliest in the
// list), and every other member is similar to that first picture, so A near B near C never
// joins A and a distant C. Pictures are taken in that order; each that is in no group yet
// opens a group with all its similar pictures that are in none yet. Members follow their first
// picture closest first (then most pixels, then list order). Pictures similar to no other are
// in no group.
std::vector<TWSimilarPictureGroup> groupSimilarPictures(const TWPictureList& pictures,
                                                        TWPictureSimilarity level);
