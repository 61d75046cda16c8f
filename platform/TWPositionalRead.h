#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Reads at a position (pread) without moving the descriptor's offset, going on after short
// reads and interrupted calls: the one read loop of every reader of file contents.

// Reads up to `length` bytes at `offset`, stopping early only at the end of the file. Returns
// the count read, or -1 when a read failed (errno says why).
ssize_t readAt(int fd, void* into, std::size_t length, std::uint64_t offset);

// Reads exactly `length` bytes at `offset`; false when the file ends first or a read fails.
bool readExactlyAt(int fd, void* into, std::size_t length, std::uint64_t offset);
