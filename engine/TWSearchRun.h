#pragma once

#include "engine/TWContentsPassOptions.h"
#include "engine/TWContentsStages.h"
#include "engine/TWContentsSweeping.h"
#include "engine/TWHeadPrefetch.h"
#include "engine/TWIndexSink.h"
#include "engine/TWKeyMap.h"
#include "engine/TWKnownDigests.h"
#include "engine/TWRunPacing.h"
#include "engine/TWSearchSettings.h"
#include "engine/TWSimilarPictures.h"
#include "engine/TWSkippedItem.h"
#include "engine/TWStatusText.h"
#include "engine/TWWholeFolders.h"
#include "model/TWDigestCache.h"
#include "model/TWDuplicateGroup.h"
#include "model/TWFileSystemPath.h"
#include "model/TWFileTable.h"
#include "model/TWFolderList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

// Groups of recorded files, each in the order the walk met its files.
using TWFileGroups = std::vector<std::vector<TWFileIndex>>;

// What a run read and what it took from the digest cache: lookups the cache answered, digests
// read (whole files and edges), bytes the contents pass read.
struct TWReadingFigures {
    std::uint64_t cacheHits = 0;
    std::uint64_t digestsRead = 0;
    std::uint64_t bytesRead = 0;
};

// One run of a search, on the search's worker thread, as its stages (run()): the walk, the
// walk's groups, the digests known without reading, the index, the contents pass, similar
// pictures, whole folders and the final groups. Each stage takes what the one before returned
// and returns its own result; what spans the stages is the run's file table, the known
// digests, the pace of its checks and the files it has told unreadable.
//
// The run reports through `Reports`, from the worker: it asks the stop flag at its periodic
// checks, posts the progress line there, and hands over every skipped item as it is found.
// A stop ends the stage it comes in. The contents pass still confirms what the walk found
// before a stop (only a stop during the pass ends it); similar pictures and whole folders are
// left out after one.
class TWSearchRun {
public:
    struct Setup {
        TWSearchSettings settings;
        std::vector<TWFileSystemPathRef> startPaths;
        TWFolderList referenceFolders;
        TWContentsPassOptions contentsPassOptions;
        std::shared_ptr<TWDigestCache> digestCache;
        TWKnownDigests::VolumeIdOf volumeIdOf;
        // Files changed less than this before the run began are not kept in the cache; by
        // default the window this machine's writeback settings imply.
        std::optional<std::int64_t> unsettledSeconds;
        std::int64_t startSeconds = 0; // when the run began, in seconds since 1970
        std::shared_ptr<TWIndexSink> indexSink;
        TWRunPacing::Clock clock;
    };
    struct Reports {
        std::function<bool()> stopRequested;
        std::function<void(TWStatusText status, std::uint64_t bytesRead, std::uint64_t bytesToRead)>
            status;
        std::function<void(TWSkippedItem item)> skipped;
    };
    struct Result {
        std::vector<TWDuplicateGroupRef> groups; // largest total first
        TWReadingFigures reading;
        // With similar pictures: fingerprints decoded, and those the digest cache knew.
        std::uint64_t picturesDecoded = 0;
        std::uint64_t picturesFromCache = 0;
    };

    TWSearchRun(Setup setup, Reports reports);
    ~TWSearchRun();
    TWSearchRun(const TWSearchRun&) = delete;
    TWSearchRun& operator=(const TWSearchRun&) = delete;

    // Runs every stage once; call once.
    Result run();

private:
    // What the walk leaves: every eligible file filed under its key, the edges digests read
    // meanwhile still coming in, and whether a stop ended the walk.
    struct Walked {
        TWKeyMap keys;
        std::unique_ptr<TWHeadPrefetch> heads;
        bool stopped = false;
    };

    // The stages, in the order run() calls them.
    Walked walk();
    std::vector<TWWalkGroup> walkGroups(TWKeyMap keys);
    void loadKnownDigests(const std::vector<TWWalkGroup>& candidates);
    void makeIndex(bool walkStopped);
    struct Confirmed {
        TWFileGroups groups;
        std::uint64_t bytesRead = 0;
    };
    Confirmed doContentsSweeping(std::vector<TWWalkGroup> candidates,
                                 std::vector<TWHeadPrefetch::Result> heads);
    static TWFileGroups filesOf(std::vector<TWWalkGroup> walkGroups);
    TWSimilarPictures::Result doPictureSweeping(TWFileGroups candidates);
    // Keeps what was read in the digest cache; returns the cache's figures.
    TWReadingFigures commitKnownDigests();
    std::vector<TWDuplicateGroupRef> finishGroups(const TWFileGroups& groups,
                                                  const TWWholeFolders::Result* folders = nullptr);
    std::vector<TWDuplicateGroupRef>
    finishPictureGroups(std::vector<TWSimilarPictures::Group> groups);

    // The groups as the window shows them: reference files marked, largest total first.
    void markAndSort(std::vector<TWDuplicateGroupRef>& groups) const;
    std::unique_ptr<TWKnownDigests> makeKnownDigests() const;
    // The walk's periodic check: true to go on (after posting the figures when due), false
    // on a stop. `settle` files what the walk has kept waiting, before the figures are read.
    bool walkCheck(const TWKeyMap& keys, const std::function<void()>& settle);
    // The pacing of a stage after the walk: posts `format` with the candidates settled and
    // the bytes read, and says stop when a stop came during the stage (not before it, when
    // `stopBefore`). `progress` must outlive the checkpoint.
    TWContentsStages::Checkpoint stageCheckpoint(TWContentsProgress& progress, const char* format,
                                                 bool stopBefore);
    // Files a stage could not read, each told once a run, in the walk's order.
    void noteUnreadableFiles(std::vector<TWFileIndex> files, bool forks = false);

    const Setup setup_;
    const TWSearchSettings& settings_;
    Reports reports_;
    TWRunPacing pacing_;
    std::shared_ptr<TWFileTable> table_;
    std::unique_ptr<TWKnownDigests> known_;
    std::unique_ptr<TWWholeFolders> wholeFolders_; // fed by the walk, with whole folders
    std::unordered_set<TWFileIndex> filesToldUnreadable_;
};
