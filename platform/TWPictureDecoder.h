#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A picture made small for its fingerprint: its size as shown (after its EXIF orientation) and
// a kSide x kSide grey image of it, squeezed to a square, rows top to bottom, in the picture's
// own scale (only differences between samples count).
struct TWPictureSample {
    static constexpr int kSide = 64;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::array<float, kSide * kSide> grey{};
};

// What decoding gave: a sample, or a short English reason why there is none.
struct TWPictureDecoding {
    std::optional<TWPictureSample> sample;
    std::string error;
};

// Decodes pictures for their fingerprints, reading only what the small sample needs: a JPEG
// is decoded at up to 1/8 scale in its DCT, a HEIF or AVIF from its own thumbnail when it has
// one large enough, a WebP scaled while it is decoded (libvips's shrink-on-load). JPEG, PNG,
// GIF, TIFF, WebP, HEIC/HEIF and AVIF go to libvips's own loaders, BMP to a small reader here;
// the loaders libvips calls untrusted (ImageMagick, PDF, SVG and the like) are never used, so
// a file is decoded only by one of these whatever its name says.
//
// A file that cannot be decoded, truncated files included, is an error value, never an
// exception. Any thread; every call is independent (libvips keeps no cache of our files).
TWPictureDecoding decodePictureSample(int fd);
TWPictureDecoding decodePictureSample(std::span<const std::uint8_t> bytes);

// Whether a file name's extension (as on disk, any case) is one of the formats above.
bool isPictureExtension(std::string_view extension);
