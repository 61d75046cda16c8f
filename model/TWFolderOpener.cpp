#include "model/TWFolderOpener.h"

#include "platform/TWPathText.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool isFolder(int fd, const TWFileIdentity& identity) {
    auto stat = TWStatSnapshot::ofDescriptor(fd);
    return stat && stat->isDirectory() && stat->identity == identity;
}

} // namespace

TWFileDescriptor openFolderByPath(const std::string& absolutePath) {
    // A start path is the user's: links on the way, the last one included, are followed as
    // the kernel would; callers check the folder's identity.
    constexpr int kFollowingFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    TWFileDescriptor fd(
        retryOnInterrupt([&] { return ::open(absolutePath.c_str(), kFollowingFlags); }));
    if (fd || errno != ENAMETOOLONG)
        return fd;
    // Too long for one call: one component at a time.
    fd.reset(::open("/", kFollowingFlags));
    for (std::string_view part : TWPathText::componentsOf(absolutePath)) {
        if (!fd)
            break;
        const std::string component(part);
        fd.reset(retryOnInterrupt(
            [&] { return ::openat(fd.get(), component.c_str(), kFollowingFlags); }));
    }
    return fd;
}

TWFolderOpener::TWFolderOpener(const TWFileTable& table, std::size_t keepOpen)
    : table_(table), keepOpen_(std::max<std::size_t>(keepOpen, 2)) {}

int TWFolderOpener::find(TWFolderIndex folder) {
    for (Held& held : held_)
        if (held.folder == folder) {
            held.lastUse = ++clock_;
            return held.fd.get();
        }
    return -1;
}

int TWFolderOpener::keep(TWFolderIndex folder, TWFileDescriptor fd) {
    if (held_.size() >= keepOpen_) {
        auto oldest =
            std::min_element(held_.begin(), held_.end(),
                             [](const Held& a, const Held& b) { return a.lastUse < b.lastUse; });
        held_.erase(oldest);
    }
    held_.push_back({folder, std::move(fd), ++clock_});
    return held_.back().fd.get();
}

int TWFolderOpener::open(TWFolderIndex folder) {
    if (int fd = find(folder); fd >= 0)
        return fd;
    // Up the chain to the nearest folder held open, or to the start folder.
    chain_.clear();
    int base = -1;
    for (TWFolderIndex at = folder; at != kNoIndex; at = table_.folder(at).parent) {
        if (at != folder && (base = find(at)) >= 0)
            break;
        chain_.push_back(at);
    }
    if (base < 0) {
        const TWFolderIndex start = chain_.back();
        TWFileDescriptor opened = openFolderByPath(std::string(table_.folderName(start)));
        if (!opened || !isFolder(opened.get(), table_.folderIdentity(start)))
            return -1;
        base = keep(start, std::move(opened));
        chain_.pop_back();
        if (chain_.empty())
            return base;
    }
    // The folders below in one call, relative to the one held, where the rest of the path
    // fits one: no link may be followed on the way, nor may the path leave that folder, and
    // the folder reached must be the one the walk listed.
    std::string below;
    for (auto at = chain_.rbegin(); at != chain_.rend(); ++at) {
        if (!below.empty())
            below.push_back('/');
        below += table_.folderName(*at);
    }
    if (below.size() < PATH_MAX) {
        struct open_how how {};
        how.flags = kFolderFlags;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
        TWFileDescriptor opened(static_cast<int>(retryOnInterrupt(
            [&] { return ::syscall(SYS_openat2, base, below.c_str(), &how, sizeof how); })));
        if (opened && isFolder(opened.get(), table_.folderIdentity(folder)))
            return keep(folder, std::move(opened));
    }
    // Else one folder at a time, each checked.
    int fd = base;
    for (auto at = chain_.rbegin(); at != chain_.rend(); ++at) {
        const char* name = table_.folderName(*at).data();
        TWFileDescriptor opened(retryOnInterrupt([&] { return ::openat(fd, name, kFolderFlags); }));
        if (!opened || !isFolder(opened.get(), table_.folderIdentity(*at)))
            return -1;
        fd = keep(*at, std::move(opened));
    }
    return fd;
}

TWItemLocation TWFolderOpener::locate(TWFileIndex file) {
    return {open(table_.file(file).folder), table_.fileName(file).data()};
}
