// Decodes pictures to their fingerprints and times it, with libvips (as a search does) or with
// libjpeg-turbo called directly (JPEG only: decoded at 1/8 scale in its DCT, grey only, no
// EXIF orientation), one thread, files read from the page cache or the disk as they are.
//
//   picture_decode_bench [--decoder=vips|jpeg] [--print] FILE...
#include "model/TWPictureFingerprint.h"
#include "platform/TWPictureDecoder.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// manager must stay the first member: libjpeg hands back a pointer to it, and the lambda below
// casts that pointer to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

std::optional<TWPictureSample> decodeJpegDirectly(const std::vector<unsigned char>& bytes) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    // libjpeg's default error_exit ends the process. This one jumps back to the setjmp below
    // instead.
    error.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegError*>(common->err)->jump, 1);
    };
    // Non-zero only after a longjmp. Any libjpeg error from here on, including the empty buffer
    // that readAll() returns for a file it cannot open, ends in nullopt.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    TWPictureSample sample;
    // The full picture size from the header, recorded before the 1/8 scaling shrinks the output.
    sample.width = info.image_width;
    sample.height = info.image_height;
    info.out_color_space = JCS_GRAYSCALE; // the luma plane alone: no colour conversion
    info.scale_num = 1;
    // For example, a 4000×3000 JPEG decodes to 500×375 output pixels.
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    const int kSide = TWPictureSample::kSide;
    std::vector<double> sums(kSide * kSide, 0.0);
    std::vector<unsigned> counts(kSide * kSide, 0);
    std::vector<unsigned char> row(info.output_width);
    while (info.output_scanline < info.output_height) {
        const unsigned y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        // Integer scaling maps each output row to a sample row. Because y < output_height,
        // y·kSide/output_height is always below kSide, and columns map the same way.
        const std::size_t sampleRow = static_cast<std::size_t>(y) * kSide / info.output_height;
        for (unsigned x = 0; x < info.output_width; ++x) {
            const std::size_t cell =
                sampleRow * kSide + static_cast<std::size_t>(x) * kSide / info.output_width;
            sums[cell] += row[x];
            ++counts[cell];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // A cell gets no pixels when the scaled output is narrower or shorter than kSide. Such a cell
    // stays 0 instead of dividing by zero.
    for (std::size_t k = 0; k < sums.size(); ++k)
        sample.grey[k] = counts[k] ? static_cast<float>(sums[k] / counts[k]) : 0.0f;
    return sample;
}

std::vector<unsigned char> readAll(const char* path) {
    std::vector<unsigned char> bytes;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    // 64 KiB on the stack. A read error ends the loop like end of file, keeping whatever was read.
    unsigned char buffer[1 << 16];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    ::close(fd);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    bool direct = false;
    bool print = false;
    std::vector<const char*> files;
    // Any other argument, a misspelled option included, is taken as a file. When both decoder
    // options are given, the last one wins.
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--decoder=jpeg") == 0)
            direct = true;
        else if (std::strcmp(argv[k], "--decoder=vips") == 0)
            direct = false;
        else if (std::strcmp(argv[k], "--print") == 0)
            print = true;
        else
            files.push_back(argv[k]);
    }
    // Processor time of the whole process, reported beside the wall-clock time from steady_clock.
    auto processorSeconds = [] {
        timespec now{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    };
    const double processorStart = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::size_t decoded = 0;
    for (const char* path : files) {
        std::optional<TWPictureSample> sample;
        std::string error;
        if (direct) {
            sample = decodeJpegDirectly(readAll(path));
        } else {
            // An open failure passes -1 on. The decoder's error then goes into `error` for
            // --print.
            int fd = ::open(path, O_RDONLY | O_CLOEXEC);
            TWPictureDecoding decoding = decodePictureSample(fd);
            ::close(fd);
            sample = decoding.sample;
            error = decoding.error;
        }
        // Failures are not counted as decoded, but they still count in files.size(), which the
        // rates below divide.
        if (!sample) {
            if (print)
                std::printf("%s\terror\t%s\n", path, error.c_str());
            continue;
        }
        ++decoded;
        const TWPictureFingerprint fingerprint = TWPictureFingerprint::ofSample(*sample);
        // Per file, tab-separated: path, the whole and centre fingerprints as 16 hex digits each,
        // then the width×height from the header.
        if (print)
            std::printf("%s\t%016llx\t%016llx\t%ux%u\n", path,
                        static_cast<unsigned long long>(fingerprint.whole),
                        static_cast<unsigned long long>(fingerprint.centre), sample->width,
                        sample->height);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double processor = processorSeconds() - processorStart;
    // The rates divide all files given, failed ones included, by wall time and by processor time.
    std::fprintf(stderr,
                 "%s: %zu of %zu pictures in %.3f s (processor %.3f s): %.1f pictures/s (%.1f a "
                 "processor second)\n",
                 direct ? "libjpeg-turbo" : "libvips", decoded, files.size(), seconds, processor,
                 static_cast<double>(files.size()) / seconds,
                 static_cast<double>(files.size()) / processor);
    return 0;
}
