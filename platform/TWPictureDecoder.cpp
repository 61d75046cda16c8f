#include "platform/TWPictureDecoder.h"

#include "platform/TWPositionalRead.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int kSide = TWPictureSample::kSide;

// A GObject reference, let go of when it goes.
template <typename Object> class Owned {
public:
    Owned() = default;
    explicit Owned(Object* object) : object_(object) {}
    ~Owned() {
        if (object_)
            g_object_unref(object_);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Object* get() const { return object_; }
    Object** out() { return &object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    Object* object_ = nullptr;
};

bool startVips() {
    static const bool started = [] {
        if (VIPS_INIT("twinfind") != 0)
            return false;
        // What goes wrong with a file is told with the file, once; the library's own warnings
        // on standard error would only repeat it.
        g_log_set_handler(
            "VIPS", G_LOG_LEVEL_WARNING,
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        // Only the loaders named below read our files; ImageMagick, PDF, SVG and the like
        // never see them.
        vips_block_untrusted_set(TRUE);
        // The search's reader threads decode side by side; a pool of libvips's own for each
        // picture would only compete with them. Nothing is decoded twice, so nothing is kept.
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        return true;
    }();
    return started;
}

// The loaders we trust with the user's files, by libvips's names for them.
bool isTrustedLoader(std::string_view loader) {
    static constexpr std::string_view kLoaders[] = {
        "VipsForeignLoadJpegSource", "VipsForeignLoadPngSource",  "VipsForeignLoadNsgifSource",
        "VipsForeignLoadTiffSource", "VipsForeignLoadWebpSource", "VipsForeignLoadHeifSource",
    };
    return std::find(std::begin(kLoaders), std::end(kLoaders), loader) != std::end(kLoaders);
}

std::string vipsError(const char* fallback) {
    char* text = vips_error_buffer_copy();
    std::string error = text && *text ? text : fallback;
    g_free(text);
    // One line is enough, and libvips's messages end with a line break.
    error = error.substr(0, error.find('\n'));
    return error.empty() ? fallback : error;
}

TWPictureDecoding failure(std::string error) {
    TWPictureDecoding decoding;
    decoding.error = std::move(error);
    return decoding;
}

// The grey sample of a picture already made kSide x kSide: transparent parts on white, then
// grey as libvips sees it.
TWPictureDecoding finishSample(VipsImage* small, TWPictureSample& sample) {
    Owned<VipsImage> flat;
    if (vips_image_hasalpha(small)) {
        // Transparent parts as they are usually seen: on white.
        const double white = small->BandFmt == VIPS_FORMAT_USHORT ? 65535.0 : 255.0;
        VipsArrayDouble* background = vips_array_double_newv(1, white);
        const int result = vips_flatten(small, flat.out(), "background", background, nullptr);
        vips_area_unref(VIPS_AREA(background));
        if (result != 0)
            return failure(vipsError("the decoder gave no reason"));
    }
    VipsImage* colour = flat ? flat.get() : small;
    Owned<VipsImage> grey;
    Owned<VipsImage> floats;
    if (vips_colourspace(colour, grey.out(), VIPS_INTERPRETATION_B_W, nullptr) != 0 ||
        vips_cast_float(grey.get(), floats.out(), nullptr) != 0)
        return failure(vipsError("the decoder gave no reason"));
    if (floats.get()->Xsize != kSide || floats.get()->Ysize != kSide || floats.get()->Bands < 1)
        return failure("the decoder gave no reason");
    std::size_t size = 0;
    void* pixels = vips_image_write_to_memory(floats.get(), &size);
    if (!pixels)
        return failure(vipsError("the decoder gave no reason"));
    const auto bands = static_cast<std::size_t>(floats.get()->Bands);
    const auto* values = static_cast<const float*>(pixels);
    if (size >= sample.grey.size() * bands * sizeof(float))
        for (std::size_t k = 0; k < sample.grey.size(); ++k)
            sample.grey[k] = values[k * bands];
    g_free(pixels);
    if (sample.width == 0 || sample.height == 0)
        return failure("the decoder gave no reason");
    TWPictureDecoding decoding;
    decoding.sample = sample;
    return decoding;
}

// The most pixels a header may claim for a loader. JPEG and WebP are made small while they
// are decoded; the other loaders hold a whole picture or frame at once (a GIF frame at four
// bytes a pixel, an interlaced PNG, a HEIF without a thumbnail), so a header of a few bytes
// claiming half a gigapixel would cost gigabytes on every reader thread: refused instead.
std::uint64_t largestPixelsFor(std::string_view loader) {
    if (loader == "VipsForeignLoadJpegSource" || loader == "VipsForeignLoadWebpSource")
        return UINT64_MAX;
    if (loader == "VipsForeignLoadNsgifSource")
        return std::uint64_t{1} << 25; // 32 megapixels, 128 MiB a frame
    return std::uint64_t{1} << 27;     // 128 megapixels
}

TWPictureDecoding decodeWithVips(VipsSource* source) {
    const char* loader = vips_foreign_find_load_source(source);
    if (!loader || !isTrustedLoader(loader)) {
        vips_error_clear();
        return failure("not a picture in a format Twinfind reads");
    }
    TWPictureSample sample;
    {
        // The header alone: the size as shown.
        Owned<VipsImage> header(vips_image_new_from_source(source, "", nullptr));
        if (!header)
            return failure(vipsError("cannot read the picture's header"));
        const auto pixels = static_cast<std::uint64_t>(header.get()->Xsize) *
                            static_cast<std::uint64_t>(header.get()->Ysize);
        if (pixels > largestPixelsFor(loader))
            return failure("too large to decode (" + std::to_string(header.get()->Xsize) + " x " +
                           std::to_string(header.get()->Ysize) + " pixels)");
        const bool swap = vips_image_get_orientation_swap(header.get());
        sample.width = static_cast<std::uint32_t>(swap ? header.get()->Ysize : header.get()->Xsize);
        sample.height =
            static_cast<std::uint32_t>(swap ? header.get()->Xsize : header.get()->Ysize);
    }
    Owned<VipsImage> small;
    // A truncated file is an error, not a picture with a grey end: the loader is told so
    // itself (the thumbnail does not hand its own setting on to a loader of a source).
    if (vips_thumbnail_source(source, small.out(), kSide, "height", kSide, "size", VIPS_SIZE_FORCE,
                              "fail_on", VIPS_FAIL_ON_TRUNCATED, "option_string",
                              "fail_on=truncated", nullptr) != 0)
        return failure(vipsError("the decoder gave no reason"));
    return finishSample(small.get(), sample);
}

std::uint32_t littleEndian(std::span<const std::uint8_t> bytes, std::size_t at,
                           std::size_t length) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < length; ++k)
        value |= static_cast<std::uint32_t>(bytes[at + k]) << (8 * k);
    return value;
}

// Uncompressed Windows bitmaps (1, 4, 8 bits with a palette; 16, 24 and 32 bits, with or
// without bit fields), read whole: libvips has no loader of its own for them.
TWPictureDecoding decodeBitmap(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kFileHeader = 14;
    if (bytes.size() < kFileHeader + 40)
        return failure("truncated bitmap");
    const std::uint32_t dataOffset = littleEndian(bytes, 10, 4);
    const std::uint32_t infoSize = littleEndian(bytes, 14, 4);
    if (infoSize < 40 || kFileHeader + infoSize > bytes.size())
        return failure("unsupported bitmap header");
    const auto width = static_cast<std::int32_t>(littleEndian(bytes, 18, 4));
    const auto rawHeight = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
    const std::uint32_t bits = littleEndian(bytes, 28, 2);
    const std::uint32_t compression = littleEndian(bytes, 30, 4);
    std::uint32_t paletteCount = littleEndian(bytes, 46, 4);
    constexpr std::int32_t kLargest = 1 << 16;
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > kLargest ||
        std::abs(rawHeight) > kLargest)
        return failure("bitmap of no size");
    const bool topDown = rawHeight < 0;
    const std::uint32_t height = static_cast<std::uint32_t>(std::abs(rawHeight));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return failure("unsupported bitmap depth");
    // 0: no compression; 3: bit fields (16 and 32 bits); 6: bit fields with alpha.
    std::uint32_t masks[3] = {0x00ff0000u, 0x0000ff00u, 0x000000ffu};
    if (bits == 16)
        masks[0] = 0x7c00u, masks[1] = 0x03e0u, masks[2] = 0x001fu;
    if (compression == 3 || compression == 6) {
        if (bits != 16 && bits != 32)
            return failure("unsupported bitmap compression");
        const std::size_t at = infoSize >= 52 ? kFileHeader + 40 : kFileHeader + infoSize;
        if (at + 12 > bytes.size())
            return failure("truncated bitmap");
        for (int c = 0; c < 3; ++c)
            masks[c] = littleEndian(bytes, at + 4 * static_cast<std::size_t>(c), 4);
    } else if (compression != 0) {
        return failure("unsupported bitmap compression");
    }
    std::array<std::array<std::uint8_t, 3>, 256> palette{};
    if (bits <= 8) {
        if (paletteCount == 0 || paletteCount > (1u << bits))
            paletteCount = 1u << bits;
        const std::size_t at = kFileHeader + infoSize;
        if (at + 4 * static_cast<std::size_t>(paletteCount) > bytes.size())
            return failure("truncated bitmap");
        for (std::uint32_t k = 0; k < paletteCount; ++k) {
            const std::size_t entry = at + 4 * k;
            palette[k] = {bytes[entry + 2], bytes[entry + 1], bytes[entry]};
        }
    }
    const std::uint64_t rowBytes = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    if (dataOffset > bytes.size() || rowBytes * height > bytes.size() - dataOffset)
        return failure("truncated bitmap");
    // Three bytes a pixel are held while it is made small: no more than 128 megapixels.
    if (static_cast<std::uint64_t>(width) * height > (std::uint64_t{1} << 27))
        return failure("bitmap too large");

    auto channel = [](std::uint32_t pixel, std::uint32_t mask) -> std::uint8_t {
        if (mask == 0)
            return 0;
        const int shift = __builtin_ctz(mask);
        const std::uint32_t top = mask >> shift;
        return static_cast<std::uint8_t>(
            (255 * static_cast<std::uint64_t>((pixel & mask) >> shift) + top / 2) / top);
    };
    // The picture in RGB, top row first, then made small and grey the way libvips makes every
    // other format small and grey, so that a bitmap and the same picture in another format
    // agree.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint8_t* line = bytes.data() + dataOffset + rowBytes * row;
        const std::uint32_t y = topDown ? row : height - 1 - row;
        std::uint8_t* into =
            rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(width); ++x, into += 3) {
            if (bits <= 8) {
                const std::uint64_t bit = static_cast<std::uint64_t>(x) * bits;
                const std::uint32_t index =
                    (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                std::copy(palette[index].begin(), palette[index].end(), into);
                continue;
            }
            const std::uint32_t pixel =
                bits == 24 ? littleEndian({line, static_cast<std::size_t>(rowBytes)}, 3 * x, 3)
                           : littleEndian({line, static_cast<std::size_t>(rowBytes)}, x * bits / 8,
                                          bits / 8);
            for (int c = 0; c < 3; ++c)
                into[c] = channel(pixel, masks[c]);
        }
    }
    if (!startVips())
        return failure("the picture library could not be started");
    Owned<VipsImage> image(vips_image_new_from_memory(
        rgb.data(), rgb.size(), width, static_cast<int>(height), 3, VIPS_FORMAT_UCHAR));
    if (image)
        image.get()->Type = VIPS_INTERPRETATION_sRGB;
    Owned<VipsImage> small;
    if (!image || vips_thumbnail_image(image.get(), small.out(), kSide, "height", kSide, "size",
                                       VIPS_SIZE_FORCE, nullptr) != 0)
        return failure(vipsError("cannot decode the bitmap"));
    TWPictureSample sample;
    sample.width = static_cast<std::uint32_t>(width);
    sample.height = height;
    return finishSample(small.get(), sample);
}

bool isBitmap(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

// At most this much of a bitmap is read (512 MiB, 11 k x 11 k at 32 bits).
constexpr std::size_t kLargestBitmap = std::size_t{1} << 29;

} // namespace

TWPictureDecoding decodePictureSample(std::span<const std::uint8_t> bytes) {
    if (isBitmap(bytes))
        return decodeBitmap(bytes);
    if (!startVips())
        return failure("the picture library could not be started");
    Owned<VipsSource> source(vips_source_new_from_memory(bytes.data(), bytes.size()));
    if (!source)
        return failure(vipsError("cannot read the picture"));
    return decodeWithVips(source.get());
}

TWPictureDecoding decodePictureSample(int fd) {
    std::uint8_t magic[2] = {};
    if (::pread(fd, magic, sizeof magic, 0) == static_cast<ssize_t>(sizeof magic) &&
        isBitmap({magic, sizeof magic})) {
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_size < 0 ||
            static_cast<std::uint64_t>(info.st_size) > kLargestBitmap)
            return failure("bitmap too large");
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        const ssize_t got = readAt(fd, bytes.data(), bytes.size(), 0);
        if (got < 0)
            return failure("cannot read the picture");
        return decodeBitmap(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(got)});
    }
    if (!startVips())
        return failure("the picture library could not be started");
    // libvips reads through a duplicate of the descriptor, which shares its offset: from the
    // start.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return failure("cannot read the picture");
    Owned<VipsSource> source(vips_source_new_from_descriptor(fd));
    if (!source)
        return failure(vipsError("cannot read the picture"));
    return decodeWithVips(source.get());
}

bool isPictureExtension(std::string_view extension) {
    static constexpr std::string_view kExtensions[] = {
        "jpg", "jpeg", "jpe",  "jfif", "png",  "gif", "bmp",  "dib",
        "tif", "tiff", "webp", "heic", "heif", "hif", "avif",
    };
    if (extension.empty() || extension.size() > 5)
        return false;
    char lower[5];
    for (std::size_t k = 0; k < extension.size(); ++k)
        lower[k] = static_cast<char>(extension[k] >= 'A' && extension[k] <= 'Z' ? extension[k] + 32
                                                                                : extension[k]);
    const std::string_view folded(lower, extension.size());
    return std::find(std::begin(kExtensions), std::end(kExtensions), folded) !=
           std::end(kExtensions);
}
