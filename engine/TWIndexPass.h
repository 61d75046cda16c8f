#pragma once

#include "engine/TWContentsPassOptions.h"
#include "engine/TWContentsStages.h"
#include "engine/TWKnownDigests.h"
#include "model/TWFileTable.h"

#include <utility>
#include <vector>

// The index's reading: the strong digest (and the edges digest) of every regular file the walk
// recorded, each read whole at the version the walk saw, on the contents pass's reader
// threads. A file whose digests are known (the digest cache) is not read, only checked to be
// still the version they stand for. What is read is told to the known digests, for the cache
// and for the contents pass that may follow.
//
// Runs on the search's worker; `checkpoint` keeps the progress line and the stop flag.
class TWIndexPass {
public:
    using Digests = std::vector<std::pair<TWFileIndex, TWKnownDigests::Known>>;

    TWIndexPass(const TWFileTable& table, const TWContentsPassOptions& options,
                TWKnownDigests& known, TWContentsProgress& progress,
                TWContentsStages::Checkpoint checkpoint);

    // The digests of the files read (or known), ordered by file. `complete` tells whether
    // every file was tried: false after a stop.
    Digests run(bool& complete);
    // The files run() left out because they could not be read whole or had changed since
    // the walk, in no order.
    const std::vector<TWFileIndex>& unreadableFiles() const { return unreadable_; }

private:
    const TWFileTable& table_;
    TWContentsPassOptions options_;
    TWKnownDigests& known_;
    TWContentsProgress& progress_;
    TWContentsStages::Checkpoint checkpoint_;
    std::vector<TWFileIndex> unreadable_;
};
