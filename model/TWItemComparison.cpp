/*
 * Compares two items against the snapshots taken when they were seen, giving same, different,
 * changed, unreadable or cancelled. Comparer::compare works by kind: regular files go to
 * compareFileBytes, with progress reported through keepGoing; links are compared by the file they
 * lead to at the top level and by their target text below it; folders are compared recursively by
 * sorted names; any other item is compared by device number. For anything but a regular file, an
 * outcome of same is checked against the snapshots once more, so a change made during the
 * comparison shows as changed.
 */
#include "model/TWItemComparison.h"

#include "platform/TWContentsReader.h"
#include "platform/TWFileComparison.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWFolderListing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// Folders below a package are compared this deep at most; deeper ones count as different,
// so that the comparison never runs out of descriptors.
constexpr int kDeepestFolder = 128;

std::optional<std::string> linkTarget(TWItemLocation item) {
    // The buffer doubles until readlinkat returns less than its size, since a result that fills it
    // may be truncated: a 300-byte target reads as 256 bytes, then fits in 512.
    std::string target(256, '\0');
    for (;;) {
        ssize_t length = ::readlinkat(item.directoryFd, item.name, target.data(), target.size());
        if (length < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The entry names of an open folder, sorted; nothing when it cannot be listed.
std::optional<std::vector<std::string>> sortedNames(int folderFd) {
    auto listing = TWFolderListing::read(folderFd, 0, false);
    if (!listing)
        return std::nullopt;
    std::vector<std::string> names;
    names.reserve(listing->size());
    for (std::size_t k = 0; k < listing->size(); ++k)
        names.emplace_back(listing->nameAt(k));
    std::sort(names.begin(), names.end());
    return names;
}

int openFolder(TWItemLocation item) {
    return retryOnInterrupt([&] {
        // O_NOFOLLOW makes a link standing in place of the folder fail to open, so the walk never
        // passes through a link.
        return ::openat(item.directoryFd, item.name,
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
}

bool isStill(TWItemLocation item, const TWStatSnapshot& seen) {
    auto now = TWStatSnapshot::of(item);
    return now && now->isStillAsSeen(seen);
}

bool sameDeviceNumber(TWItemLocation a, TWItemLocation b) {
    struct stat infoA {
    }, infoB{};
    // Both entries are examined themselves, not what a link leads to; st_rdev is the device a
    // device node stands for, and a failed stat counts as different.
    return ::fstatat(a.directoryFd, a.name, &infoA, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(b.directoryFd, b.name, &infoB, AT_SYMLINK_NOFOLLOW) == 0 &&
           infoA.st_rdev == infoB.st_rdev;
}

class Comparer {
public:
    explicit Comparer(const std::function<bool(std::uint64_t)>& keepGoing)
        : keepGoing_(keepGoing) {}

    TWItemComparison compare(TWItemLocation a, const TWStatSnapshot& seenA, TWItemLocation b,
                             const TWStatSnapshot& seenB, int depth) {
        // Items of different kinds are different only if both are still as seen; otherwise one may
        // have been replaced since, which is changed.
        if (seenA.type() != seenB.type())
            return isStill(a, seenA) && isStill(b, seenB) ? TWItemComparison::different
                                                          : TWItemComparison::changed;
        // Regular files go straight to compareFileBytes with their recorded versions, bypassing
        // the isStill checks below.
        if (seenA.isRegularFile())
            return compareFiles(a, seenA, b, seenB);
        if (!isStill(a, seenA) || !isStill(b, seenB))
            return TWItemComparison::changed;
        TWItemComparison outcome = TWItemComparison::same;
        if (seenA.isSymbolicLink() && depth == 0) {
            // As the search compared them: by the file they lead to.
            auto targetA = TWContentsReader::readLinkTarget(a, &seenA.identity);
            auto targetB = TWContentsReader::readLinkTarget(b, &seenB.identity);
            outcome = targetA && targetB && *targetA == *targetB ? TWItemComparison::same
                                                                 : TWItemComparison::different;
        } else if (seenA.isSymbolicLink()) {
            // Inside a package, as a package's digest takes them: by their target texts.
            auto targetA = linkTarget(a);
            auto targetB = linkTarget(b);
            outcome = targetA && targetB && *targetA == *targetB ? TWItemComparison::same
                                                                 : TWItemComparison::different;
        } else if (seenA.isDirectory()) {
            outcome = compareFolders(a, b, depth);
        } else {
            outcome = sameDeviceNumber(a, b) ? TWItemComparison::same : TWItemComparison::different;
        }
        // Checked again afterwards: what was compared is still what was expected.
        if (outcome == TWItemComparison::same && (!isStill(a, seenA) || !isStill(b, seenB)))
            return TWItemComparison::changed;
        return outcome;
    }

private:
    TWItemComparison compareFiles(TWItemLocation a, const TWStatSnapshot& seenA, TWItemLocation b,
                                  const TWStatSnapshot& seenB) {
        // done_ runs across the whole comparison, so keepGoing gets the bytes of earlier files
        // plus those compared in this one.
        const std::uint64_t before = done_;
        const TWFileComparison result =
            compareFileBytes(a, seenA.version(), b, seenB.version(), [&](std::uint64_t compared) {
                done_ = before + compared;
                return !keepGoing_ || keepGoing_(done_);
            });
        // Set to the full size afterwards, so progress advances by the file's whole size even when
        // the comparison stopped early.
        done_ = before + seenA.size;
        switch (result) {
        case TWFileComparison::same:
            return TWItemComparison::same;
        case TWFileComparison::different:
            return TWItemComparison::different;
        case TWFileComparison::changed:
            return TWItemComparison::changed;
        case TWFileComparison::unreadable:
            return TWItemComparison::unreadable;
        case TWFileComparison::cancelled:
            break;
        }
        return TWItemComparison::cancelled;
    }

    // Everything below two folders: the same names, each of the same kind and the same.
    TWItemComparison compareFolders(TWItemLocation a, TWItemLocation b, int depth) {
        if (depth > kDeepestFolder)
            return TWItemComparison::different;
        TWFileDescriptor folderA(openFolder(a));
        TWFileDescriptor folderB(openFolder(b));
        // A folder that cannot be opened, including one replaced by a link, makes the pair
        // unreadable.
        if (!folderA || !folderB)
            return TWItemComparison::unreadable;
        auto namesA = sortedNames(folderA.get());
        auto namesB = sortedNames(folderB.get());
        if (!namesA || !namesB)
            return TWItemComparison::unreadable;
        // The name lists are sorted, so an extra or missing entry shows up as different before any
        // entry is examined.
        if (*namesA != *namesB)
            return TWItemComparison::different;
        for (const std::string& name : *namesA) {
            TWItemLocation entryA{folderA.get(), name.c_str()};
            TWItemLocation entryB{folderB.get(), name.c_str()};
            // Inside a package nothing was seen by the search: each entry is taken as it is
            // now, and must stay so while it is compared.
            auto nowA = TWStatSnapshot::of(entryA);
            auto nowB = TWStatSnapshot::of(entryB);
            if (!nowA || !nowB)
                return TWItemComparison::different;
            const TWItemComparison outcome = compare(entryA, *nowA, entryB, *nowB, depth + 1);
            // The first outcome other than same ends the walk; changed below the top is reported
            // as different, while unreadable and cancelled pass up as they are.
            if (outcome != TWItemComparison::same)
                return outcome == TWItemComparison::changed ? TWItemComparison::different : outcome;
        }
        return TWItemComparison::same;
    }

    // Held by reference, so the function given to compareItemsAsSeen must outlive the Comparer; it
    // does, since the Comparer lives only for that call.
    const std::function<bool(std::uint64_t)>& keepGoing_;
    std::uint64_t done_ = 0;
};

} // namespace

TWItemComparison compareItemsAsSeen(TWItemLocation a, const TWStatSnapshot& seenA, TWItemLocation b,
                                    const TWStatSnapshot& seenB,
                                    const std::function<bool(std::uint64_t)>& keepGoing) {
    // Depth 0 marks the items themselves, the only ones whose links are compared by the file they
    // lead to.
    return Comparer(keepGoing).compare(a, seenA, b, seenB, 0);
}
