#include "platform/TWHardLinkReplacement.h"

#include "platform/TWFileDescriptor.h"
#include "platform/TWPathText.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

using Status = TWHardLinkOutcome::Status;

TWHardLinkOutcome outcome(Status status, int error = 0) {
    TWHardLinkOutcome result;
    result.status = status;
    result.error = error;
    return result;
}

// The item's folder, for calls that make and rename names in it, and the item's own name.
struct FolderAndName {
    TWFileDescriptor owned; // when the folder had to be opened here
    int folder = AT_FDCWD;
    std::string name;
};

bool splitLocation(TWItemLocation item, FolderAndName& split) {
    const std::string path = item.name ? item.name : "";
    // A trailing slash names a folder, never the file to replace.
    if (path.empty() || path.back() == '/')
        return false;
    TWPathText::Split parts = TWPathText::splitPath(path);
    split.name = std::move(parts.name);
    if (parts.folder.empty()) {
        split.folder = item.directoryFd;
        return true;
    }
    split.owned.reset(retryOnInterrupt([&] {
        return ::openat(item.directoryFd, parts.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }));
    split.folder = split.owned.get();
    return split.owned.isValid();
}

std::string temporaryName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        // No randomness to be had: the process and a counter still make names that differ.
        static unsigned counter = 0;
        std::snprintf(reinterpret_cast<char*>(random), sizeof random, "%07x",
                      (static_cast<unsigned>(::getpid()) << 12) ^ ++counter);
    }
    std::string name = kHardLinkTemporaryPrefix;
    for (unsigned char byte : random)
        name += kLetters[byte % (sizeof kLetters - 1)];
    return name;
}

// Links the very inode `keptRef` (an O_PATH descriptor) names as `name` in `folder`. Through
// /proc/self/fd, which needs no privilege; without /proc, by the kept file's name, and the
// new link is then checked to be that inode.
int linkKeptAs(const TWFileDescriptor& keptRef, TWItemLocation kept, int folder,
               const std::string& name) {
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", keptRef.get());
    int result = ::linkat(AT_FDCWD, procPath, folder, name.c_str(), AT_SYMLINK_FOLLOW);
    if (result == 0 || errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0)
        return result;
    return ::linkat(kept.directoryFd, kept.name, folder, name.c_str(), 0);
}

bool isRegularVersion(const std::optional<TWStatSnapshot>& now, const TWFileVersion& version) {
    return now && now->isStillRegularFile(version);
}

} // namespace

TWHardLinkOutcome replaceWithHardLink(TWItemLocation kept, const TWFileVersion& keptVersion,
                                      TWItemLocation file, const TWFileVersion& fileVersion,
                                      const TWHardLinkHooks& hooks) {
    TWFileDescriptor keptRef(retryOnInterrupt(
        [&] { return ::openat(kept.directoryFd, kept.name, O_PATH | O_NOFOLLOW | O_CLOEXEC); }));
    auto keptNow = keptRef ? TWStatSnapshot::ofDescriptor(keptRef.get()) : std::nullopt;
    if (!isRegularVersion(keptNow, keptVersion))
        return outcome(Status::keptChanged);

    FolderAndName target;
    if (!splitLocation(file, target))
        return outcome(Status::fileChanged, errno);
    const char* name = target.name.c_str();
    const TWItemLocation fileHere{target.folder, name};
    auto fileNow = TWStatSnapshot::of(fileHere);
    if (!isRegularVersion(fileNow, fileVersion) || fileNow->identity == keptNow->identity)
        return outcome(Status::fileChanged);
    if (fileNow->identity.device != keptNow->identity.device)
        return outcome(Status::crossDevice, EXDEV);

    // Step one: the kept file under a temporary name beside the file.
    std::string temporary;
    for (int attempt = 0;; ++attempt) {
        temporary = temporaryName();
        if (linkKeptAs(keptRef, kept, target.folder, temporary) == 0)
            break;
        const int error = errno;
        if (error == EEXIST && attempt < 16)
            continue;
        return outcome(error == EXDEV ? Status::crossDevice : Status::failed, error);
    }
    const TWItemLocation temporaryHere{target.folder, temporary.c_str()};

    // From here on the kept file's change time has moved; every outcome tells the new one,
    // so that a failure with this file does not make its kept copy look changed to the next.
    auto finish = [&](TWHardLinkOutcome result) {
        if (auto after = TWStatSnapshot::ofDescriptor(keptRef.get());
            after && after->isRegularFileButChangeTime(keptVersion))
            result.keptVersionAfter = after->version();
        return result;
    };
    // Takes the temporary name away when it still names `identity` (this call's link to the
    // kept file, or the file's checked version after the exchange).
    auto removeTemporary = [&](const TWFileIdentity& identity, TWHardLinkOutcome& result) {
        auto there = TWStatSnapshot::of(temporaryHere);
        if (!there || there->identity != identity ||
            ::unlinkat(target.folder, temporary.c_str(), 0) != 0)
            result.strandedTemporary = temporary;
    };
    auto giveUp = [&](Status status, int error) {
        TWHardLinkOutcome result = outcome(status, error);
        removeTemporary(keptNow->identity, result);
        return finish(std::move(result));
    };

    auto linkedNow = TWStatSnapshot::of(temporaryHere);
    if (!linkedNow || linkedNow->identity != keptNow->identity)
        return giveUp(Status::keptChanged, 0);
    if (hooks.betweenSteps)
        if (int error = hooks.betweenSteps(); error != 0)
            return giveUp(Status::failed, error);

    // Step two, after a last look at both.
    auto keptLast = TWStatSnapshot::ofDescriptor(keptRef.get());
    if (!keptLast || !keptLast->isRegularFileButChangeTime(keptVersion))
        return giveUp(Status::keptChanged, 0);
    if (!isRegularVersion(TWStatSnapshot::of(fileHere), fileVersion))
        return giveUp(Status::fileChanged, 0);
    if (hooks.beforeExchange)
        hooks.beforeExchange();
    if (::renameat2(target.folder, temporary.c_str(), target.folder, name, RENAME_EXCHANGE) != 0) {
        const int error = errno;
        return giveUp(error == EINVAL || error == ENOSYS ? Status::noExchange
                      : error == ENOENT                  ? Status::fileChanged
                                                         : Status::failed,
                      error);
    }

    // Step three: what came out of the file's name must be the version checked.
    auto cameOut = TWStatSnapshot::of(temporaryHere);
    if (!cameOut || !cameOut->isRegularFileButChangeTime(fileVersion)) {
        if (::renameat2(target.folder, temporary.c_str(), target.folder, name, RENAME_EXCHANGE) !=
            0) {
            // What came out stays under the temporary name, whole; the caller names it.
            TWHardLinkOutcome result = outcome(Status::fileChanged, errno);
            result.strandedTemporary = temporary;
            return finish(std::move(result));
        }
        return giveUp(Status::fileChanged, 0);
    }
    TWHardLinkOutcome linked = outcome(Status::linked);
    removeTemporary(fileVersion.identity, linked);
    return finish(std::move(linked));
}
