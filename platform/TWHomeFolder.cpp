/*
 * Finds the user's home and cache folders, taking the environment first and the password database
 * second; each answer is an absolute path or empty.
 */
#include "platform/TWHomeFolder.h"

#include "platform/TWPathText.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it suggests no size, and 16384 bytes is used then.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::string cacheHomeFolder() {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return cache;
    std::string home = homeFolder();
    return home.empty() ? home : TWPathText::join(home, ".cache");
}
