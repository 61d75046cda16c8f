#pragma once

#include <cstdint>

// What a group of similar pictures knows of one member: its size as shown, how alike it is to
// the group's first picture, and which members hold exactly the same bytes.
struct TWPictureFacts {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // In per cent of the fingerprint's bits that agree with the first picture's (100 for the
    // first picture itself).
    std::uint8_t similarity = 100;
    // 0: no other member holds the same bytes; otherwise the members with the same number
    // hold the same bytes (the engine's exact comparison).
    std::uint32_t identicalSet = 0;

    std::uint64_t pixels() const { return std::uint64_t{width} * height; }
    bool operator==(const TWPictureFacts&) const = default;
};
