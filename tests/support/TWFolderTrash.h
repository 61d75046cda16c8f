#pragma once

#include "platform/TWTrash.h"

#include <set>
#include <string>

// A trash in a folder of its own: moving renames the item into it (a second item of the
// same name gets a numbered name), and the paths listed in `refused` are refused. moveToTrashAt
// moves from the held folder with the same checks as the desktop's trash (renameIfStill).
class TWFolderTrash final : public TWTrash {
public:
    explicit TWFolderTrash(std::string filesFolder);

    TWTrashOutcome moveToTrash(const std::string& absolutePath) override;
    TWTrashOutcome moveToTrashAt(const TWTrashItem& item) override;
    bool isInsideTrash(const std::string& absolutePath) const override;
    std::string homeTrashFilesFolder() const override { return filesFolder_; }

    std::set<std::string> refused;
    int moves = 0;

private:
    std::string filesFolder_;
};
