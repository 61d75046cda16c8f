// Arbitrary bytes as a picture file: whatever the loaders make of them, decoding ends with a
// sample of the promised shape or an error text, never a crash, a hang or a read out of
// bounds. The seeds are small pictures of each format (JPEG with EXIF orientation, PNG, GIF,
// TIFF, WebP, HEIC, bitmaps of 8 and 24 bits).

#include "model/TWPictureFingerprint.h"
#include "platform/TWPictureDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TWPictureDecoding decoding =
        decodePictureSample(std::span<const std::uint8_t>(data, size));
    if (decoding.sample) {
        if (decoding.sample->width == 0 || decoding.sample->height == 0)
            std::abort();
        // The fingerprint of whatever came out.
        (void)TWPictureFingerprint::ofSample(*decoding.sample);
    } else if (decoding.error.empty()) {
        std::abort();
    }
    return 0;
}
