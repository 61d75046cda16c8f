/*
 * Offers XXH3 from xxHash and SHA-256 from OpenSSL both as one-shot functions and as hashers fed
 * piece by piece. Each hasher owns its library state through a private State struct, which frees
 * that state in its destructor. A constructor throws bad_alloc when the state or the SHA-256
 * algorithm cannot be obtained. The strong hasher resets itself after digest(), ready for the next
 * item, while the fast hasher's digest() leaves its state as it was.
 */
#include "model/TWContentsDigest.h"

#include <openssl/evp.h>
#include <xxhash.h>

#include <cstring>
#include <new>

std::string TWStrongDigest::hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (std::uint8_t byte : bytes) {
        // High nibble first, so byte 0x3a becomes "3a".
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xf]);
    }
    return text;
}

std::array<std::uint8_t, TWFastDigest::kPackedBytes> TWFastDigest::packed() const {
    std::array<std::uint8_t, kPackedBytes> bytes{};
    // Raw copies of the two 64-bit halves, so the bytes follow this machine's byte order;
    // fromPacked copies them back the same way.
    std::memcpy(bytes.data(), &high, 8);
    std::memcpy(bytes.data() + 8, &low, 8);
    return bytes;
}

TWFastDigest TWFastDigest::fromPacked(const std::uint8_t* bytes) {
    TWFastDigest digest;
    std::memcpy(&digest.high, bytes, 8);
    std::memcpy(&digest.low, bytes + 8, 8);
    return digest;
}

TWFastDigest fastDigestOf(std::span<const std::uint8_t> bytes) {
    XXH128_hash_t hash = XXH3_128bits(bytes.data(), bytes.size());
    return {hash.high64, hash.low64};
}

std::uint64_t fastHashOf(std::span<const std::uint8_t> bytes) {
    return XXH3_64bits(bytes.data(), bytes.size());
}

TWStrongDigest strongDigestOf(std::span<const std::uint8_t> bytes) {
    TWStrongHasher hasher;
    hasher.update(bytes);
    return hasher.digest();
}

// ---- Fast digests piece by piece ----

struct TWFastHasher::State {
    // Null when allocation fails; the constructor checks for that and throws.
    XXH3_state_t* state = XXH3_createState();
    ~State() { XXH3_freeState(state); }
};

TWFastHasher::TWFastHasher() : state_(std::make_unique<State>()) {
    if (!state_->state)
        throw std::bad_alloc();
    reset();
}

TWFastHasher::~TWFastHasher() = default;

void TWFastHasher::update(std::span<const std::uint8_t> bytes) {
    XXH3_128bits_update(state_->state, bytes.data(), bytes.size());
}

TWFastDigest TWFastHasher::digest() const {
    XXH128_hash_t hash = XXH3_128bits_digest(state_->state);
    return {hash.high64, hash.low64};
}

void TWFastHasher::reset() {
    XXH3_128bits_reset(state_->state);
}

// ---- Strong digests piece by piece ----

namespace {

// Fetched once: looking the algorithm up by name for every file would cost more than
// hashing a small one.
const EVP_MD* sha256() {
    // A function-local static, so it is fetched once and initialised only once even with several
    // threads; it is null when the fetch fails, which makes each constructor throw.
    static EVP_MD* md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

} // namespace

struct TWStrongHasher::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(context); }
};

TWStrongHasher::TWStrongHasher() : state_(std::make_unique<State>()) {
    if (!state_->context || !sha256())
        throw std::bad_alloc();
    reset();
}

TWStrongHasher::~TWStrongHasher() = default;

void TWStrongHasher::update(std::span<const std::uint8_t> bytes) {
    // An empty span adds nothing, so no call is made for it.
    if (!bytes.empty())
        EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
}

void TWStrongHasher::updateWithLength(std::uint64_t length) {
    std::uint8_t bytes[8];
    // Little-endian whatever the machine, so digests agree across machines; for example, 258 gives
    // 02 01 00 00 00 00 00 00.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
    update(bytes);
}

TWStrongDigest TWStrongHasher::digest() {
    TWStrongDigest result;
    unsigned length = 0;
    EVP_DigestFinal_ex(state_->context, result.bytes.data(), &length);
    // Reset at once, so the same hasher starts the next item fresh.
    reset();
    return result;
}

void TWStrongHasher::reset() {
    EVP_DigestInit_ex(state_->context, sha256(), nullptr);
}

void TWStrongHasher::copyFrom(const TWStrongHasher& other) {
    EVP_MD_CTX_copy_ex(state_->context, other.state_->context);
}
