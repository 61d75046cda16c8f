/*
 * Makes photo-like test scenes from seeded random shapes and writes them through libvips, changed
 * by one of several variants, in the format the file's extension names. Each step that makes an
 * image returns a new owned image or null, so a failure anywhere leaves a null that writePicture
 * reports as false. Bitmaps are written by hand.
 */
#include "support/TWTestPictures.h"

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>

namespace {

// Deleter that drops the libvips reference, so an Image releases its picture when it goes out of
// scope or is replaced.
struct Unref {
    void operator()(VipsImage* image) const {
        if (image)
            g_object_unref(image);
    }
};
using Image = std::unique_ptr<VipsImage, Unref>;

bool startVips() {
    // libvips is started once for the process; a failed start stays failed for every later call.
    static const bool started = VIPS_INIT("twinfind-tests") == 0;
    return started;
}

// Applies one libvips operation that makes a new image; nothing when it failed.
template <typename Operation> Image transformed(const Image& in, Operation operation) {
    // A null input passes through as null, so a chain of steps stops at the first failure.
    if (!in)
        return nullptr;
    VipsImage* out = nullptr;
    if (operation(in.get(), &out) != 0)
        return nullptr;
    return Image(out);
}

bool writeBitmap(const Image& image, const std::string& path) {
    std::size_t size = 0;
    // Pixels are cast to one byte a band first, so the loop below can read them as bytes.
    Image uchar = transformed(
        image, [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); });
    if (!uchar)
        return false;
    auto* pixels = static_cast<std::uint8_t*>(vips_image_write_to_memory(uchar.get(), &size));
    if (!pixels)
        return false;
    const int width = uchar->Xsize;
    const int height = uchar->Ysize;
    const int bands = uchar->Bands;
    // Each row of three bytes a pixel is padded to a multiple of four: a width of 5 gives 15
    // bytes, rounded up to 16.
    const std::uint32_t rowBytes = static_cast<std::uint32_t>((width * 3 + 3) / 4 * 4);
    const std::uint32_t dataBytes = rowBytes * static_cast<std::uint32_t>(height);
    // The 54 bytes are the 14-byte file header followed by the 40-byte info header.
    std::string bytes(54 + dataBytes, '\0');
    auto put = [&bytes](std::size_t at, std::uint32_t value, int length) {
        for (int k = 0; k < length; ++k)
            bytes[at + static_cast<std::size_t>(k)] = static_cast<char>(value >> (8 * k));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Little-endian header fields: file size at 2, pixel data offset at 10, info header size at
    // 14, width at 18, height at 22, one plane at 26, 24 bits a pixel at 28 and data size at 34;
    // compression stays zero, meaning none.
    put(2, static_cast<std::uint32_t>(bytes.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, dataBytes, 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* pixel = pixels + (static_cast<std::size_t>(y) * width + x) * bands;
            // A positive height means bottom-up rows, so the scene's top row, y = 0, is stored
            // last.
            const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - y) * rowBytes +
                                   static_cast<std::size_t>(x) * 3;
            // Bitmaps store blue, green, red; a one-band image puts its single value in all three.
            bytes[at] = static_cast<char>(pixel[bands >= 3 ? 2 : 0]);
            bytes[at + 1] = static_cast<char>(pixel[bands >= 3 ? 1 : 0]);
            bytes[at + 2] = static_cast<char>(pixel[0]);
        }
    g_free(pixels);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

} // namespace

// The scene is a background of 120 (plus 10 for each later channel) with a random slope of up to
// 40 along each axis, seven Gaussian blobs added on top and a faint sine texture, each value
// clamped to 0..255.
TWTestScene makeScene(int width, int height, unsigned seed) {
    TWTestScene scene{width, height,
                      std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Blob {
        double x, y, radius, strength[3];
    };
    std::vector<Blob> blobs(7);
    for (Blob& blob : blobs) {
        blob.x = unit(random);
        blob.y = unit(random);
        // Radii run from 0.08 to 0.33 of the picture and strengths from -80 to 80 per channel, so
        // one blob may lighten one channel and darken another.
        blob.radius = 0.08 + 0.25 * unit(random);
        for (double& strength : blob.strength)
            strength = 160 * (unit(random) - 0.5);
    }
    const double slopeX = 80 * (unit(random) - 0.5);
    const double slopeY = 80 * (unit(random) - 0.5);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Coordinates are pixel centres scaled to 0..1, so the same seed draws the same shapes
            // at any size.
            const double fx = (x + 0.5) / width;
            const double fy = (y + 0.5) / height;
            for (int c = 0; c < 3; ++c) {
                double value = 120 + slopeX * fx + slopeY * fy + 10 * c;
                for (const Blob& blob : blobs) {
                    const double dx = fx - blob.x;
                    const double dy = fy - blob.y;
                    value += blob.strength[c] *
                             std::exp(-(dx * dx + dy * dy) / (blob.radius * blob.radius));
                }
                // A little texture, as a photograph has.
                value += 6 * std::sin(37 * fx + 11 * c) * std::cos(29 * fy);
                scene.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
            }
        }
    return scene;
}

bool writePicture(const TWTestScene& scene, TWPictureVariant variant, const std::string& path) {
    if (!startVips())
        return false;
    Image image(vips_image_new_from_memory_copy(scene.rgb.data(), scene.rgb.size(), scene.width,
                                                scene.height, 3, VIPS_FORMAT_UCHAR));
    if (!image)
        return false;
    image->Type = VIPS_INTERPRETATION_sRGB;
    // Only jpg files use these options; quality60 lowers them to Q=60.
    std::string options = "[Q=90]";
    switch (variant) {
    case TWPictureVariant::asIs:
        break;
    case TWPictureVariant::halfSize:
        image = transformed(image, [](VipsImage* in, VipsImage** out) {
            return vips_resize(in, out, 0.5, nullptr);
        });
        break;
    case TWPictureVariant::quality60:
        options = "[Q=60]";
        break;
    case TWPictureVariant::cropped5: {
        // A 400-wide scene gives dx 20 and keeps a width of 360, with 5 % gone from each side.
        const int dx = scene.width / 20;
        const int dy = scene.height / 20;
        image = transformed(image, [&](VipsImage* in, VipsImage** out) {
            return vips_crop(in, out, dx, dy, scene.width - 2 * dx, scene.height - 2 * dy, nullptr);
        });
        break;
    }
    case TWPictureVariant::brighter10:
        // vips_linear1 gives a non-byte image, so it is cast back to one byte a band.
        image = transformed(image, [](VipsImage* in, VipsImage** out) {
            return vips_linear1(in, out, 1.1, 0.0, nullptr);
        });
        image = transformed(image, [](VipsImage* in, VipsImage** out) {
            return vips_cast_uchar(in, out, nullptr);
        });
        break;
    case TWPictureVariant::overlay: {
        // vips_draw_rect paints in place, so the overlay works on a copy that vips_image_wio_input
        // has loaded into memory.
        image = transformed(
            image, [](VipsImage* in, VipsImage** out) { return vips_copy(in, out, nullptr); });
        if (!image || vips_image_wio_input(image.get()) != 0)
            return false;
        const int w = scene.width / 5;
        const int h = scene.height / 14;
        double white[] = {250, 250, 250};
        double black[] = {10, 10, 10};
        // The white box is a fifth of the width and a fourteenth of the height, set in from the
        // bottom right corner by a thirtieth of each side; the black bar covers three quarters of
        // its width and the middle third of its height.
        const int left = scene.width - w - scene.width / 30;
        const int top = scene.height - h - scene.height / 30;
        if (vips_draw_rect(image.get(), white, 3, left, top, w, h, "fill", TRUE, nullptr) != 0 ||
            vips_draw_rect(image.get(), black, 3, left + w / 8, top + h / 3, w * 3 / 4, h / 3,
                           "fill", TRUE, nullptr) != 0)
            return false;
        break;
    }
    case TWPictureVariant::turned90:
        image = transformed(image, [](VipsImage* in, VipsImage** out) {
            return vips_rot(in, out, VIPS_ANGLE_D90, nullptr);
        });
        break;
    case TWPictureVariant::turned180:
        image = transformed(image, [](VipsImage* in, VipsImage** out) {
            return vips_rot(in, out, VIPS_ANGLE_D180, nullptr);
        });
        break;
    case TWPictureVariant::mirrored:
        image = transformed(image, [](VipsImage* in, VipsImage** out) {
            return vips_flip(in, out, VIPS_DIRECTION_HORIZONTAL, nullptr);
        });
        break;
    case TWPictureVariant::exifTurned:
        image = transformed(image, [](VipsImage* in, VipsImage** out) {
            return vips_rot(in, out, VIPS_ANGLE_D270, nullptr);
        });
        image = transformed(
            image, [](VipsImage* in, VipsImage** out) { return vips_copy(in, out, nullptr); });
        if (image)
            vips_image_set_int(image.get(), VIPS_META_ORIENTATION, 6);
        break;
    }
    if (!image)
        return false;
    // Everything after the last dot is the extension; a path with no dot yields the whole path,
    // which matches no format here.
    const std::string extension = path.substr(path.rfind('.') + 1);
    if (extension == "bmp")
        return writeBitmap(image, path);
    // AVIF is saved as HEIF with AV1 compression at quality 70 and the lowest effort; HEIC uses
    // the saver's default compression.
    if (extension == "avif")
        return vips_heifsave(image.get(), path.c_str(), "compression",
                             VIPS_FOREIGN_HEIF_COMPRESSION_AV1, "Q", 70, "effort", 0, nullptr) == 0;
    if (extension == "heic")
        return vips_heifsave(image.get(), path.c_str(), "Q", 70, nullptr) == 0;
    if (extension != "jpg")
        options.clear();
    // libvips picks the saver from the extension and reads the bracketed options appended to the
    // name.
    return vips_image_write_to_file(image.get(), (path + options).c_str(), nullptr) == 0;
}
