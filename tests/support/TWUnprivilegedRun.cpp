/*
 * Runs a callback in a forked child and sends the string it returns back to the parent through a
 * pipe. When the process is root, the child first drops to user and group 65534. The parent reads
 * until end of file, reaps the child, and turns the two reserved exit codes into a reason in why.
 * handToUnprivilegedUser chowns a tree to that same user, so the child can change files there.
 */
#include "support/TWUnprivilegedRun.h"

#include <ftw.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

// User and group id the child switches to under root, and the owner handToUnprivilegedUser sets.
constexpr uid_t kNobody = 65534;
// Reserved child exit codes that the parent turns into the two reasons in why; a body that itself
// exits with one would be reported the same way.
constexpr int kCannotDrop = 77;
constexpr int kCannotReach = 78;

} // namespace

std::optional<std::string> runUnprivileged(const std::function<std::string()>& body,
                                           const std::string& folder, std::string& why) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        why = std::string("no pipe: ") + std::strerror(errno);
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        why = std::string("no child process: ") + std::strerror(errno);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        // Groups are cleared and the group id set before the user id, because after setresuid the
        // process may no longer change them.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0))
            ::_exit(kCannotDrop);
        // Checks search permission as the dropped user, so a closed folder above fails here.
        if (::access(folder.c_str(), X_OK) != 0)
            ::_exit(kCannotReach);
        const std::string text = body();
        std::size_t written = 0;
        // write may be partial, so it loops; a failed write exits 1, which the parent reports as a
        // failed child.
        while (written < text.size()) {
            const ssize_t got = ::write(pipeFds[1], text.data() + written, text.size() - written);
            if (got <= 0)
                ::_exit(1);
            written += static_cast<std::size_t>(got);
        }
        ::_exit(0); // no exit handlers: they belong to the parent's test
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    // End of file comes only once every write end is closed, which is why the parent closed its
    // copy first; EINTR retries, and other errors keep the text read so far.
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) {
        why = "root may not become the user nobody (65534) here";
        return std::nullopt;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotReach) {
        why = "the unprivileged user cannot reach " + folder + " (a folder above it is closed)";
        return std::nullopt;
    }
    // A signal or nonzero exit still returns the text gathered, with the raw status appended, so
    // the caller's comparison fails.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += "\n(the child process failed: status " + std::to_string(status) + ")";
    return text;
}

void handToUnprivilegedUser(const std::string& folder) {
    // Only root can chown; otherwise the tree already belongs to the running user.
    if (::geteuid() != 0)
        return;
    ::nftw(
        folder.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) {
            ::lchown(path, kNobody, kNobody);
            // Returning 0 keeps nftw walking; lchown failures are ignored, and FTW_PHYS with
            // lchown changes symlinks themselves rather than their targets.
            return 0;
        },
        16, FTW_PHYS);
}
