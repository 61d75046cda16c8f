#pragma once

#include "engine/TWContentsPassOptions.h"
#include "engine/TWContentsStages.h"
#include "engine/TWHeadPrefetch.h"
#include "engine/TWKeyMap.h"
#include "engine/TWSearchSettings.h"
#include "model/TWFileTable.h"

#include <functional>
#include <string>
#include <vector>

// A group the walk made: the key its files share, and its files in the order they were met.
struct TWWalkGroup {
    std::string key;
    std::vector<TWFileIndex> files;
};

// The contents pass of a search: the walk's groups are only candidates, files that agree on
// every other criterion and on their size. The pass runs the contents stages over them
// (TWContentsStages) and files every confirmed file again in a fresh key map, under its walk
// key followed by the contents components (TWMatchKey), in the walk's order: each candidate
// group can split into several groups or vanish, and files of different walk groups never
// meet.
//
// Runs on the search's worker thread; the stages' reading runs on reader threads of their
// own while `checkpoint` keeps the progress line and the stop flag to their pace.
class TWContentsSweeping {
public:
    // `known`: digests known without reading (TWKnownDigests), or nothing.
    TWContentsSweeping(const TWSearchSettings& settings, TWFileTable& table,
                       const TWContentsPassOptions& options, TWContentsProgress& progress,
                       TWContentsStages::Checkpoint checkpoint, TWKnownDigests* known = nullptr);

    // The final groups, filed in `keyMap` (which must be empty). `heads` are the edges
    // digests read during the walk. The progress counts the walk groups' files as its
    // candidates. With `runStages` false (a stop before the pass), nothing is read and
    // nothing confirmed.
    void doContentsSweeping(const std::vector<TWWalkGroup>& walkGroups,
                            std::vector<TWHeadPrefetch::Result> heads, TWKeyMap& keyMap,
                            bool runStages);

    // The files the last pass left out because they could not be read or had changed since
    // the walk, and of these the ones whose resource fork could not be read.
    const std::vector<TWFileIndex>& unreadableFiles() const { return unreadable_; }
    const std::vector<TWFileIndex>& unreadableForks() const { return unreadableForks_; }

private:
    const TWSearchSettings& settings_;
    TWFileTable& table_;
    TWContentsPassOptions options_;
    TWContentsProgress& progress_;
    TWContentsStages::Checkpoint checkpoint_;
    TWKnownDigests* known_;
    std::vector<TWFileIndex> unreadable_;
    std::vector<TWFileIndex> unreadableForks_;
};
