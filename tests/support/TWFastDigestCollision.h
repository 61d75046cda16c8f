#pragma once

#include <cstddef>
#include <string>
#include <utility>

// Two byte strings of `size` bytes (at least 1024) that differ in a few bytes of their first
// kilobyte and yet have one XXH3 digest, 64-bit and 128-bit alike, as a whole and in any
// window that starts at offset 0 and is longer than 240 bytes.
//
// How: XXH3 takes long inputs in stripes of 64 bytes, each eight 8-byte lanes. For lane i of
// a stripe it adds the lane itself to accumulator i^1, and to accumulator i the product of the
// two 32-bit halves of (lane XOR secret). A lane whose lower half equals the secret's makes
// that product 0 whatever its upper half, so the upper halves of lane 0 in stripes 0 and 1
// only ever reach accumulator 1, as their sum: raising one by 1 and lowering the other by 1
// leaves every accumulator as it was.
std::pair<std::string, std::string> fastDigestCollision(std::size_t size, unsigned seed);
