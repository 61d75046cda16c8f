#include "engine/TWItemView.h"

#include "platform/TWDirectoryWalker.h"
#include "platform/TWFileDescriptor.h"
#include "platform/TWHiddenFileList.h"
#include "platform/TWMacMetadata.h"
#include "platform/TWPathText.h"
#include "platform/TWReadAccess.h"

#include <fcntl.h>

namespace {

// The position of the period that starts the extension; npos when there is none. A leading
// period makes a hidden name, not an extension.
std::size_t extensionPeriod(std::string_view name) {
    std::size_t period = name.rfind('.');
    return period == 0 ? std::string_view::npos : period;
}

using TWPathText::parentOf;

} // namespace

TWItemView::TWItemView(const TWFolderListing& folder, std::string_view name,
                       const TWStatSnapshot& stat, bool parentIsFileSystemRoot,
                       TWUserAttributeSupport* attributeSupport)
    : name_(name), stat_(&stat), location_(folder.locationOf(name)), folder_(&folder),
      parentIsFileSystemRoot_(parentIsFileSystemRoot), attributeSupport_(attributeSupport) {}

TWItemView::TWItemView(const std::string& path, std::string_view name,
                       const std::optional<TWStatSnapshot>& stat)
    : name_(name), stat_(stat ? &*stat : nullptr), location_(TWItemLocation::forPath(path)),
      parentIsFileSystemRoot_(parentOf(path) == "/") {}

bool TWItemView::isReadable() const {
    if (!stat_)
        return false;
    // A link's own text is there to be read wherever its folder can be listed; what it leads
    // to is examined, never read, and a link that leads nowhere is compared by its text.
    if (stat_->isSymbolicLink())
        return true;
    // In a walk the attributes just read settle most cases; elsewhere ask afresh.
    return isReadableItem(location_, folder_ ? stat_ : nullptr);
}

TWCompanionHint TWItemView::companion() const {
    if (name_.starts_with("._"))
        return TWCompanionHint::absent; // a companion file has no companion of its own
    return folder_ ? folder_->companionOf(name_) : TWCompanionHint::unknown;
}

TWAttributeFileSystem TWItemView::attributeFileSystem() const {
    return {attributeSupport_, stat_ ? stat_->identity.device : 0};
}

const std::optional<TWFinderInfo>& TWItemView::finderInfo() const {
    if (!finderInfo_)
        finderInfo_ = TWMacMetadata::readFinderInfo(location_, companion(), attributeFileSystem());
    return *finderInfo_;
}

bool TWItemView::isVisible() const {
    if (!name_.empty() && name_[0] == '.')
        return false;
    if (folder_) {
        if (folder_->isListedHidden(name_))
            return false;
    } else if (location_.directoryFd == AT_FDCWD && std::string_view(location_.name) != "/") {
        TWFileDescriptor folder(openFolderAt(AT_FDCWD, parentOf(location_.name).c_str()));
        if (folder && TWHiddenFileList::readFromFolder(folder.get()).contains(name_))
            return false;
    }
    const auto& info = finderInfo();
    return !(info && info->isInvisible());
}

bool TWItemView::isAlias() const {
    const auto& info = finderInfo();
    return info && info->isAlias();
}

std::string_view TWItemView::fileName() const {
    std::size_t period = extensionPeriod(name_);
    return period == std::string_view::npos ? name_ : name_.substr(0, period);
}

std::string_view TWItemView::pathExtension() const {
    std::size_t period = extensionPeriod(name_);
    return period == std::string_view::npos ? std::string_view() : name_.substr(period + 1);
}

std::uint64_t TWItemView::fileSize() const {
    if (!stat_)
        return 0;
    if (!stat_->isDirectory())
        return stat_->size;
    if (!folderTotal_) {
        std::uint64_t total = stat_->size;
        TWFileDescriptor folder(openFolderAt(location_.directoryFd, location_.name));
        if (folder)
            total += totalSizeBelow(folder.get(), stat_->identity);
        folderTotal_ = total;
    }
    return *folderTotal_;
}

std::uint64_t TWItemView::resourceForkSize() const {
    if (!stat_ || stat_->isDirectory())
        return 0;
    return TWMacMetadata::resourceForkSize(location_, companion(), attributeFileSystem());
}

std::string TWItemView::fileHFSTypeCode() const {
    const auto& info = finderInfo();
    return info ? fourCharCodeText(info->typeCode) : std::string();
}

std::string TWItemView::fileHFSCreatorCode() const {
    const auto& info = finderInfo();
    return info ? fourCharCodeText(info->creatorCode) : std::string();
}

bool isAliasFileAtPath(const std::string& path) {
    auto info = TWMacMetadata::readFinderInfo(TWItemLocation::forPath(path));
    return info && info->isAlias();
}
