#pragma once

#include "model/TWContentsDigest.h"
#include "model/TWFileTable.h"

#include <vector>

// Where a search's index goes: every regular file the walk recorded, with the strong digest of
// all its bytes, so that searches on other machines can be grouped with this one. The front
// end decides the format (the command line writes JSON Lines).
//
// Called on the search's worker thread, one file after another in the order the walk recorded
// them; a file that could not be read whole at the version the walk saw is left out.
class TWIndexSink {
public:
    virtual ~TWIndexSink() = default;
    virtual void addFile(const TWFileTable& table, TWFileIndex file,
                         const TWStrongDigest& digest) = 0;
    // After the last file. `complete` is false when the search was stopped before every file
    // was read.
    virtual void finish(bool complete) = 0;
    // The files the sink writes or replaces (a temporary file, an earlier index): the search
    // neither records nor lists them.
    virtual std::vector<TWFileIdentity> ownFiles() const { return {}; }
};
