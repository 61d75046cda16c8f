/*
 * Breaks paths into components with componentsOf and rebuilds them with assembled, which gives "/"
 * or "." when nothing is left. splitPath, tidied, lexicallyNormal and isAtOrBelow work on text
 * alone. The file-system half rests on physicalPath (realpath): physicallyNormal resolves the
 * prefix again at each "..", resolvedAsFarAsExists drops trailing components until realpath
 * succeeds, and makeFolders walks down one level at a time, checking or creating each folder.
 */
#include "platform/TWPathText.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

namespace TWPathText {

namespace {

// A lone "/" is kept: "///" becomes "/", not "".
std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

// The path made of the first `count` of `parts`, absolute or relative.
template <typename Parts>
std::string assembled(bool absolute, const Parts& parts, std::size_t count) {
    if (count == 0)
        return absolute ? "/" : ".";
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        // An absolute path starts with a slash; a relative one gets slashes only between parts, so
        // {"a", "b"} gives "a/b".
        if (absolute || i > 0)
            path += '/';
        path += parts[i];
    }
    return path;
}

} // namespace

Split splitPath(std::string_view path) {
    path = withoutTrailingSlashes(path);
    if (path == "/")
        return {"/", ""};
    // "/a//b/" is trimmed to "/a//b"; its last slash leaves the folder "/a/", whose extra slash is
    // removed to give "/a". With "//a" the folder trims to nothing, so it is reported as "/".
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {"", std::string(path)};
    std::string_view folder = path.substr(0, slash);
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    return {folder.empty() ? std::string("/") : std::string(folder),
            std::string(path.substr(slash + 1))};
}

std::string parentOf(std::string_view path) {
    return splitPath(path).folder;
}

std::string lastName(std::string_view path) {
    Split split = splitPath(path);
    if (split.name.empty() && split.folder == "/")
        return "/";
    return std::move(split.name);
}

std::string join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (name.empty())
        return path;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::vector<std::string_view> componentsOf(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // Empty stretches between slashes are skipped because end must pass start: "//a//b/" gives
    // {"a", "b"}.
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string absolutePathOf(std::span<const std::string_view> components) {
    return assembled(true, components, components.size());
}

std::string tidied(std::string_view path) {
    if (path.empty())
        return {};
    std::vector<std::string_view> kept;
    for (std::string_view part : componentsOf(path))
        if (part != ".")
            kept.push_back(part);
    // "./" keeps no component and, being relative, gives "."; "/./" gives "/".
    return assembled(path[0] == '/', kept, kept.size());
}

std::string lexicallyNormal(std::string_view path) {
    if (path.empty())
        return {};
    const bool absolute = path[0] == '/';
    std::vector<std::string_view> kept;
    // "a/../../b" gives "../b": "a" is pushed, the first ".." removes it, and the second is kept
    // because the path is relative. A kept ".." is never removed, and in an absolute path a ".."
    // at the root is dropped.
    for (std::string_view part : componentsOf(path)) {
        if (part == ".")
            continue;
        if (part != "..")
            kept.push_back(part);
        else if (!kept.empty() && kept.back() != "..")
            kept.pop_back();
        else if (!absolute)
            kept.push_back(part); // above where a relative path starts: only the caller knows
    }
    return assembled(absolute, kept, kept.size());
}

bool isAtOrBelow(std::string_view folder, std::string_view path) {
    folder = withoutTrailingSlashes(folder);
    path = withoutTrailingSlashes(path);
    if (folder.empty())
        return false;
    if (folder == "/")
        return path.starts_with('/');
    // A string prefix is not enough: "/a/bc" is not below "/a/b".
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool isBelow(std::string_view folder, std::string_view path) {
    // "/a/" against "/a" is at, not below, because trailing slashes are removed before the
    // comparison.
    return isAtOrBelow(folder, path) &&
           withoutTrailingSlashes(path) != withoutTrailingSlashes(folder);
}

std::string physicalPath(const std::string& path) {
    // realpath with a null buffer allocates the result, which is released with free; on failure
    // errno is left as realpath set it.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

std::string physicallyNormal(std::string_view absolutePath) {
    std::vector<std::string> components;
    for (std::string_view part : componentsOf(absolutePath)) {
        if (part == ".")
            continue;
        if (part != "..") {
            components.emplace_back(part);
            continue;
        }
        // ".." leads to the parent of where the path so far really is; only when that place
        // cannot be resolved (it is missing) is the last component taken away as text.
        const std::string physical = physicalPath(assembled(true, components, components.size()));
        if (!physical.empty()) {
            components.clear();
            for (std::string_view resolved : componentsOf(physical))
                components.emplace_back(resolved);
        }
        if (!components.empty())
            components.pop_back();
    }
    return assembled(true, components, components.size());
}

std::string resolvedAsFarAsExists(const std::string& normalPath, bool resolveLast) {
    const std::vector<std::string_view> parts = componentsOf(normalPath);
    if (parts.empty())
        return normalPath;
    // Starting from the whole path, or all but its last part, one component is dropped each time
    // until realpath succeeds. If "/real/link" leads to "/t" and "/real/link/gone" is missing, the
    // path becomes "/t/gone". keep 0 stops the loop.
    for (std::size_t keep = resolveLast ? parts.size() : parts.size() - 1;; --keep) {
        std::string resolved = physicalPath(assembled(true, parts, keep));
        if (!resolved.empty()) {
            for (std::size_t i = keep; i < parts.size(); ++i)
                resolved = join(resolved, parts[i]);
            return resolved;
        }
        if (keep == 0)
            return normalPath;
    }
}

std::string resolvedIfLinkToFolder(const std::string& path) {
    struct stat linkInfo {};
    struct stat targetInfo {};
    // A path that is missing, not a link, or a link to anything other than a folder is returned
    // unchanged, and so is one that realpath cannot resolve.
    if (::lstat(path.c_str(), &linkInfo) != 0 || !S_ISLNK(linkInfo.st_mode) ||
        ::stat(path.c_str(), &targetInfo) != 0 || !S_ISDIR(targetInfo.st_mode))
        return path;
    std::string resolved = physicalPath(path);
    return resolved.empty() ? path : resolved;
}

int makeFolders(std::string_view path, mode_t mode) {
    // A relative path starts from an empty folder, so join makes its first component relative.
    std::string folder = path.starts_with('/') ? "/" : "";
    for (std::string_view part : componentsOf(path)) {
        folder = join(folder, part);
        struct stat status {};
        // stat follows links, so a link to a folder counts as a folder already present.
        if (::stat(folder.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return ENOTDIR;
            continue;
        }
        // Any stat failure other than a missing item, such as EACCES, stops the walk with that
        // errno.
        if (errno != ENOENT)
            return errno;
        if (::mkdir(folder.c_str(), mode) == 0)
            continue;
        // Made meanwhile by someone else: what counts is that a folder is there now.
        if (errno != EEXIST)
            return errno;
        if (::stat(folder.c_str(), &status) != 0)
            return errno;
        if (!S_ISDIR(status.st_mode))
            return ENOTDIR;
    }
    return 0;
}

} // namespace TWPathText
