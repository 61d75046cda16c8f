/*
 * Turns the paths a user gives into the absolute paths a search walks, and notes the ones that
 * will yield nothing. Each path has a leading tilde expanded and is joined to the current folder
 * when relative. It is then normalised physically, resolved when it is a link to a folder, and
 * checked with lstat and, for a folder, a real open. Paths that another start path holds are
 * dropped only after every path is standardised, so the order given decides just which of two
 * equal paths stays.
 */
#include "engine/TWStartPaths.h"

#include "platform/TWHomeFolder.h"
#include "platform/TWPathText.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {

std::string expandTilde(const std::string& path) {
    if (path.empty() || path[0] != '~')
        return path;
    // Example: "~x/docs" gives user "x" and, with home "/h", the result "/h/docs"; "~" alone takes
    // the current user's home.
    const std::size_t slash = path.find('/');
    const std::string user =
        path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string home;
    if (user.empty()) {
        home = homeFolder();
    } else if (const passwd* entry = ::getpwnam(user.c_str())) {
        home = entry->pw_dir;
    }
    if (home.empty())
        return path; // no such user, or no home: the text stays a name in the current folder
    return slash == std::string::npos ? home : home + path.substr(slash);
}

std::string currentFolder() {
    // With a null buffer, getcwd allocates the text itself, so unique_ptr releases it with free;
    // if getcwd fails, "/" is used as the base.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string("/");
}

// Whether the search can read the start path; fills the problem when it cannot.
bool checkReadable(const std::string& path, TWStartPathProblem& problem) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        problem.kind = TWStartPathProblem::Kind::missing;
        problem.error = errno;
        return false;
    }
    // A folder counts as readable only if it really opens as a folder without following a link,
    // since listing it is what the walk needs.
    if (S_ISDIR(info.st_mode)) {
        int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            problem.kind = TWStartPathProblem::Kind::unreadable;
            problem.error = errno;
            return false;
        }
        ::close(fd);
        return true;
    }
    // Any other item needs read access, judged without following a link; a symbolic link passes
    // even when access refuses it.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_SYMLINK_NOFOLLOW) != 0 &&
        !S_ISLNK(info.st_mode)) {
        problem.kind = TWStartPathProblem::Kind::unreadable;
        problem.error = errno;
        return false;
    }
    return true;
}

} // namespace

std::string standardizeStartPath(const std::string& given) {
    if (given.empty())
        return {};
    std::string path = expandTilde(given);
    // expandTilde never returns empty text for non-empty input, so path[0] exists here.
    if (path[0] != '/')
        path = TWPathText::join(currentFolder(), path);
    return TWPathText::resolvedIfLinkToFolder(TWPathText::physicallyNormal(path));
}

TWStartPaths standardizeStartPaths(const std::vector<std::string>& given) {
    TWStartPaths result;
    std::vector<std::string> standardized;
    for (const std::string& path : given) {
        std::string walked = standardizeStartPath(path);
        if (walked.empty()) {
            result.problems.push_back({path, {}, TWStartPathProblem::Kind::empty, 0});
            continue;
        }
        // checkReadable overwrites kind and error only when it fails, and the problem is kept only
        // in that case.
        TWStartPathProblem problem{path, walked, TWStartPathProblem::Kind::missing, 0};
        if (!checkReadable(walked, problem))
            result.problems.push_back(std::move(problem));
        // A path with a problem still goes on to the covering step and can end up in `paths`.
        standardized.push_back(std::move(walked));
    }
    // Example: given "/a", "/a/b" and "/a" again, the second lies below the first and the third
    // repeats an earlier one, so only "/a" stays.
    for (std::size_t i = 0; i < standardized.size(); ++i) {
        bool covered = false;
        for (std::size_t j = 0; j < standardized.size() && !covered; ++j) {
            if (i == j)
                continue;
            // Of paths given twice, the first stays: "/" twice is one start path, not two that
            // drop each other.
            covered = TWPathText::isBelow(standardized[j], standardized[i]) ||
                      (standardized[i] == standardized[j] && j < i);
        }
        if (!covered)
            result.paths.push_back(standardized[i]);
    }
    return result;
}
