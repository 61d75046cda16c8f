/*
 * Decides, just before acting on a duplicate, whether it and the copy to be kept are still regular
 * files in the versions expected and still hold the same bytes. Both versions are checked against
 * fresh stats before any byte is read, then compareFileBytes reads both; when that reports a
 * change, one more stat of the file decides which side moved.
 */
#include "model/TWKeptCopyCheck.h"

#include "platform/TWFileComparison.h"

namespace {

// True only when a fresh stat at the node's current location yields a snapshot of a regular file
// whose version equals the one given; no snapshot at all gives false.
bool isStill(const TWFileSystemPath& node, const TWFileVersion& version) {
    const TWNodeLocation where = node.locate();
    auto now = TWStatSnapshot::of(where.get());
    return now && now->isRegularFile() && now->version() == version;
}

} // namespace

TWKeptCopyCheck checkAgainstKeptCopy(const TWFileSystemPath& kept, const TWFileVersion& keptVersion,
                                     const TWFileSystemPath& file,
                                     const std::function<bool(std::uint64_t)>& keepGoing) {
    const auto keptSeen = kept.seenStat();
    const auto fileSeen = file.seenStat();
    if (!keptSeen || !fileSeen || !keptSeen->isRegularFile() || !fileSeen->isRegularFile())
        return TWKeptCopyCheck::notRegular;
    const TWFileVersion fileVersion = fileSeen->version();
    // The file is checked before the kept copy, so when both have changed the result is
    // fileChanged.
    if (!isStill(file, fileVersion))
        return TWKeptCopyCheck::fileChanged;
    if (!isStill(kept, keptVersion))
        return TWKeptCopyCheck::keptChanged;

    const TWNodeLocation keptWhere = kept.locate();
    const TWNodeLocation fileWhere = file.locate();
    switch (compareFileBytes(keptWhere.get(), keptVersion, fileWhere.get(), fileVersion,
                             keepGoing)) {
    case TWFileComparison::same:
        return TWKeptCopyCheck::same;
    case TWFileComparison::different:
        return TWKeptCopyCheck::different;
    case TWFileComparison::unreadable:
        return TWKeptCopyCheck::unreadable;
    case TWFileComparison::cancelled:
        return TWKeptCopyCheck::cancelled;
    case TWFileComparison::changed:
        break;
    }
    // Changed while being read, or between the look above and the reading: say which.
    if (!isStill(file, fileVersion))
        return TWKeptCopyCheck::fileChanged;
    // A file that still matches puts the change on the kept copy, without a second stat of it.
    return TWKeptCopyCheck::keptChanged;
}
