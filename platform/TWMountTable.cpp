/*
 * Builds the mount table from the text of /proc/self/mountinfo: each line is split at single
 * spaces, its fields have the kernel's octal escapes undone, and it becomes one Entry; a line that
 * fails any check is dropped without error. parse also records each device's type, so
 * isOnPseudoFileSystem answers from a hash lookup before it falls back to the folder's magic
 * number. isMountPoint and mountPointHolding scan the entries by path text alone.
 */
#include "platform/TWMountTable.h"

#include "platform/TWKernelTextFile.h"
#include "platform/TWPathText.h"
#include "platform/TWPseudoFileSystems.h"

#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>

namespace {

// The kernel writes space, tab, newline and backslash in the fields as three octal digits.
std::string unescaped(std::string_view field) {
    // Each escape is three octal digits read as one byte: "\040" gives 0*64 + 4*8 + 0 = 32, a
    // space, and i then skips the digits. A backslash without three octal digits after it inside
    // the field is copied as written.
    std::string text;
    text.reserve(field.size());
    auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) &&
            isOctal(field[i + 2]) && isOctal(field[i + 3])) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        text += field[i];
    }
    return text;
}

// Split at every separator: the kernel writes exactly one space between fields, and a mount
// made with an empty source shows as an empty field that must keep its place.
std::vector<std::string_view> split(std::string_view text, char separator) {
    // Adjacent separators give empty parts: "a,,b" gives {"a", "", "b"}, an empty text gives one
    // empty part, and a trailing separator gives a trailing empty part.
    std::vector<std::string_view> parts;
    for (;;) {
        std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        text.remove_prefix(end + 1);
    }
}

std::vector<std::string> unescapedOptions(std::string_view field) {
    std::vector<std::string> options;
    for (std::string_view option : split(field, ','))
        options.push_back(unescaped(option));
    return options;
}

// True only when the whole text is one number that fits Number: "", "12x" and an out-of-range
// value all fail, and the caller then drops the line.
template <typename Number> bool parseNumber(std::string_view text, Number& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

// Only an option that is exactly "ro" counts; "rw" or "errors=remount-ro" does not.
bool TWMountTable::Entry::isReadOnly() const {
    auto has = [](const std::vector<std::string>& options) {
        return std::find(options.begin(), options.end(), "ro") != options.end();
    };
    return has(mountOptions) || has(superOptions);
}

TWMountTable TWMountTable::read() {
    return parse(readKernelTextFile("/proc/self/mountinfo"));
}

TWMountTable TWMountTable::parse(std::string_view mountinfo) {
    // mount-id parent-id major:minor root mount-point mount-options [optional...] - type
    // source super-options
    constexpr std::size_t kFixedFields = 6;
    TWMountTable table;
    while (!mountinfo.empty()) {
        std::size_t end = mountinfo.find('\n');
        std::string_view line = mountinfo.substr(0, end);
        mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);

        std::vector<std::string_view> fields = split(line, ' ');
        // Six fixed fields, the lone "-" and the type make eight, so a shorter line cannot hold a
        // type.
        if (fields.size() < kFixedFields + 2)
            continue;
        // The optional fields end at a lone "-"; no earlier field can be one, since roots
        // and mount points are paths and the options start with "ro" or "rw".
        auto separator = std::find(fields.begin() + kFixedFields, fields.end(), "-");
        if (separator == fields.end() || separator + 1 == fields.end())
            continue;
        Entry entry;
        std::string_view device = fields[2];
        std::size_t colon = device.find(':');
        unsigned major = 0, minor = 0;
        // The device field must be two numbers joined by a colon: "8:1" gives major 8 and minor 1,
        // which makedev combines into one number.
        if (!parseNumber(fields[0], entry.mountId) || !parseNumber(fields[1], entry.parentId) ||
            colon == std::string_view::npos || !parseNumber(device.substr(0, colon), major) ||
            !parseNumber(device.substr(colon + 1), minor))
            continue;
        entry.device = makedev(major, minor);
        entry.root = unescaped(fields[3]);
        entry.mountPoint = unescaped(fields[4]);
        if (!entry.mountPoint.starts_with('/'))
            continue;
        entry.mountOptions = unescapedOptions(fields[5]);
        entry.type = unescaped(separator[1]);
        if (separator + 2 < fields.end())
            entry.source = unescaped(separator[2]);
        if (separator + 3 < fields.end())
            entry.superOptions = unescapedOptions(separator[3]);

        // A device that appears on several lines keeps the type of its last line, because each
        // later line overwrites the earlier one.
        table.typeByDevice_[entry.device] = entry.type;
        table.entries_.push_back(std::move(entry));
    }
    return table;
}

bool TWMountTable::isOnPseudoFileSystem(int folderFd, std::uint64_t device) const {
    if (auto found = typeByDevice_.find(device); found != typeByDevice_.end())
        return isPseudoFileSystemType(found->second);
    return hasPseudoFileSystemMagic(folderFd);
}

bool TWMountTable::isMountPoint(std::string_view path) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [path](const Entry& entry) { return entry.mountPoint == path; });
}

// Keeps the longest mount point that holds the path: with "/", "/home" and "/home/u" listed,
// "/home/u/x" gives "/home/u". Because the comparison is strict, the first of several equal-length
// matches wins, and with no match best stays empty.
std::string TWMountTable::mountPointHolding(std::string_view path) const {
    std::string_view best;
    for (const Entry& entry : entries_)
        if (entry.mountPoint.size() > best.size() &&
            TWPathText::isAtOrBelow(entry.mountPoint, path))
            best = entry.mountPoint;
    return std::string(best);
}
