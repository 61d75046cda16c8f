#pragma once

#include "platform/TWHiddenFileList.h"
#include "platform/TWItemLocation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// One folder as a walk holds it while visiting its entries: its open descriptor, a tag that
// the walk's user gives it (a folder index, say), its entry names (read whole when the folder
// is opened, "." and ".." left out, kept in one block of bytes rather than a string each), and
// what the listing tells about its entries: which have an AppleDouble companion and which its
// ".hidden" file names.
class TWFolderListing {
public:
    // Reads the entries of the folder open as `folderFd` (which stays owned by the caller).
    // With `readHiddenList`, also reads the folder's ".hidden" file when it has one.
    // Nothing when the folder cannot be listed.
    static std::unique_ptr<TWFolderListing> read(int folderFd, std::uint32_t tag,
                                                 bool readHiddenList);

    int fd() const { return fd_; }
    void setFd(int fd) { fd_ = fd; }
    std::uint32_t tag() const { return tag_; }

    std::size_t size() const { return offsets_.size(); }
    // The name of entry `index`; its bytes are followed by a NUL, so data() is a C string.
    std::string_view nameAt(std::size_t index) const {
        const std::uint32_t start = offsets_[index];
        const std::uint32_t end = index + 1 < offsets_.size()
                                      ? offsets_[index + 1] - 1
                                      : static_cast<std::uint32_t>(names_.size() - 1);
        return {names_.data() + start, end - start};
    }
    TWItemLocation locationOf(std::size_t index) const {
        return {fd_, names_.data() + offsets_[index]};
    }
    TWItemLocation locationOf(std::string_view nulTerminatedName) const {
        return {fd_, nulTerminatedName.data()};
    }
    TWCompanionHint companionOf(std::string_view name) const;
    // Whether entry `name` is the AppleDouble companion "._NAME" of an entry NAME of this
    // folder: NAME's Finder information and resource fork, part of NAME and no file of its own.
    // A "._NAME" without NAME beside it is an ordinary entry.
    bool isCompanionOfListedEntry(std::string_view name) const {
        return name.size() > 2 && name.starts_with("._") &&
               companionOf(name.substr(2)) == TWCompanionHint::present;
    }
    bool isListedHidden(std::string_view name) const {
        return !hidden_.isEmpty() && hidden_.contains(name);
    }

private:
    int fd_ = -1;
    std::uint32_t tag_ = 0;
    std::vector<char> names_;                            // each name followed by a NUL
    std::vector<std::uint32_t> offsets_;                 // where each name starts in names_
    std::unordered_set<std::string> namesWithCompanion_; // listed names with a "._NAME" beside them
    TWHiddenFileList hidden_;
};
