#pragma once

#include "model/TWContentsDigest.h"

#include <algorithm>
#include <array>
#include <cstdint>

// How many bytes of each end of a file the first stage of the contents pass reads.
inline constexpr std::uint64_t kEdgeBytes = 4096;

// The first and last kEdgeBytes of a file, as the first stage of the contents pass compares
// them, in one of two forms, and it says which:
// - a file of at most kEdgeBytes, which one read takes whole, has the strong digest (SHA-256)
//   of all its bytes; equal digests confirm equal files;
// - a larger file has a fast digest (XXH3-128) of its first and last kEdgeBytes; equal digests
//   only keep files candidates for the last stage.
// Files of different sizes never meet, so the two forms are never compared with each other
// (they compare unequal).
class TWEdgesDigest {
public:
    TWEdgesDigest() = default; // a fast digest of zeros: a place to put one
    static TWEdgesDigest ofWholeFile(const TWStrongDigest& whole) {
        TWEdgesDigest digest;
        digest.bytes_ = whole.bytes;
        digest.whole_ = true;
        return digest;
    }
    static TWEdgesDigest ofEdges(const TWFastDigest& edges) {
        TWEdgesDigest digest;
        const auto packed = edges.packed();
        std::copy(packed.begin(), packed.end(), digest.bytes_.begin());
        return digest;
    }

    // Whether this is the strong digest of every byte of the file: equal ones confirm.
    bool isWholeFile() const { return whole_; }
    // The strong digest, when isWholeFile(); the fast digest of the edges otherwise.
    TWStrongDigest wholeFile() const { return {bytes_}; }
    TWFastDigest edges() const { return TWFastDigest::fromPacked(bytes_.data()); }

    bool operator==(const TWEdgesDigest&) const = default;
    auto operator<=>(const TWEdgesDigest&) const = default;

private:
    std::array<std::uint8_t, 32> bytes_{}; // 1 byte aligned: 33 bytes in all
    bool whole_ = false;
};
