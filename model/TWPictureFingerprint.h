#pragma once

#include "platform/TWPictureDecoder.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// How alike two pictures must be to count as similar (TWPictureFingerprint::maximumDistance).
enum class TWPictureSimilarity { strict, normal, loose };

// A picture's perceptual fingerprint and its size as shown.
//
// Each 64 bits are the signs of the lowest frequencies of a 32 x 32 grey sample (a
// two-dimensional DCT; bit 8 * v + u is the sign of frequency u across and v down, and bit 0,
// where the mean brightness would be, the sign of frequencies (2, 0) and (0, 2) together):
// `whole` of the whole picture, `centre` of its middle 90 % in each direction, which is what
// is left of the picture when 5 % are cut away at each side. Signs do not change when the
// picture is made smaller or larger, saved at another quality or in another format, or made a
// little brighter, darker or more contrasted, and a small overlay moves only a few of them.
// Turning the sample a quarter or mirroring it moves the frequencies in a known way (a mirror
// negates the odd ones across, or down; a turn swaps across and down), so the bits of all
// eight orientations of a picture follow from its own, and one fingerprint a picture is
// enough to match turned and mirrored copies.
struct TWPictureFingerprint {
    // Raised whenever the bits come out differently, so that fingerprints kept by an older
    // version are not compared with new ones.
    static constexpr std::uint8_t kVersion = 2;
    static constexpr int kOrientations = 8;

    std::uint64_t whole = 0;
    std::uint64_t centre = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const TWPictureFingerprint&) const = default;
    std::uint64_t pixels() const { return std::uint64_t{width} * height; }

    static TWPictureFingerprint ofSample(const TWPictureSample& sample);
    // The fingerprint bits of a 32 x 32 grey sample (rows top to bottom).
    static std::uint64_t bitsOfSample(std::span<const float, 32 * 32> grey);
    // The bits of the same sample turned or mirrored: orientation 0 is the sample itself; 4
    // (mirrored on its main diagonal) is applied first, then 1 (mirrored left to right) and 2
    // (upside down). 3 is a half turn, 5 and 6 the quarter turns.
    static std::uint64_t oriented(std::uint64_t bits, int orientation);

    // How far apart two pictures are the same way up: the fewest differing bits of their
    // wholes, or of one's centre and the other's whole (one cut down at the edges).
    static int sameWayDistance(const TWPictureFingerprint& a, const TWPictureFingerprint& b);
    // How far apart they are when one is turned or mirrored: the fewest differing bits of the
    // wholes over the seven other orientations of the first.
    static int turnedDistance(const TWPictureFingerprint& a, const TWPictureFingerprint& b);
    // The most differing bits a level allows the same way up, and turned or mirrored (half as
    // many: only the whole picture is turned).
    static int maximumDistance(TWPictureSimilarity level);
    static int maximumTurnedDistance(TWPictureSimilarity level) {
        return maximumDistance(level) / 2;
    }
    // How far apart two pictures are at `level`: the same-way distance when the level allows
    // it, else the turned one when that is allowed; nothing when they are not similar.
    static std::optional<int> similarDistance(const TWPictureFingerprint& a,
                                              const TWPictureFingerprint& b,
                                              TWPictureSimilarity level);
    // How alike two pictures at `distance` are, in per cent (100: every bit agrees).
    static int similarityPercent(int distance);

    // The fingerprint as the digest cache keeps it, with kVersion in front; a picture that
    // could not be decoded is kept as that (width and height 0), so that it is not tried
    // again while it is unchanged.
    static constexpr std::size_t kStoredBytes = 25;
    std::array<std::uint8_t, kStoredBytes> stored() const;
    // Nothing when the bytes are not a stored fingerprint of this version.
    static std::optional<TWPictureFingerprint> fromStored(std::span<const std::uint8_t> bytes);
    bool isUndecodable() const { return width == 0 || height == 0; }
};
