#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pictures made by tests: a scene that looks like a photograph (soft shapes and shading, no two
// seeds alike), and its variants as a photo library gets them, written with libvips.
struct TWTestScene {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // rows top to bottom, three bytes a pixel
};

// The same seed gives the same scene.
TWTestScene makeScene(int width, int height, unsigned seed);

enum class TWPictureVariant {
    asIs,
    halfSize,
    quality60,
    cropped5, // 5 % cut away at each side
    brighter10,
    overlay,  // a small caption box in a corner
    turned90, // turned a quarter to the right
    turned180,
    mirrored,   // left to right
    exifTurned, // stored turned a quarter to the left, with the EXIF orientation 6 that turns
                // it back when shown
};

// Writes the scene, changed as `variant` says, to `path` in the format its extension names
// (jpg at quality 90 unless the variant says otherwise, png, gif, tif, webp, heic, avif, bmp:
// 24 bits, bottom up). False when it could not be written.
bool writePicture(const TWTestScene& scene, TWPictureVariant variant, const std::string& path);
