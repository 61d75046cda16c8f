#pragma once

#include <string>
#include <string_view>
#include <vector>

// An ordered list of folders (absolute, standardized paths, raw bytes) that answers which of
// them holds a path: the reference folders of a search, or its start folders in the order
// they were given. A folder holds itself and everything below it, decided on path text alone
// ("/a/b" holds "/a/b/c" but not "/a/bc"); "/" holds every absolute path.
class TWFolderList {
public:
    TWFolderList() = default;
    // Empty entries are left out; the order is kept, repeats included.
    explicit TWFolderList(std::vector<std::string> folders);

    bool empty() const { return folders_.empty(); }
    const std::vector<std::string>& folders() const { return folders_; }

    // The position of the first folder that holds `path`; -1 when none does.
    int indexHolding(std::string_view path) const;
    bool holds(std::string_view path) const { return indexHolding(path) >= 0; }
    // Whether a listed folder holds `folder` or lies below it: whether anything moved with
    // the whole of `folder` would be in the list's care.
    bool overlaps(std::string_view folder) const;

    static bool folderHolds(std::string_view folder, std::string_view path);

private:
    std::vector<std::string> folders_;
};
