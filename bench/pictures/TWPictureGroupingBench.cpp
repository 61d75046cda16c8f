// Groups synthetic fingerprints and times it: N random fingerprints (64 random bits each), of
// which a share are planted near copies of another (turned or mirrored at random, then a few
// bits flipped, at most the level's distance). Prints the time of the grouping stage alone,
// the growth of the peak resident set while it ran, with the fingerprints and pixel counts
// it is given, per picture, and whether every planted pair ended up in one group.
//
//   picture_grouping_bench [--pictures=N] [--planted=SHARE] [--level=strict|normal|loose]
#include "engine/TWPictureGrouping.h"
#include "model/TWPictureFingerprint.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

double processorSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t count = 1000000;
    double plantedShare = 0.1;
    TWPictureSimilarity level = TWPictureSimilarity::normal;
    for (int k = 1; k < argc; ++k) {
        std::string argument = argv[k];
        if (argument.rfind("--pictures=", 0) == 0)
            count = std::strtoull(argument.c_str() + 11, nullptr, 10);
        else if (argument.rfind("--planted=", 0) == 0)
            plantedShare = std::strtod(argument.c_str() + 10, nullptr);
        else if (argument == "--level=strict")
            level = TWPictureSimilarity::strict;
        else if (argument == "--level=loose")
            level = TWPictureSimilarity::loose;
    }
    const int maximumDistance = TWPictureFingerprint::maximumDistance(level);
    std::mt19937_64 random(1);
    std::vector<std::uint64_t> fingerprints(count);
    std::vector<std::uint64_t> centres(count);
    std::vector<std::uint64_t> pixels(count);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> planted;
    for (std::size_t k = 0; k < count; ++k) {
        fingerprints[k] = random();
        centres[k] = random();
        pixels[k] = 2000000 + random() % 22000000;
    }
    for (std::size_t k = 0; k + 1 < count; k += 2) {
        if (std::uniform_real_distribution<double>(0, 1)(random) >= plantedShare * 2)
            continue;
        // A third turned or mirrored (then within the turned distance), a third cut down at the
        // edges (its whole near the other's centre), a third only changed a little.
        const int kind = static_cast<int>(random() % 3);
        const int orientation = kind == 0 ? 1 + static_cast<int>(random() % 7) : 0;
        std::uint64_t copy =
            TWPictureFingerprint::oriented(kind == 1 ? centres[k] : fingerprints[k], orientation);
        const int most =
            kind == 0 ? TWPictureFingerprint::maximumTurnedDistance(level) : maximumDistance;
        const int flips = static_cast<int>(random() % (most + 1));
        for (int f = 0; f < flips; ++f)
            copy ^= std::uint64_t{1} << (random() % 64);
        fingerprints[k + 1] = copy;
        pixels[k + 1] = pixels[k] / 2;
        planted.emplace_back(static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k + 1));
    }
    const long before = peakKilobytes();
    const double processorBefore = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::vector<TWSimilarPictureGroup> groups =
        groupSimilarPictures({fingerprints, centres, pixels}, level);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = peakKilobytes();
    const double processor = processorSeconds() - processorBefore;

    std::vector<std::uint32_t> groupOf(count, 0xffffffffu);
    for (std::uint32_t g = 0; g < groups.size(); ++g)
        for (const TWSimilarPicture& member : groups[g])
            groupOf[member.picture] = g;
    std::size_t together = 0;
    for (const auto& [a, b] : planted)
        together += groupOf[a] != 0xffffffffu && groupOf[a] == groupOf[b];
    const double inputBytes = 24.0; // a fingerprint (whole and centre) and a pixel count a picture
    std::printf("%zu fingerprints, %zu planted pairs, level distance %d: grouped in %.3f s "
                "(processor time %.3f s); "
                "%zu groups; planted pairs together: %zu; memory: %.1f bytes a picture "
                "(%.1f while grouping, %.0f of input)\n",
                count, planted.size(), maximumDistance, seconds, processor, groups.size(), together,
                (after - before) * 1024.0 / static_cast<double>(count) + inputBytes,
                (after - before) * 1024.0 / static_cast<double>(count), inputBytes);
    return 0;
}
