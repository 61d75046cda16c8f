#include "platform/TWTrash.h"

#include "platform/TWCheckedRename.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWHomeFolder.h"
#include "platform/TWMountTable.h"
#include "platform/TWPathText.h"

#include <fcntl.h>
#include <stdio.h> // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

namespace {

// A trashed name leaves room for ".trashinfo" within the longest name Linux file systems take.
constexpr std::size_t kLongestName = 255;
constexpr std::string_view kInfoSuffix = ".trashinfo";
constexpr unsigned kMostNameAttempts = 100000;

using TWPathText::absolutePathOf;
using TWPathText::componentsOf;
using TWPathText::isAtOrBelow;
using TWPathText::isBelow;
using TWPathText::join;
using TWPathText::lexicallyNormal;
using TWPathText::parentOf;
using TWPathText::resolvedAsFarAsExists;
using TWPathText::tidied;

// Info file text.

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
}

// Escaped byte by byte, so names that are not UTF-8 survive the round trip.
std::string percentEncoded(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size());
    for (char byte : bytes) {
        auto c = static_cast<unsigned char>(byte);
        if (isUnreserved(c) || c == '/') {
            encoded += byte;
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0f];
        }
    }
    return encoded;
}

std::string deletionDateNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!::localtime_r(&now, &local))
        return {};
    char text[32];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(text, length);
}

std::string infoFileContents(std::string_view pathValue) {
    return "[Trash Info]\nPath=" + percentEncoded(pathValue) +
           "\nDeletionDate=" + deletionDateNow() + "\n";
}

// The name an item gets in the trash on attempt `attempt`: its own name first, then
// "stem.N.ext". A leading period does not start an extension (".bashrc" becomes
// ".bashrc.2"), nor does a very long tail. Long names are cut so that NAME.trashinfo still
// fits, never inside a UTF-8 sequence when the name is UTF-8.
std::string trashName(std::string_view name, unsigned attempt) {
    std::string_view stem = name;
    std::string_view extension;
    std::string number;
    if (attempt > 1) {
        number = "." + std::to_string(attempt);
        std::size_t dot = name.rfind('.');
        if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size() &&
            name.size() - dot <= 32) {
            stem = name.substr(0, dot);
            extension = name.substr(dot);
        }
    }
    const std::size_t longest = kLongestName - kInfoSuffix.size();
    const std::size_t room = longest - number.size() - extension.size();
    if (stem.size() > room) {
        std::size_t cut = room;
        for (int back = 0;
             back < 3 && cut > 1 && (static_cast<unsigned char>(stem[cut]) & 0xc0) == 0x80; ++back)
            --cut;
        stem = stem.substr(0, cut);
    }
    std::string result(stem);
    result += number;
    result += extension;
    return result;
}

// File system.

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = retryOnInterrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (written < 0)
            return errno;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The mount point ($topdir) of the file system holding `folder` (a real path) on `device`.
// The mount table tells bind mounts apart, which a walk up comparing devices cannot; the walk
// is kept for when the table is unreadable or disagrees.
std::string mountPointOf(const std::string& folder, dev_t device) {
    const std::string best = TWMountTable::read().mountPointHolding(folder);
    struct stat status {};
    if (!best.empty() && ::stat(best.c_str(), &status) == 0 && status.st_dev == device)
        return best;
    std::string current = folder;
    while (current != "/") {
        std::string parent = parentOf(current);
        if (::stat(parent.c_str(), &status) != 0 || status.st_dev != device)
            return current;
        current = parent;
    }
    return current;
}

bool isMountPoint(const std::string& folder) {
    if (folder == "/")
        return true;
    struct stat status {};
    struct stat parentStatus {};
    if (::stat(folder.c_str(), &status) != 0)
        return true; // gone with its volume: the trash's own name has to do
    if (TWMountTable::read().isMountPoint(folder))
        return true;
    if (::stat(parentOf(folder).c_str(), &parentStatus) != 0)
        return true;
    return status.st_dev != parentStatus.st_dev;
}

// The device an existing folder, or the deepest existing folder above it, lies on.
bool deviceOfFolder(const std::string& path, dev_t& device) {
    std::string current = path;
    for (;;) {
        struct stat status {};
        if (::stat(current.c_str(), &status) == 0) {
            device = status.st_dev;
            return true;
        }
        if (errno != ENOENT || current == "/")
            return false;
        current = parentOf(current);
    }
}

enum class FolderTrust {
    FollowLinks,  // in the user's own home: links there are the user's choice
    RealAndOwned, // on a shared volume: a link or someone else's folder could expose the files
};

// 0 when `path` is a folder the trash may use, made with mode 0700 when missing; else errno.
int ensureFolder(const std::string& path, FolderTrust trust) {
    if (::mkdir(path.c_str(), 0700) == 0)
        return 0;
    if (errno != EEXIST)
        return errno;
    struct stat status {};
    if (trust == FolderTrust::FollowLinks) {
        if (::stat(path.c_str(), &status) != 0)
            return errno;
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    }
    if (::lstat(path.c_str(), &status) != 0)
        return errno;
    if (S_ISLNK(status.st_mode))
        return ELOOP;
    if (!S_ISDIR(status.st_mode))
        return ENOTDIR;
    if (status.st_uid != ::geteuid())
        return EPERM;
    return 0;
}

int ensureFilesAndInfo(const std::string& root, FolderTrust trust) {
    if (int error = ensureFolder(join(root, "files"), trust))
        return error;
    return ensureFolder(join(root, "info"), trust);
}

struct TWTrashFolder {
    std::string root;   // the trash; files/ and info/ lie in it
    std::string topdir; // the mount it serves, for relative Path= values; empty for the home trash
};

// The value of Path= for an item moved into `trash`: relative to $topdir in a top-level trash.
std::string_view pathValueIn(const TWTrashFolder& trash, std::string_view itemPath) {
    if (!trash.topdir.empty())
        itemPath.remove_prefix(trash.topdir == "/" ? 1 : trash.topdir.size() + 1);
    return itemPath;
}

// Moves the item `name` of `folderFd` into a trash's open files/ and info/ folders, under the
// first free name of `trashedNames` (`trashedNames(1)`, `trashedNames(2)`, ...), after writing
// its info file for `pathValue`. `newPath` is set to the path in `filesPath`. With `expected`,
// the item moves only as that version (renameIfStill).
template <typename TrashedNames>
TWTrashOutcome renameIntoTrash(int files, int info, const std::string& filesPath, int folderFd,
                               const std::string& name, std::string_view pathValue,
                               const TrashedNames& trashedNames,
                               const std::optional<TWStatSnapshot>& expected = std::nullopt,
                               const std::function<void()>& beforeMove = {}) {
    TWTrashOutcome outcome;
    const std::string contents = infoFileContents(pathValue);
    for (unsigned attempt = 1; attempt <= kMostNameAttempts; ++attempt) {
        const std::string trashed = trashedNames(attempt);
        struct stat status {};
        if (::fstatat(files, trashed.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            continue; // left in files/ without its info file
        const std::string infoName = trashed + std::string(kInfoSuffix);
        TWFileDescriptor infoFile(retryOnInterrupt([&] {
            return ::openat(info, infoName.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }));
        if (!infoFile) {
            if (errno == EEXIST)
                continue;
            outcome.error = errno;
            return outcome;
        }
        int error = writeAll(infoFile.get(), contents);
        // A failed close can be the first report of a failed write on network file systems.
        if (::close(infoFile.release()) != 0 && error == 0)
            error = errno;
        if (error == 0 && expected) {
            using Status = TWCheckedRenameOutcome::Status;
            const TWCheckedRenameOutcome renamed = renameIfStill(
                folderFd, name.c_str(), files, trashed.c_str(), *expected, beforeMove);
            switch (renamed.status) {
            case Status::renamed:
                break;
            case Status::stranded:
                // Its info file is right about where it came from: it stays with it.
                outcome.strandedPath = join(filesPath, trashed);
                outcome.notAsExpected = true;
                outcome.error = renamed.error;
                return outcome;
            case Status::notAsSeen:
            case Status::putBack:
                ::unlinkat(info, infoName.c_str(), 0);
                outcome.notAsExpected = true;
                outcome.error = renamed.error;
                return outcome;
            case Status::failed:
                error = renamed.error;
                break;
            }
        } else if (error == 0) {
            if (beforeMove)
                beforeMove();
            error = renameWithoutReplacing(folderFd, name.c_str(), files, trashed.c_str());
        }
        if (error == 0) {
            outcome.moved = true;
            outcome.newPath = join(filesPath, trashed);
            return outcome;
        }
        ::unlinkat(info, infoName.c_str(), 0);
        if (error != EEXIST) {
            outcome.error = error;
            return outcome;
        }
    }
    outcome.error = EEXIST;
    return outcome;
}

// Moves the item `name` of the open folder `folderFd` into the prepared trash `trash`, and
// after it the item's AppleDouble companion "._NAME", when it has one (a regular file, as
// examined just before it moves), under "._" and the item's name in the trash, with an info
// file of its own: restoring both brings the item back with its Finder information and
// resource fork. A companion that cannot follow stays where it was; the item has moved.
TWTrashOutcome moveIntoTrash(const TWTrashFolder& trash, const TWTrashItem& item) {
    const int folderFd = item.folderFd;
    const std::string& name = item.name;
    const std::string& itemPath = item.absolutePath;
    TWTrashOutcome outcome;
    const std::string filesPath = join(trash.root, "files");
    TWFileDescriptor files(::open(filesPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!files) {
        outcome.error = errno;
        return outcome;
    }
    TWFileDescriptor info(
        ::open(join(trash.root, "info").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!info) {
        outcome.error = errno;
        return outcome;
    }
    outcome = renameIntoTrash(
        files.get(), info.get(), filesPath, folderFd, name, pathValueIn(trash, itemPath),
        [&](unsigned attempt) { return trashName(name, attempt); }, item.expected, item.beforeMove);
    if (!outcome.moved || name.starts_with("._"))
        return outcome;

    const std::string companion = "._" + name;
    struct stat status {};
    if (::fstatat(folderFd, companion.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode))
        return outcome;
    const std::string companionPath = join(parentOf(itemPath), companion);
    const std::string pairedName = "._" + outcome.newPath.substr(filesPath.size() + 1);
    TWTrashOutcome moved = renameIntoTrash(
        files.get(), info.get(), filesPath, folderFd, companion, pathValueIn(trash, companionPath),
        [&](unsigned attempt) { return trashName(pairedName, attempt); });
    if (moved.moved)
        outcome.companionNewPath = moved.newPath;
    return outcome;
}

// A trash must not swallow itself or a folder above it.
bool holdsTrash(const std::string& itemPath, const std::string& trashRoot) {
    return isAtOrBelow(itemPath, resolvedAsFarAsExists(lexicallyNormal(trashRoot), true));
}

std::string userIdText() {
    return std::to_string(::geteuid());
}

// Tries the top-level trashes of the mount at `topdir` in their order: $topdir/.Trash/$uid
// when $topdir/.Trash is a real sticky folder, then $topdir/.Trash-$uid.
TWTrashOutcome moveIntoTopLevelTrash(const std::string& topdir, const TWTrashItem& item) {
    const std::string& itemPath = item.absolutePath;
    TWTrashOutcome outcome;
    outcome.error = EXDEV;
    const std::string uid = userIdText();
    std::vector<std::string> roots;
    const std::string shared = join(topdir, ".Trash");
    struct stat status {};
    if (::lstat(shared.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
        (status.st_mode & S_ISVTX) != 0)
        roots.push_back(join(shared, uid));
    roots.push_back(join(topdir, ".Trash-" + uid));

    for (const std::string& root : roots)
        if (holdsTrash(itemPath, root)) {
            outcome.error = EINVAL;
            return outcome;
        }
    for (const std::string& root : roots) {
        int error = ensureFolder(root, FolderTrust::RealAndOwned);
        if (error == 0)
            error = ensureFilesAndInfo(root, FolderTrust::RealAndOwned);
        if (error != 0) {
            outcome.error = error;
            continue;
        }
        outcome = moveIntoTrash({root, topdir}, item);
        if (outcome.moved || outcome.notAsExpected || outcome.error != EXDEV)
            return outcome;
    }
    return outcome;
}

} // namespace

TWTrashOutcome TWFreedesktopTrash::moveToTrash(const std::string& absolutePath) {
    TWTrashOutcome failed;
    if (absolutePath.empty() || absolutePath[0] != '/') {
        failed.error = EINVAL;
        return failed;
    }
    const TWPathText::Split split = TWPathText::splitPath(absolutePath);

    // Links in the folder part are followed so that Path= names the real place; the item
    // itself is only ever named relative to its open folder, so a final link stays a link.
    const std::string folder = TWPathText::physicalPath(split.folder);
    if (folder.empty()) {
        failed.error = errno;
        return failed;
    }
    TWFileDescriptor folderFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd) {
        failed.error = errno;
        return failed;
    }
    TWTrashItem item;
    item.folderFd = folderFd.get();
    item.name = split.name;
    item.absolutePath = join(folder, item.name);
    return moveToTrashAt(item);
}

TWTrashOutcome TWFreedesktopTrash::moveToTrashAt(const TWTrashItem& item) {
    TWTrashOutcome failed;
    auto fail = [&failed](int error) {
        failed.error = error;
        return failed;
    };
    const std::string& name = item.name;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        item.absolutePath.empty() || item.absolutePath[0] != '/' ||
        !item.absolutePath.ends_with("/" + name))
        return fail(EINVAL);
    const std::string folder = parentOf(item.absolutePath);
    struct stat found {};
    struct stat folderStatus {};
    if (::fstatat(item.folderFd, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(item.folderFd, &folderStatus) != 0)
        return fail(errno);
    if (isInsideTrash(item.absolutePath)) {
        TWTrashOutcome already;
        already.moved = true;
        already.newPath = item.absolutePath;
        return already;
    }

    const std::string home = homeTrashFolder();
    dev_t homeDevice = 0;
    if (!home.empty() && deviceOfFolder(home, homeDevice) && homeDevice == folderStatus.st_dev) {
        if (holdsTrash(item.absolutePath, home))
            return fail(EINVAL);
        int error = TWPathText::makeFolders(home, 0700);
        if (error == 0)
            error = ensureFilesAndInfo(home, FolderTrust::FollowLinks);
        if (error != 0)
            return fail(error);
        TWTrashOutcome outcome = moveIntoTrash({home, {}}, item);
        // EXDEV here means the same file system reached through another mount (a bind
        // mount): the trash at the top of the item's own mount can still take it.
        if (outcome.moved || outcome.notAsExpected || outcome.error != EXDEV)
            return outcome;
    }
    return moveIntoTopLevelTrash(mountPointOf(folder, folderStatus.st_dev), item);
}

bool TWFreedesktopTrash::isInsideTrash(const std::string& absolutePath) const {
    if (absolutePath.empty() || absolutePath[0] != '/')
        return false;
    const std::string homeFiles = homeTrashFilesFolder();
    const std::string homeFilesNormal = homeFiles.empty() ? "" : lexicallyNormal(homeFiles);
    const std::string uid = userIdText();
    const std::string privateTrash = ".Trash-" + uid;

    auto liesInTrashFiles = [&](const std::string& path, const std::string& homeFilesForm) {
        if (!homeFilesForm.empty() && isBelow(homeFilesForm, path))
            return true;
        auto parts = componentsOf(path);
        for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
            if (parts[i] != "files")
                continue;
            if (parts[i - 1] == privateTrash &&
                isMountPoint(absolutePathOf(std::span(parts).first(i - 1))))
                return true;
            if (i >= 2 && parts[i - 1] == uid && parts[i - 2] == ".Trash" &&
                isMountPoint(absolutePathOf(std::span(parts).first(i - 2))))
                return true;
        }
        return false;
    };

    const std::string path = lexicallyNormal(absolutePath);
    if (liesInTrashFiles(path, homeFilesNormal))
        return true;
    // Either side may have been reached through a link.
    const std::string resolved = resolvedAsFarAsExists(path, false);
    const std::string homeFilesResolved =
        homeFiles.empty() ? "" : resolvedAsFarAsExists(homeFilesNormal, true);
    if (resolved == path && homeFilesResolved == homeFilesNormal)
        return false;
    return liesInTrashFiles(resolved, homeFilesResolved);
}

namespace {

// Inside a trash by the text of a normal, physical path: below the home trash (in either of
// its forms), or below any ".Trash" or ".Trash-UID" folder, which is stricter than the files/
// test of isInsideTrash: it only keeps copies from counting as the one that stays.
bool liesInAnyTrash(std::string_view path, std::string_view homeNormal,
                    std::string_view homeResolved) {
    if (!homeNormal.empty() && isAtOrBelow(homeNormal, path))
        return true;
    if (!homeResolved.empty() && isAtOrBelow(homeResolved, path))
        return true;
    for (std::string_view part : componentsOf(path))
        if (part == ".Trash" || part.starts_with(".Trash-"))
            return true;
    return false;
}

} // namespace

TWFreedesktopTrash::HomeTrashForms TWFreedesktopTrash::homeTrashForms() const {
    const std::string home = homeTrashFolder();
    std::lock_guard<std::mutex> hold(homeFormsLock_);
    if (homeForms_.given != home || homeForms_.normal.empty() != home.empty()) {
        homeForms_.given = home;
        homeForms_.normal = home.empty() ? "" : lexicallyNormal(home);
        homeForms_.resolved = home.empty() ? "" : resolvedAsFarAsExists(homeForms_.normal, true);
    }
    return homeForms_;
}

bool TWFreedesktopTrash::isInsideAnyTrash(const std::string& absolutePath) const {
    if (absolutePath.empty() || absolutePath[0] != '/')
        return false;
    if (isInsideTrash(absolutePath))
        return true;
    const HomeTrashForms home = homeTrashForms();
    const std::string path = lexicallyNormal(absolutePath);
    // Either side may have been reached through a link.
    return liesInAnyTrash(path, home.normal, home.resolved) ||
           liesInAnyTrash(resolvedAsFarAsExists(path, false), home.normal, home.resolved);
}

bool TWFreedesktopTrash::isPhysicalPathInsideAnyTrash(const std::string& physicalPath) const {
    if (physicalPath.empty() || physicalPath[0] != '/')
        return false;
    const HomeTrashForms home = homeTrashForms();
    return liesInAnyTrash(lexicallyNormal(physicalPath), home.normal, home.resolved);
}

std::string TWFreedesktopTrash::homeTrashFilesFolder() const {
    const std::string root = homeTrashFolder();
    return root.empty() ? root : join(root, "files");
}

std::string TWFreedesktopTrash::homeTrashFolder() const {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return join(tidied(dataHome), "Trash");
    const std::string home = homeFolder();
    if (home.empty())
        return home;
    return join(tidied(home), ".local/share/Trash");
}

TWFreedesktopTrash& TWFreedesktopTrash::standard() {
    static TWFreedesktopTrash trash;
    return trash;
}
