#include "platform/TWPictureDecoder.h"
#include "support/TWFixtureTree.h"
#include "support/TWTestFiles.h"
#include "support/TWTestPictures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

// Decoding pictures for their fingerprints: every format a photo library holds gives the
// picture's size as shown and a sample that looks like the picture; what is no picture, or a
// broken one, is an error value, and nothing but the trusted loaders ever reads a file.

namespace {

TWPictureDecoding decodeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    TWPictureDecoding decoding = decodePictureSample(fd);
    ::close(fd);
    return decoding;
}

// How far a decoded sample is from the scene, as the mean difference of grey levels of the
// scene boxed down to the sample's size (0 to 255).
double meanDifference(const TWPictureSample& sample, const TWTestScene& scene) {
    const int side = TWPictureSample::kSide;
    double total = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double sum = 0;
            int count = 0;
            for (int sy = y * scene.height / side; sy < (y + 1) * scene.height / side; ++sy)
                for (int sx = x * scene.width / side; sx < (x + 1) * scene.width / side; ++sx) {
                    const std::uint8_t* p =
                        &scene.rgb[(static_cast<std::size_t>(sy) * scene.width + sx) * 3];
                    sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                    ++count;
                }
            total += std::abs(sum / count - sample.grey[static_cast<std::size_t>(y * side + x)]);
        }
    return total / (side * side);
}

TEST(TWPictureDecoderTest, everyFormatGivesTheSizeAndASampleOfThePicture) {
    TWFixtureTree tree;
    const TWTestScene scene = makeScene(320, 200, 7);
    for (const char* name : {"photo.jpg", "photo.png", "photo.gif", "photo.tif", "photo.webp",
                             "photo.heic", "photo.avif", "photo.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = tree.path(name);
        ASSERT_TRUE(writePicture(scene, TWPictureVariant::asIs, path));
        const TWPictureDecoding decoding = decodeFile(path);
        ASSERT_TRUE(decoding.sample) << decoding.error;
        EXPECT_EQ(decoding.sample->width, 320u);
        EXPECT_EQ(decoding.sample->height, 200u);
        // GIF has 256 colours, the lossy formats lose a little.
        EXPECT_LT(meanDifference(*decoding.sample, scene), 8.0);
    }
}

TEST(TWPictureDecoderTest, theExifOrientationIsApplied) {
    TWFixtureTree tree;
    const TWTestScene scene = makeScene(320, 200, 8);
    const std::string path = tree.path("turned.jpg");
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::exifTurned, path));
    const TWPictureDecoding decoding = decodeFile(path);
    ASSERT_TRUE(decoding.sample) << decoding.error;
    // Stored 200 wide and 320 high, shown as the scene.
    EXPECT_EQ(decoding.sample->width, 320u);
    EXPECT_EQ(decoding.sample->height, 200u);
    EXPECT_LT(meanDifference(*decoding.sample, scene), 6.0);
}

// 93 bytes of GIF whose header claims 9765 x 58414 pixels: decoding it would take more than
// 2 GiB for one frame.
const char kHugeGif[] =
    "\x47\x49\x46\x38\x39\x61\x18\x00\x10\x00\x80\x00\x00\x47\x70\x4c\xff\xff\xff\x21"
    "\xff\x0b\x4e\x45\x54\x53\x43\x41\x50\x45\x32\x2e\x30\x03\x01\x00\x00\x00\x21\xf9"
    "\x04\x05\x00\x00\x00\x00\x2c\x01\x00\x55\xe3\x24\x26\xd9\x00\x00\x00\x00\x00\x18"
    "\x00\x10\x00\x00\x02\x11\x8c\x8f\xa9\xcb\xed\x0f\xa3\x2d\x00\x00\x00\x00\x00\x00"
    "\x00\x9c\xb4\xda\x8b\xb3\xde\xbc\xfb\xaf\x14\x00\x3b";

TEST(TWPictureDecoderTest, whatIsNoPictureOrABrokenOneIsAnError) {
    TWFixtureTree tree;
    const TWTestScene scene = makeScene(320, 200, 9);
    const std::string jpeg = tree.path("whole.jpg");
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::asIs, jpeg));
    const std::string bytes = readFile(jpeg);
    const std::string bitmap = tree.path("whole.bmp");
    ASSERT_TRUE(writePicture(scene, TWPictureVariant::asIs, bitmap));
    const std::string bitmapBytes = readFile(bitmap);
    const struct {
        const char* name;
        std::string contents;
    } cases[] = {
        {"random.jpg", randomBytes(5000, 3)},
        {"empty.jpg", ""},
        {"truncated.jpg", bytes.substr(0, bytes.size() / 2)},
        {"header only.jpg", bytes.substr(0, 200)},
        {"truncated.bmp", bitmapBytes.substr(0, bitmapBytes.size() / 2)},
        {"text.png", "just some text, no picture at all\n"},
        // Formats the untrusted loaders would read: never tried.
        {"drawing.jpg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"},
        {"document.jpg", "%PDF-1.4\n1 0 obj << >> endobj\ntrailer << >>\n%%EOF\n"},
        {"pixels.jpg", "P2\n2 2\n255\n0 255\n255 0\n"},
        {"huge.gif", std::string(kHugeGif, sizeof kHugeGif - 1)},
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(broken.name);
        const TWPictureDecoding decoding = decodeFile(tree.file(broken.name, broken.contents));
        EXPECT_FALSE(decoding.sample);
        EXPECT_FALSE(decoding.error.empty());
        const auto* start = reinterpret_cast<const std::uint8_t*>(broken.contents.data());
        EXPECT_FALSE(decodePictureSample({start, broken.contents.size()}).sample);
    }
    // Refused by its header, before anything is allocated for its pixels.
    const TWPictureDecoding huge = decodeFile(tree.path("huge.gif"));
    EXPECT_NE(huge.error.find("too large to decode (9765 x 58414 pixels)"), std::string::npos)
        << huge.error;
}

TEST(TWPictureDecoderTest, aDescriptorIsReadFromItsStartWhereverItWasLeft) {
    TWFixtureTree tree;
    const std::string path = tree.path("photo.jpg");
    ASSERT_TRUE(writePicture(makeScene(64, 64, 10), TWPictureVariant::asIs, path));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int time = 0; time < 2; ++time) {
        ASSERT_EQ(::lseek(fd, 17, SEEK_SET), 17);
        EXPECT_TRUE(decodePictureSample(fd).sample) << "time " << time;
    }
    // Still open: the library closed only its own duplicate.
    EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    ::close(fd);
}

TEST(TWPictureDecoderTest, picturesAreKnownByTheirExtensionInAnyCase) {
    for (const char* extension : {"jpg", "JPG", "jpeg", "Jpeg", "png", "gif", "tif", "tiff", "webp",
                                  "heic", "HEIF", "avif", "bmp"})
        EXPECT_TRUE(isPictureExtension(extension)) << extension;
    for (const char* extension : {"", "txt", "svg", "pdf", "jpgx", "mp4", "heic~"})
        EXPECT_FALSE(isPictureExtension(extension)) << extension;
}

} // namespace
