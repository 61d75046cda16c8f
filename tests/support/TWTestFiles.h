#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small things tests do to and with files outside a TWFixtureTree.

// The file's bytes, whole; empty when it cannot be read.
std::string readFile(const std::string& path);
// The inode of the item at `path` itself (not followed); 0 when there is none.
std::uint64_t inodeOf(const std::string& path);
// `size` bytes that look random and are the same for the same seed.
std::string randomBytes(std::size_t size, unsigned seed);
// Overwrites one byte of a file in place and puts its modification time back, as a careless
// tool might: only the change time tells. False when the file could not be edited so.
bool editInPlaceKeepingTime(const std::string& path, std::uint64_t offset = 0, char byte = '#');
// The names in a folder, sorted, without "." and ".."; empty when it cannot be listed.
std::vector<std::string> namesIn(const std::string& folder);
