/*
 * Answers, for each group of files about to go, whether one staying copy is still what the search
 * saw and matches every moving file. check walks the groups in order: it first requires every
 * moving item to be unchanged, then tries each unchanged staying copy with a Comparer, which
 * recurses into folders, compares regular files by bytes, links by target and other items by
 * device number, and rechecks each item's version around the comparison. Progress is a running
 * byte count across groups, set at the end of each group to its start plus the sizes of its moving
 * items, so it ends at the bytesToCompare total.
 */
#include "results/TWKeptCopyCheck.h"

#include "platform/TWContentsReader.h"
#include "platform/TWFileComparison.h"
#include "platform/TWFileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

using Progress = std::function<bool(std::uint64_t)>;

// cancelled is passed up unchanged through nested folder comparisons so one cancel stops the whole
// check.
enum class Outcome { same, different, cancelled };

// Folders below a package are compared this deep at most; deeper ones count as different,
// so that the comparison never runs out of descriptors.
constexpr int kDeepestFolder = 128;

// readlinkat does not add a terminator and truncates silently, so a result that fills the buffer
// may be cut short; the buffer then doubles (256, 512, 1024, ...) until the length comes back
// smaller than it. Returns nothing when the item cannot be read as a link.
std::optional<std::string> linkTarget(int folderFd, const char* name) {
    std::string target(256, '\0');
    for (;;) {
        ssize_t length = ::readlinkat(folderFd, name, target.data(), target.size());
        if (length < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The entry names of an open folder ("." and ".." left out), sorted; nothing when it
// cannot be listed. The descriptor stays the caller's.
std::optional<std::vector<std::string>> sortedNames(int folderFd) {
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // listed and the caller's descriptor stays open.
    int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return std::nullopt;
    DIR* folder = ::fdopendir(copy);
    if (!folder) {
        ::close(copy);
        return std::nullopt;
    }
    ::rewinddir(folder);
    std::vector<std::string> names;
    // readdir returns null both at the end and on an error; errno, cleared first, tells the two
    // apart.
    errno = 0;
    while (dirent* entry = ::readdir(folder)) {
        std::string name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    bool failed = errno != 0;
    ::closedir(folder);
    if (failed)
        return std::nullopt;
    // Sorting lets two listings be compared for equality whatever order the file system returns
    // them in.
    std::sort(names.begin(), names.end());
    return names;
}

int openFolder(int parentFd, const char* name) {
    return retryOnInterrupt([&] {
        // O_NOFOLLOW refuses a link in place of the folder, so the comparison never leaves the
        // tree through a link.
        return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    });
}

// Holds the byte count for one staying copy's comparison against all moving items; progress_ is a
// reference, so the Progress passed in must outlive the Comparer.
class Comparer {
public:
    Comparer(const Progress& progress, std::uint64_t done) : progress_(progress), done_(done) {}

    std::uint64_t bytesDone() const { return done_; }

    // Two items that are each expected to be exactly `versionA` and `versionB`.
    Outcome compare(TWItemLocation a, const TWStatSnapshot& seenA, TWItemLocation b,
                    const TWStatSnapshot& seenB, int depth) {
        // Items of different kinds (file against folder, link against file) are different at once.
        if ((seenA.mode & S_IFMT) != (seenB.mode & S_IFMT))
            return Outcome::different;
        // A regular file is checked against its expected version inside compareFileBytes, so it
        // skips the isStill checks used for the other kinds.
        if (seenA.isRegularFile())
            return compareFiles(a, seenA, b, seenB);
        if (!isStill(a, seenA) || !isStill(b, seenB))
            return Outcome::different;
        Outcome outcome = Outcome::same;
        if (seenA.isSymbolicLink() && depth == 0) {
            // As the search compared them: by the file they lead to.
            auto targetA = TWContentsReader::readLinkTarget(a, &seenA.identity);
            auto targetB = TWContentsReader::readLinkTarget(b, &seenB.identity);
            outcome = targetA && targetB && *targetA == *targetB ? Outcome::same
                                                                 : Outcome::different;
        } else if (seenA.isSymbolicLink()) {
            // Inside a package, as a package's digest takes them: by their target texts.
            auto targetA = linkTarget(a.directoryFd, a.name);
            auto targetB = linkTarget(b.directoryFd, b.name);
            outcome = targetA && targetB && *targetA == *targetB ? Outcome::same
                                                                 : Outcome::different;
        } else if (seenA.isDirectory()) {
            outcome = compareFolders(a, b, depth);
        } else {
            // FIFOs and devices are never opened: fstatat without following links reads only their
            // device numbers.
            outcome = sameDeviceNumber(a, b) ? Outcome::same : Outcome::different;
        }
        // Checked again afterwards: what was compared is still what was expected.
        if (outcome == Outcome::same && (!isStill(a, seenA) || !isStill(b, seenB)))
            return Outcome::different;
        return outcome;
    }

private:
    static bool isStill(TWItemLocation item, const TWStatSnapshot& seen) {
        auto now = TWStatSnapshot::of(item);
        // Both version and mode must match, so a chmod since the search also counts as changed.
        return now && now->version() == seen.version() && now->mode == seen.mode;
    }

    static bool sameDeviceNumber(TWItemLocation a, TWItemLocation b) {
        struct stat infoA {}, infoB {};
        return ::fstatat(a.directoryFd, a.name, &infoA, AT_SYMLINK_NOFOLLOW) == 0 &&
               ::fstatat(b.directoryFd, b.name, &infoB, AT_SYMLINK_NOFOLLOW) == 0 &&
               infoA.st_rdev == infoB.st_rdev;
    }

    Outcome compareFiles(TWItemLocation a, const TWStatSnapshot& seenA, TWItemLocation b,
                         const TWStatSnapshot& seenB) {
        // Progress reported during the comparison is `before` plus the bytes compared so far;
        // afterwards the count is set to before plus the whole size of a, even when the comparison
        // stopped early, so later progress does not depend on where it stopped.
        const std::uint64_t before = done_;
        bool cancelled = false;
        TWFileComparison result =
            compareFileBytes(a, seenA.version(), b, seenB.version(), [&](std::uint64_t compared) {
                done_ = before + compared;
                if (progress_ && !progress_(done_))
                    cancelled = true;
                return !cancelled;
            });
        done_ = before + seenA.size;
        if (result == TWFileComparison::cancelled || cancelled)
            return Outcome::cancelled;
        return result == TWFileComparison::same ? Outcome::same : Outcome::different;
    }

    // Everything below two folders: the same names, each of the same kind and the same.
    Outcome compareFolders(TWItemLocation a, TWItemLocation b, int depth) {
        // Each open level holds two descriptors, so depths 0 to 128 hold at most 258 at once;
        // deeper trees count as different.
        if (depth > kDeepestFolder)
            return Outcome::different;
        TWFileDescriptor folderA(openFolder(a.directoryFd, a.name));
        TWFileDescriptor folderB(openFolder(b.directoryFd, b.name));
        if (!folderA || !folderB)
            return Outcome::different;
        auto namesA = sortedNames(folderA.get());
        auto namesB = sortedNames(folderB.get());
        // Differing name lists, including one extra or missing entry on either side, make the
        // folders different before any content is read.
        if (!namesA || !namesB || *namesA != *namesB)
            return Outcome::different;
        for (const std::string& name : *namesA) {
            TWItemLocation entryA{folderA.get(), name.c_str()};
            TWItemLocation entryB{folderB.get(), name.c_str()};
            // Inside a package nothing was seen by the search: each entry is taken as it is
            // now, and must stay so while it is compared.
            auto nowA = TWStatSnapshot::of(entryA);
            auto nowB = TWStatSnapshot::of(entryB);
            if (!nowA || !nowB)
                return Outcome::different;
            Outcome outcome = compare(entryA, *nowA, entryB, *nowB, depth + 1);
            // The first entry that is not the same decides, whether different or cancelled.
            if (outcome != Outcome::same)
                return outcome;
        }
        return Outcome::same;
    }

    const Progress& progress_;
    std::uint64_t done_;
};

// A whole folder counts its recorded total; an item the search never saw counts 0. Example: a
// moving folder of 3 MB recorded plus a 1 MB file gives 4 MB to bytesToCompare.
std::uint64_t sizeOf(const TWKeptCopyCheck::Item& item) {
    if (item.recordedFolder)
        return item.recordedSize;
    return item.seen ? item.seen->size : 0;
}

} // namespace

bool TWKeptCopyCheck::isUnchanged(const Item& item) {
    if (!item.seen)
        return false;
    auto now = TWStatSnapshot::of(TWItemLocation::forPath(item.path));
    // A whole folder must also still hold exactly what was recorded below it.
    return now && now->version() == item.seen->version() && now->mode == item.seen->mode &&
           (!item.recordedFolder || item.recordedFolder->isUnchanged(item.path));
}

std::uint64_t TWKeptCopyCheck::bytesToCompare(const std::vector<Group>& groups) {
    std::uint64_t total = 0;
    for (const Group& group : groups)
        for (const Item& item : group.moving)
            total += sizeOf(item);
    return total;
}

std::vector<TWKeptCopyCheck::Answer> TWKeptCopyCheck::check(const std::vector<Group>& groups,
                                                            const Progress& progress) {
    std::vector<Answer> answers(groups.size());
    std::uint64_t done = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        Answer& answer = answers[g];
        // Progress is asked before each group; a false answer marks this group and every later one
        // cancelled.
        if (progress && !progress(done)) {
            for (std::size_t rest = g; rest < groups.size(); ++rest)
                answers[rest].verdict = Verdict::cancelled;
            break;
        }
        std::uint64_t groupStart = done;
        for (std::size_t m = 0; m < group.moving.size(); ++m) {
            // Any moving item that changed stops the group: changedIndex is the first one found,
            // and no staying copy is compared.
            if (!isUnchanged(group.moving[m])) {
                answer.verdict = Verdict::movingFileChanged;
                answer.changedIndex = static_cast<int>(m);
                break;
            }
        }
        if (answer.verdict == Verdict::movingFileChanged) {
            // The group's bytes count as done even though none were read, keeping the running
            // total in line with bytesToCompare.
            done = groupStart;
            for (const Item& item : group.moving)
                done += sizeOf(item);
            continue;
        }
        bool cancelled = false;
        // Staying copies are tried in the group's order; the first unchanged one that matches
        // every moving item wins, and if none does the verdict stays noKeptCopy.
        for (std::size_t k = 0; k < group.staying.size() && !cancelled; ++k) {
            const Item& kept = group.staying[k];
            // isUnchanged is false when seen is empty, so *kept.seen below is always present;
            // every moving item passed the same check above.
            if (!isUnchanged(kept))
                continue;
            // A fresh Comparer per staying copy restarts the count at groupStart, so trying a
            // second copy does not count the moving bytes twice.
            Comparer comparer(progress, groupStart);
            bool allSame = true;
            for (const Item& moving : group.moving) {
                std::string keptPath = kept.path, movingPath = moving.path;
                Outcome outcome =
                    comparer.compare(TWItemLocation::forPath(keptPath), *kept.seen,
                                     TWItemLocation::forPath(movingPath), *moving.seen, 0);
                if (outcome == Outcome::cancelled)
                    cancelled = true;
                if (outcome != Outcome::same) {
                    allSame = false;
                    break;
                }
            }
            if (allSame) {
                answer.verdict = Verdict::kept;
                answer.keptIndex = static_cast<int>(k);
                break;
            }
        }
        if (cancelled) {
            for (std::size_t rest = g; rest < groups.size(); ++rest)
                answers[rest].verdict = Verdict::cancelled;
            break;
        }
        // However many copies were tried and wherever a comparison stopped, the total after a
        // group is its start plus its moving sizes.
        done = groupStart;
        for (const Item& item : group.moving)
            done += sizeOf(item);
    }
    // One last report with the final total; its answer is ignored since the work is done.
    if (progress)
        progress(done);
    return answers;
}
