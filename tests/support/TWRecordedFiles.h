#pragma once

#include "model/TWFileTable.h"

#include <map>
#include <memory>
#include <string>

// A file table that holds fixture items as a walk records them: each item in the folder that
// holds it, that folder a start folder of the table. For tests of what works on recorded
// files (the contents stages, the table's nodes).
class TWRecordedFiles {
public:
    TWRecordedFiles() : table_(std::make_shared<TWFileTable>()) {}

    // Records the item at `absolutePath` as it is now; the item must exist.
    TWFileIndex add(const std::string& absolutePath);

    TWFileTable& table() { return *table_; }
    const std::shared_ptr<TWFileTable>& shared() const { return table_; }

private:
    std::shared_ptr<TWFileTable> table_;
    std::map<std::string, TWFolderIndex> folders_;
};
