#pragma once

#include "platform/TWFinderInfo.h"
#include "platform/TWFolderListing.h"
#include "platform/TWItemLocation.h"
#include "platform/TWStatSnapshot.h"
#include "platform/TWUserAttributeSupport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the search's filter and match key ask of one item: the walk's entry in an open folder,
// or a start path. The walk's attributes answer most questions; the rest (Finder information,
// resource fork size, a package's total size) are asked of the file system once per visit,
// when first needed.
//
// A view lives for one visit only: it refers to the walk's listing and the entry's name.
class TWItemView {
public:
    // An entry of a folder the walk holds open. `attributeSupport`, the walk's memory of file
    // systems that keep no user attributes, spares their items the attribute calls.
    TWItemView(const TWFolderListing& folder, std::string_view name, const TWStatSnapshot& stat,
               bool parentIsFileSystemRoot, TWUserAttributeSupport* attributeSupport = nullptr);
    // An item by its absolute path (a start path); `stat` is nothing when it is missing.
    // `path` and `name` (NUL-terminated) must outlive the view.
    TWItemView(const std::string& path, std::string_view name,
               const std::optional<TWStatSnapshot>& stat);

    std::string_view name() const { return name_; }
    const TWStatSnapshot* stat() const { return stat_; }
    TWItemLocation location() const { return location_; }
    bool parentIsFileSystemRoot() const { return parentIsFileSystemRoot_; }

    bool exists() const { return stat_ != nullptr; }
    bool isDirectory() const { return stat_ && stat_->isDirectory(); }
    bool isLink() const { return stat_ && stat_->isSymbolicLink(); }
    bool isReadable() const;
    bool isVisible() const;
    bool isAlias() const;

    std::string_view fileName() const;      // the name without its extension
    std::string_view pathExtension() const; // after the final period; empty when none
    // The item's size; for a folder (a package taken as a file), everything below it too.
    std::uint64_t fileSize() const;
    std::uint64_t resourceForkSize() const; // 0 for folders, and when there is none
    std::string fileHFSTypeCode() const;    // "'TEXT'", or "" when the item has none
    std::string fileHFSCreatorCode() const;

private:
    const std::optional<TWFinderInfo>& finderInfo() const;
    TWCompanionHint companion() const;
    TWAttributeFileSystem attributeFileSystem() const;

    std::string_view name_;
    const TWStatSnapshot* stat_ = nullptr;
    TWItemLocation location_;
    const TWFolderListing* folder_ = nullptr;
    bool parentIsFileSystemRoot_ = false;
    TWUserAttributeSupport* attributeSupport_ = nullptr;
    mutable std::optional<std::optional<TWFinderInfo>> finderInfo_;
    mutable std::optional<std::uint64_t> folderTotal_;
};

// Whether the item at `path` carries the alias bit in its Finder flags.
bool isAliasFileAtPath(const std::string& path);
