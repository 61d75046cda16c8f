/*
 * Small file helpers for tests: reading a whole file, finding an inode without following links,
 * making repeatable random bytes, editing a byte while keeping the times, and listing a folder.
 */
#include "support/TWTestFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

std::uint64_t inodeOf(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    // Each byte is the low eight bits of one 32-bit draw from the seeded generator.
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

bool editInPlaceKeepingTime(const std::string& path, std::uint64_t offset, char byte) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0)
        return false;
    {
        // The file is opened for reading and writing so nothing is truncated; the scope closes it
        // before the times are put back, so no later write moves them.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(offset));
        file.put(byte);
        if (!file.flush())
            return false;
    }
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (std::string name = entry->d_name; name != "." && name != "..")
                names.push_back(name);
        ::closedir(dir);
    }
    // readdir gives no set order, so the names are sorted.
    std::sort(names.begin(), names.end());
    return names;
}
