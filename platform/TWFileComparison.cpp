/*
 * Compares two regular files byte by byte, each opened only if it still matches its recorded
 * version, reading both at the same offset in pieces of at most kPieceSize. A failed read or a
 * mismatch is checked against both versions again, so a file that changed while it was read
 * reports changed rather than unreadable or different. keepGoing is asked before each piece, with
 * the offset reached.
 */
#include "platform/TWFileComparison.h"

#include "platform/TWPositionalRead.h"
#include "platform/TWRegularFileOpen.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kPieceSize = 1 << 20;

bool isStill(int fd, const TWFileVersion& version) {
    auto now = TWStatSnapshot::ofDescriptor(fd);
    return now && now->isStillRegularFile(version);
}

} // namespace

TWFileComparison compareFileBytes(TWItemLocation first, const TWFileVersion& firstVersion,
                                  TWItemLocation second, const TWFileVersion& secondVersion,
                                  const std::function<bool(std::uint64_t)>& keepGoing) {
    TWFileDescriptor a = openRegularFileVersion(first, firstVersion);
    TWFileDescriptor b = openRegularFileVersion(second, secondVersion);
    if (!a || !b)
        return TWFileComparison::changed;
    // Sizes are compared only after both files open, so a file no longer at its version reports
    // changed first.
    if (firstVersion.size != secondVersion.size)
        return TWFileComparison::different;

    const std::uint64_t size = firstVersion.size;
    // A small file needs no whole piece, and the bytes are read over at once: comparing many
    // small files costs no clearing of megabytes each.
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, size));
    // Each piece has one spare byte after it; for a 3-byte file, piece is 3, the buffer 8 bytes,
    // pieceA at 0 and pieceB at 4.
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(2 * piece + 2);
    std::uint8_t* pieceA = buffer.get();
    std::uint8_t* pieceB = buffer.get() + piece + 1;
    // Empty files skip the loop and go straight to the final check.
    for (std::uint64_t offset = 0; offset < size;) {
        if (keepGoing && !keepGoing(offset))
            return TWFileComparison::cancelled;
        // For a 2.5 MiB file the pieces are 1 MiB, 1 MiB, then 0.5 MiB.
        const auto length =
            static_cast<std::size_t>(std::min<std::uint64_t>(kPieceSize, size - offset));
        if (!readExactlyAt(a.get(), pieceA, length, offset) ||
            !readExactlyAt(b.get(), pieceB, length, offset))
            return isStill(a.get(), firstVersion) && isStill(b.get(), secondVersion)
                       ? TWFileComparison::unreadable
                       : TWFileComparison::changed;
        if (std::memcmp(pieceA, pieceB, length) != 0)
            return isStill(a.get(), firstVersion) && isStill(b.get(), secondVersion)
                       ? TWFileComparison::different
                       : TWFileComparison::changed;
        offset += length;
    }
    // A file written to while it was read is no longer the version that was compared.
    if (!isStill(a.get(), firstVersion) || !isStill(b.get(), secondVersion))
        return TWFileComparison::changed;
    return TWFileComparison::same;
}
