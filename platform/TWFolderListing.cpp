#include "platform/TWFolderListing.h"

#include "platform/TWFileDescriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

// Entries are read straight from the kernel in large batches; one buffer per thread serves
// every folder that thread lists.
constexpr std::size_t kBatchBytes = 64 * 1024;

} // namespace

std::unique_ptr<TWFolderListing> TWFolderListing::read(int folderFd, std::uint32_t tag,
                                                       bool readHiddenList) {
    thread_local std::unique_ptr<char[]> batch(new char[kBatchBytes]);
    if (::lseek(folderFd, 0, SEEK_SET) != 0)
        return nullptr;
    auto listing = std::make_unique<TWFolderListing>();
    listing->fd_ = folderFd;
    listing->tag_ = tag;
    bool hasHiddenList = false;
    for (;;) {
        const ssize_t got =
            retryOnInterrupt([&] { return ::getdents64(folderFd, batch.get(), kBatchBytes); });
        if (got < 0)
            return nullptr;
        if (got == 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(batch.get() + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const std::size_t length = std::strlen(name);
            // Only a regular file can be a companion; anything else under such a name (a FIFO
            // above all) must not be opened to find out.
            const bool mayBeFile = entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN;
            if (length > 2 && name[0] == '.' && name[1] == '_' && mayBeFile)
                listing->namesWithCompanion_.emplace(name + 2, length - 2);
            if (std::strcmp(name, TWHiddenFileList::kFileName) == 0)
                hasHiddenList = true;
            listing->offsets_.push_back(static_cast<std::uint32_t>(listing->names_.size()));
            listing->names_.insert(listing->names_.end(), name, name + length + 1);
        }
    }
    // Only names that are listed themselves keep their companion: a "._NAME" whose NAME is
    // missing is nobody's companion.
    if (!listing->namesWithCompanion_.empty()) {
        std::unordered_set<std::string> listed;
        for (std::size_t index = 0; index < listing->size(); ++index) {
            std::string name(listing->nameAt(index));
            if (listing->namesWithCompanion_.contains(name))
                listed.insert(std::move(name));
        }
        listing->namesWithCompanion_ = std::move(listed);
    }
    listing->names_.shrink_to_fit();
    listing->offsets_.shrink_to_fit();
    if (readHiddenList && hasHiddenList)
        listing->hidden_ = TWHiddenFileList::readFromFolder(folderFd);
    return listing;
}

TWCompanionHint TWFolderListing::companionOf(std::string_view name) const {
    if (namesWithCompanion_.empty())
        return TWCompanionHint::absent;
    return namesWithCompanion_.contains(std::string(name)) ? TWCompanionHint::present
                                                           : TWCompanionHint::absent;
}
