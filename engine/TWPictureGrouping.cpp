#include "engine/TWPictureGrouping.h"

#include "model/TWPictureFingerprint.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <thread>
#include <tuple>

namespace {

// Below this many pictures, every pair is compared: sorting would cost more.
constexpr std::size_t kPairByPairBelow = 256;

TWPictureFingerprint fingerprintAt(const TWPictureList& pictures, std::size_t k) {
    return {pictures.whole[k], pictures.centre[k], 0, 0};
}

std::vector<TWNearPicturePair> pairByPair(const TWPictureList& pictures,
                                          TWPictureSimilarity level) {
    std::vector<TWNearPicturePair> pairs;
    const auto count = static_cast<std::uint32_t>(pictures.size());
    for (std::uint32_t a = 0; a < count; ++a)
        for (std::uint32_t b = a + 1; b < count; ++b)
            if (auto distance = TWPictureFingerprint::similarDistance(
                    fingerprintAt(pictures, a), fingerprintAt(pictures, b), level))
                pairs.push_back({a, b, static_cast<std::uint8_t>(*distance)});
    return pairs;
}

// Fingerprints sorted by a bucket key, with where each came from: a counting sort into
// buffers that are reused from block to block.
struct Bucketed {
    std::vector<std::uint64_t> bits;
    std::vector<std::uint32_t> position;
    std::vector<std::uint32_t> start; // by key: where its fingerprints begin; one more at the end

    template <typename BitsOf>
    void fill(std::size_t count, unsigned shift, unsigned keyBits, BitsOf bitsOf) {
        const std::size_t keys = std::size_t{1} << keyBits;
        const std::uint64_t mask = keys - 1;
        start.assign(keys + 1, 0);
        for (std::size_t k = 0; k < count; ++k)
            ++start[((bitsOf(k) >> shift) & mask) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        bits.resize(count);
        position.resize(count);
        std::vector<std::uint32_t>& next = scratch;
        next.assign(start.begin(), start.end() - 1);
        for (std::size_t k = 0; k < count; ++k) {
            const std::uint64_t value = bitsOf(k);
            const std::uint32_t at = next[(value >> shift) & mask]++;
            bits[at] = value;
            position[at] = static_cast<std::uint32_t>(k);
        }
    }
    std::vector<std::uint32_t> scratch;
};

} // namespace

namespace {

// What meets the wholes in meetWholes().
enum class Meeting {
    wholes,  // the wholes themselves, each pair once
    centres, // the centres
    turned,  // the wholes turned or mirrored; a pair is told from its first picture only
};

// The comparisons below count bits: on x86-64 with the processor's own instruction where it
// has one (nearly all do), which makes them several times faster than the portable code.
// Not under ThreadSanitizer: the clones' resolver runs while the program is being loaded,
// before the sanitizer's runtime, and its instrumented entry crashes there.
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define TW_COUNTING_BITS [[gnu::target_clones("popcnt", "default")]]
#else
#define TW_COUNTING_BITS
#endif

// One part of a block's buckets, met by one thread.
TW_COUNTING_BITS
void meetBuckets(const Bucketed& sorted, const Bucketed& meeting, bool within, bool firstOnly,
                 std::size_t fromKey, std::size_t toKey,
                 const std::vector<std::uint64_t>& blockMask, unsigned block, int maximumDistance,
                 std::vector<TWNearPicturePair>& found) {
    // Only a near pair is looked at twice: it is told in the first block it agrees on.
    auto note = [&](std::uint64_t difference, std::uint32_t met, std::uint32_t inTable) {
        const int distance = std::popcount(difference);
        if (distance > maximumDistance) [[likely]]
            return;
        if ((difference & blockMask[block]) != 0 || met == inTable || (firstOnly && met > inTable))
            return;
        for (unsigned e = 0; e < block; ++e)
            if ((difference & blockMask[e]) == 0)
                return;
        found.push_back(
            {std::min(met, inTable), std::max(met, inTable), static_cast<std::uint8_t>(distance)});
    };
    for (std::size_t key = fromKey; key < toKey; ++key) {
        const std::uint32_t tableStart = sorted.start[key];
        const std::uint32_t tableEnd = sorted.start[key + 1];
        if (within) {
            for (std::uint32_t x = tableStart; x < tableEnd; ++x)
                for (std::uint32_t y = x + 1; y < tableEnd; ++y)
                    note(sorted.bits[x] ^ sorted.bits[y], sorted.position[x], sorted.position[y]);
            continue;
        }
        for (std::uint32_t m = meeting.start[key]; m < meeting.start[key + 1]; ++m) {
            const std::uint64_t value = meeting.bits[m];
            const std::uint32_t from = meeting.position[m];
            for (std::uint32_t t = tableStart; t < tableEnd; ++t)
                note(value ^ sorted.bits[t], from, sorted.position[t]);
        }
    }
}

// Finds the pairs of a picture's value to meet and another's whole that differ in at most
// `maximumDistance` bits (multi-index hashing, above) and adds them to `found`.
void meetWholes(const TWPictureList& pictures, Meeting meeting, int orientation,
                int maximumDistance, std::vector<TWNearPicturePair>& found) {
    const unsigned blocks = static_cast<unsigned>(maximumDistance) + 1;
    std::vector<unsigned> shift(blocks + 1);
    for (unsigned b = 0; b <= blocks; ++b)
        shift[b] = 64 * b / blocks;
    std::vector<std::uint64_t> blockMask(blocks);
    for (unsigned b = 0; b < blocks; ++b) {
        const unsigned width = shift[b + 1] - shift[b];
        blockMask[b] = (width == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << width) - 1))
                       << shift[b];
    }
    const std::size_t count = pictures.size();
    // A few wholes a bucket, in at most 1 MiB of bucket starts.
    const unsigned largestKey = std::min(18u, static_cast<unsigned>(std::bit_width(count)));
    const unsigned threads =
        count < 65536 ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::vector<TWNearPicturePair>> foundByThread(threads);
    Bucketed sorted;
    Bucketed met;
    for (unsigned b = 0; b < blocks; ++b) {
        const unsigned keyBits = std::min(largestKey, shift[b + 1] - shift[b]);
        sorted.fill(count, shift[b], keyBits, [&](std::size_t k) { return pictures.whole[k]; });
        if (meeting == Meeting::centres)
            met.fill(count, shift[b], keyBits, [&](std::size_t k) { return pictures.centre[k]; });
        else if (meeting == Meeting::turned)
            met.fill(count, shift[b], keyBits, [&](std::size_t k) {
                return TWPictureFingerprint::oriented(pictures.whole[k], orientation);
            });
        const std::size_t keys = sorted.start.size() - 1;
        auto part = [&](unsigned thread) {
            meetBuckets(sorted, met, meeting == Meeting::wholes, meeting == Meeting::turned,
                        keys * thread / threads, keys * (thread + 1) / threads, blockMask, b,
                        maximumDistance, foundByThread[thread]);
        };
        std::vector<std::thread> helpers;
        for (unsigned thread = 1; thread < threads; ++thread)
            helpers.emplace_back(part, thread);
        part(0);
        for (std::thread& helper : helpers)
            helper.join();
    }
    for (auto& some : foundByThread)
        found.insert(found.end(), some.begin(), some.end());
}

} // namespace

std::vector<TWNearPicturePair> findNearPicturePairs(const TWPictureList& pictures,
                                                    TWPictureSimilarity level) {
    const std::size_t count = pictures.size();
    if (count < 2)
        return {};
    if (count < kPairByPairBelow)
        return pairByPair(pictures, level);
    const int sameWay = TWPictureFingerprint::maximumDistance(level);
    const int turned = TWPictureFingerprint::maximumTurnedDistance(level);
    std::vector<TWNearPicturePair> found;
    // The same way up: wholes with wholes, and centres with wholes (a picture cut down at the
    // edges looks like the middle of the other).
    meetWholes(pictures, Meeting::wholes, 0, sameWay, found);
    meetWholes(pictures, Meeting::centres, 0, sameWay, found);
    // Turned and mirrored: a pair is met from both ends (in inverse orientations).
    for (int orientation = 1; orientation < TWPictureFingerprint::kOrientations; ++orientation)
        meetWholes(pictures, Meeting::turned, orientation, turned, found);
    // A pair met in several ways is found once for each: the closest counts.
    std::sort(found.begin(), found.end(),
              [](const TWNearPicturePair& x, const TWNearPicturePair& y) {
                  return std::tie(x.first, x.second, x.distance) <
                         std::tie(y.first, y.second, y.distance);
              });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const TWNearPicturePair& x, const TWNearPicturePair& y) {
                                return x.first == y.first && x.second == y.second;
                            }),
                found.end());
    found.shrink_to_fit();
    return found;
}

std::vector<TWSimilarPictureGroup> groupSimilarPictures(const TWPictureList& pictures,
                                                        TWPictureSimilarity level) {
    const std::vector<TWNearPicturePair> pairs = findNearPicturePairs(pictures, level);
    const std::size_t count = pictures.size();
    const std::span<const std::uint64_t> pixels = pictures.pixels;
    if (pairs.empty())
        return {};
    // Each picture's near pictures, in one array.
    std::vector<std::uint32_t> start(count + 1, 0);
    for (const TWNearPicturePair& pair : pairs) {
        ++start[pair.first + 1];
        ++start[pair.second + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<TWSimilarPicture> near(pairs.size() * 2);
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (const TWNearPicturePair& pair : pairs) {
            near[next[pair.first]++] = {pair.second, pair.distance};
            near[next[pair.second]++] = {pair.first, pair.distance};
        }
    }
    // Only pictures with a near one can open a group.
    std::vector<std::uint32_t> order;
    for (std::uint32_t picture = 0; picture < count; ++picture)
        if (start[picture + 1] > start[picture])
            order.push_back(picture);
    // Of pictures with as many pixels (the original and its copies in other formats, turned
    // or brightened), the one similar to the most others leads: a turned copy would leave
    // out what is similar to the original only the same way up.
    auto nearCount = [&](std::uint32_t picture) { return start[picture + 1] - start[picture]; };
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (pixels[a] != pixels[b])
            return pixels[a] > pixels[b];
        if (nearCount(a) != nearCount(b))
            return nearCount(a) > nearCount(b);
        return a < b;
    });
    std::vector<bool> grouped(count, false);
    std::vector<TWSimilarPictureGroup> groups;
    for (std::uint32_t first : order) {
        if (grouped[first])
            continue;
        TWSimilarPictureGroup group{{first, 0}};
        for (std::uint32_t k = start[first]; k < start[first + 1]; ++k)
            if (!grouped[near[k].picture])
                group.push_back(near[k]);
        if (group.size() < 2)
            continue;
        for (const TWSimilarPicture& member : group)
            grouped[member.picture] = true;
        std::sort(group.begin() + 1, group.end(),
                  [&](const TWSimilarPicture& a, const TWSimilarPicture& b) {
                      if (a.distance != b.distance)
                          return a.distance < b.distance;
                      if (pixels[a.picture] != pixels[b.picture])
                          return pixels[a.picture] > pixels[b.picture];
                      return a.picture < b.picture;
                  });
        groups.push_back(std::move(group));
    }
    return groups;
}
