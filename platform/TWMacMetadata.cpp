#include "platform/TWMacMetadata.h"

#include "platform/TWAppleDouble.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWItemAttribute.h"
#include "platform/TWPathText.h"
#include "platform/TWPositionalRead.h"
#include "platform/TWRegularFileOpen.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kPieceSize = 64 * 1024;
// Linux refuses attribute values above 64 KiB (XATTR_SIZE_MAX), so nothing larger is real.
constexpr std::size_t kMaxAttributeSize = 64 * 1024;
constexpr int kAttributeReadAttempts = 3;

bool hasName(TWItemLocation item) {
    return item.name != nullptr && item.name[0] != '\0';
}

// One attribute call for the item, skipped where its file system is known to keep none, and
// teaching the walk's memory when the file system says so.
ssize_t attributeOf(TWItemLocation item, TWAttributeFileSystem fileSystem, const char* attribute,
                    void* value, std::size_t size) {
    if (fileSystem.support && !fileSystem.support->mayKeep(fileSystem.device)) {
        errno = ENOTSUP;
        return -1;
    }
    const ssize_t n = readItemAttribute(item, attribute, value, size);
    if (n < 0 && errno == ENOTSUP && fileSystem.support)
        fileSystem.support->noteKeepsNone(fileSystem.device);
    return n;
}

// The whole value of an attribute of the item, or nothing when it is absent, unreadable or
// implausibly large. `expectedSize` saves the size query when the value is known to be small.
std::optional<std::vector<std::uint8_t>> readAttribute(TWItemLocation item,
                                                       TWAttributeFileSystem fileSystem,
                                                       const char* attribute,
                                                       std::size_t expectedSize) {
    std::vector<std::uint8_t> value(expectedSize);
    if (expectedSize > 0) {
        ssize_t n = attributeOf(item, fileSystem, attribute, value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    // The value may change between the size query and the read; ERANGE then means "ask again".
    for (int attempt = 0; attempt < kAttributeReadAttempts; ++attempt) {
        ssize_t size = attributeOf(item, fileSystem, attribute, nullptr, 0);
        if (size < 0 || static_cast<std::size_t>(size) > kMaxAttributeSize)
            return std::nullopt;
        value.resize(static_cast<std::size_t>(size));
        if (size == 0)
            return value;
        ssize_t n = attributeOf(item, fileSystem, attribute, value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
    return std::nullopt;
}

// "._NAME" beside the item, as a name for openat relative to the item's folder descriptor;
// empty when the item cannot have a companion.
std::string companionName(std::string_view name) {
    const TWPathText::Split split = TWPathText::splitPath(name);
    const std::string& base = split.name;
    // A companion's own companion would be "._._NAME": such names are never metadata.
    if (base.empty() || base == "." || base == ".." || base.starts_with("._"))
        return {};
    return TWPathText::join(split.folder, "._" + base);
}

struct TWCompanionFile {
    TWFileDescriptor fd;
    TWAppleDoubleContents contents;
};

std::optional<TWCompanionFile> openCompanion(TWItemLocation item, TWCompanionHint hint) {
    if (hint == TWCompanionHint::absent)
        return std::nullopt;
    const std::string name = companionName(item.name);
    if (name.empty())
        return std::nullopt;
    // Nothing but a regular file is ever opened under that name: a FIFO or a device named
    // like a companion is passed over.
    struct stat status {};
    TWFileDescriptor fd = openRegularFileForReading({item.directoryFd, name.c_str()}, 0, &status);
    if (!fd || status.st_size < 0)
        return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    std::vector<std::uint8_t> header(
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kAppleDoubleHeaderReadSize)));
    ssize_t n = readAt(fd.get(), header.data(), header.size(), 0);
    if (n < 0)
        return std::nullopt;
    // A file that shrank since fstat has a shorter header; the parser judges what is there.
    header.resize(static_cast<std::size_t>(n));
    std::optional<TWAppleDoubleContents> contents = parseAppleDouble(header, fileSize);
    if (!contents)
        return std::nullopt;
    return TWCompanionFile{std::move(fd), *contents};
}

} // namespace

namespace TWMacMetadata {

std::optional<TWFinderInfo> readFinderInfo(TWItemLocation item, TWCompanionHint companion,
                                           TWAttributeFileSystem fileSystem) {
    if (!hasName(item))
        return std::nullopt;
    if (auto value = readAttribute(item, fileSystem, kFinderInfoAttribute, TWFinderInfo::kSize))
        if (auto info = parseFinderInfo(*value))
            return info;
    if (auto file = openCompanion(item, companion))
        return file->contents.finderInfo;
    return std::nullopt;
}

std::uint64_t resourceForkSize(TWItemLocation item, TWCompanionHint companion,
                               TWAttributeFileSystem fileSystem) {
    if (!hasName(item))
        return 0;
    ssize_t size = attributeOf(item, fileSystem, kResourceForkAttribute, nullptr, 0);
    if (size >= 0)
        return static_cast<std::uint64_t>(size);
    if (auto file = openCompanion(item, companion))
        return file->contents.resourceForkLength;
    return 0;
}

bool readResourceFork(TWItemLocation item, TWCompanionHint companion,
                      const std::function<void(std::span<const std::uint8_t>)>& consume) {
    if (!hasName(item))
        return true;
    if (readItemAttribute(item, kResourceForkAttribute, nullptr, 0) >= 0) {
        // The attribute exists: it is the fork, and failing to read it is an error, not a
        // reason to look at the companion instead.
        std::optional<std::vector<std::uint8_t>> value =
            readAttribute(item, {}, kResourceForkAttribute, 0);
        if (!value)
            return false;
        std::span<const std::uint8_t> rest(*value);
        while (!rest.empty()) {
            const std::size_t piece = std::min(rest.size(), kPieceSize);
            consume(rest.first(piece));
            rest = rest.subspan(piece);
        }
        return true;
    }

    std::optional<TWCompanionFile> file = openCompanion(item, companion);
    if (!file || file->contents.resourceForkLength == 0)
        return true;
    std::uint64_t offset = file->contents.resourceForkOffset;
    std::uint64_t remaining = file->contents.resourceForkLength;
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kPieceSize)));
    while (remaining > 0) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kPieceSize));
        ssize_t n = readAt(file->fd.get(), buffer.data(), piece, offset);
        if (n != static_cast<ssize_t>(piece))
            return false;
        consume(std::span<const std::uint8_t>(buffer.data(), piece));
        offset += piece;
        remaining -= piece;
    }
    return true;
}

} // namespace TWMacMetadata
