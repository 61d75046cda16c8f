#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

// Two kinds of digest, for two different promises.
//
// A fast digest (XXH3-128) is cheap enough to take of every candidate's first and last bytes.
// Unequal fast digests prove that two byte strings differ; equal ones prove nothing, since
// pairs of different inputs with one XXH3 digest can be made on purpose. The search uses them
// only to split candidates.
//
// A strong digest (SHA-256) vouches for equality: no two different inputs with one SHA-256
// digest are known. The search uses it where comparing the bytes side by side is not
// practical: files of at most one head's length, whose bytes it reads in one piece, packages
// and resource forks.

struct TWFastDigest {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    bool operator==(const TWFastDigest&) const = default;
    auto operator<=>(const TWFastDigest&) const = default;

    // As 16 bytes, the high half first, each half in this machine's byte order: the form the
    // digest cache keeps. fromPacked() reads 16 bytes back.
    static constexpr std::size_t kPackedBytes = 16;
    std::array<std::uint8_t, kPackedBytes> packed() const;
    static TWFastDigest fromPacked(const std::uint8_t* bytes);
};

struct TWStrongDigest {
    std::array<std::uint8_t, 32> bytes{};
    bool operator==(const TWStrongDigest&) const = default;
    auto operator<=>(const TWStrongDigest&) const = default;
    // 64 lowercase hexadecimal digits.
    std::string hex() const;
};

TWFastDigest fastDigestOf(std::span<const std::uint8_t> bytes);
TWStrongDigest strongDigestOf(std::span<const std::uint8_t> bytes);
// A 64-bit fast hash, for hash tables and for bucketing pieces of files.
std::uint64_t fastHashOf(std::span<const std::uint8_t> bytes);

// A fast digest fed piece by piece.
class TWFastHasher {
public:
    TWFastHasher();
    ~TWFastHasher();
    TWFastHasher(const TWFastHasher&) = delete;
    TWFastHasher& operator=(const TWFastHasher&) = delete;
    void update(std::span<const std::uint8_t> bytes);
    TWFastDigest digest() const;
    void reset();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A strong digest fed piece by piece; reset() starts over without allocating.
class TWStrongHasher {
public:
    TWStrongHasher();
    ~TWStrongHasher();
    TWStrongHasher(const TWStrongHasher&) = delete;
    TWStrongHasher& operator=(const TWStrongHasher&) = delete;
    void update(std::span<const std::uint8_t> bytes);
    // Frames a length, so that a stream of several items cannot be read two ways.
    void updateWithLength(std::uint64_t length);
    TWStrongDigest digest();
    void reset();
    // Takes over the state of `other`, as if fed the same bytes.
    void copyFrom(const TWStrongHasher& other);

private:
    struct State;
    std::unique_ptr<State> state_;
};
