/*
 * Checks the two content digests. The strong one must give fixed hex values and the same result
 * whether fed whole or in odd-sized pieces, including after reset and after digest. The fast one
 * must give the same result in pieces and differ when the bytes are reordered. A built collision
 * pair must fool the fast digest and fast hash but not the strong one.
 */
#include "model/TWContentsDigest.h"
#include "support/TWFastDigestCollision.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The span views the text's own bytes without copying, so it is valid only while the text lives.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(TWContentsDigestTest, StrongDigestIsSha256FedInAnyPieces) {
    EXPECT_EQ(strongDigestOf(bytesOf("")).hex(),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(strongDigestOf(bytesOf("abc")).hex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // The fixed seed makes the same data on every run. Pieces of 4093 do not divide 100000: 24
    // full pieces cover 98232 bytes, leaving a last piece of 1768.
    std::mt19937 generator(3);
    std::string data(100'000, '\0');
    for (char& c : data)
        c = static_cast<char>(generator());
    TWStrongHasher hasher;
    hasher.update(bytesOf("stale bytes that reset() must forget"));
    hasher.reset();
    for (std::size_t at = 0; at < data.size(); at += 4093)
        hasher.update(bytesOf(std::string_view(data).substr(at, 4093)));
    EXPECT_EQ(hasher.digest(), strongDigestOf(bytesOf(data)));
    // digest() starts the hasher over.
    hasher.update(bytesOf("abc"));
    EXPECT_EQ(hasher.digest(), strongDigestOf(bytesOf("abc")));
}

TEST(TWContentsDigestTest, FastDigestFedInAnyPieces) {
    std::string data(10'000, 'q');
    TWFastHasher hasher;
    for (std::size_t at = 0; at < data.size(); at += 777)
        hasher.update(bytesOf(std::string_view(data).substr(at, 777)));
    EXPECT_EQ(hasher.digest(), fastDigestOf(bytesOf(data)));
    EXPECT_NE(fastDigestOf(bytesOf("abcdefgh")), fastDigestOf(bytesOf("efghabcd")));
}

// Why the fast digest may only split: different bytes with one digest are easy to make. The
// strong digest tells them apart.
TEST(TWContentsDigestTest, FastDigestCollidesOnPurposeAndTheStrongOneDoesNot) {
    for (std::size_t size : {std::size_t{1024}, std::size_t{4096}, std::size_t{65536}}) {
        SCOPED_TRACE(size);
        // Each pair holds two different inputs of the given size.
        auto [a, b] = fastDigestCollision(size, 5);
        ASSERT_NE(a, b);
        EXPECT_EQ(fastDigestOf(bytesOf(a)), fastDigestOf(bytesOf(b)));
        EXPECT_EQ(fastHashOf(bytesOf(a)), fastHashOf(bytesOf(b)));
        EXPECT_NE(strongDigestOf(bytesOf(a)), strongDigestOf(bytesOf(b)));
    }
}

} // namespace
