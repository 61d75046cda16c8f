/*
 * Builds two equal-length strings from a seeded random fill, then rewrites lane 0 of stripes 0 and
 * 1 in both. The lower half of each lane equals the matching secret word, and the upper halves
 * differ by +1 in stripe 0 and -1 in stripe 1, so the XXH3 accumulators agree.
 */
#include "support/TWFastDigestCollision.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <cstdint>
#include <cstring>
#include <random>

namespace {

// Starts at bytes[7] so it ends up in the top byte: bytes 01 00 … 00 give 1.
std::uint64_t readLittleEndian64(const unsigned char* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void writeLittleEndian64(char* bytes, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
}

} // namespace

std::pair<std::string, std::string> fastDigestCollision(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string a(size, '\0');
    for (char& byte : a)
        byte = static_cast<char>(generator());
    std::string b = a;
    // Stripe s starts at byte 64 s of the input and reads the secret from byte 8 s on.
    for (int stripe = 0; stripe < 2; ++stripe) {
        // Stripe 0 reads secret bytes 0–7, stripe 1 bytes 8–15; only their low 32 bits are kept.
        const std::uint64_t secretLow = readLittleEndian64(XXH3_kSecret + 8 * stripe) & 0xffffffffu;
        // Between 0x10000000 and 0x1000ffff, so adding or subtracting 1 never carries or borrows
        // out of 32 bits.
        const std::uint64_t upper = 0x10000000u + (generator() & 0xffffu);
        const std::uint64_t upperB = stripe == 0 ? upper + 1 : upper - 1;
        writeLittleEndian64(a.data() + 64 * stripe, (upper << 32) | secretLow);
        writeLittleEndian64(b.data() + 64 * stripe, (upperB << 32) | secretLow);
    }
    return {a, b};
}
