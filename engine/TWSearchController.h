#pragma once

#include "engine/TWContentsPassOptions.h"
#include "engine/TWIndexSink.h"
#include "engine/TWKnownDigests.h"
#include "engine/TWMainThread.h"
#include "engine/TWParamValue.h"
#include "engine/TWSearchRun.h"
#include "engine/TWSearchSettings.h"
#include "engine/TWSearchWindow.h"
#include "engine/TWStartPaths.h"
#include "engine/TWStatusText.h"
#include "model/TWDigestCache.h"
#include "model/TWDuplicateGroup.h"
#include "model/TWFileSystemPath.h"
#include "model/TWFolderList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One search: made from start paths and a parameter dictionary, run on a worker thread of its
// own, finished on the main thread, and run again with the same settings on request.
//
// The run itself is a TWSearchRun, made afresh on the worker for every run from a copy of the
// settings: its stages (walk, walk groups, index, contents pass, pictures, whole folders, final
// groups) each take what the one before returned. The controller keeps the life of the search,
// the worker, the stop flag and the status lines.
//
// Threads: everything public runs on the main thread except what says otherwise. The worker
// reads nothing of the controller but the stop flag, under `lock_`; it posts the status lines
// and skipped items to the main thread, and the run's result with endSearch(). A running
// worker and its pending endSearch() keep the controller alive, so a window may let go of it
// at any time; endSearch() joins the worker.
class TWSearchController : public std::enable_shared_from_this<TWSearchController> {
public:
    using Clock = std::function<std::uint64_t()>; // processor time, 100 ticks a second

    static std::shared_ptr<TWSearchController>
    searchControllerWithStartPaths(const std::vector<std::string>& startPaths,
                                   const TWSearchParams& searchParams, TWMainThread& mainThread);
    TWSearchController(TWMainThread& mainThread);
    ~TWSearchController();

    void setWindow(TWSearchWindow* window) { window_ = window; }
    void setStartPaths(const std::vector<std::string>& paths);
    void setSearchParams(const TWSearchParams& params);
    const TWSearchSettings& settings() const { return settings_; }
    const TWSearchParams& searchParams() const { return searchParams_; }
    const std::vector<TWFileSystemPathRef>& startPaths() const { return startPaths_; }
    // The given start paths that yield nothing (empty, missing or unreadable), as found when
    // the start paths were set (TWStartPaths).
    const std::vector<TWStartPathProblem>& startPathProblems() const { return startPathProblems_; }
    // The reference folders of the parameters (kReferenceFolders), standardized like start
    // paths; each is also searched, as a start path of its own unless a start path holds it.
    // As a search finishes, every grouped file below one of them is marked a reference file
    // (TWFileSystemPath::isReference).
    const TWFolderList& referenceFolders() const { return referenceFolders_; }
    // The start paths in the order given, standardized, then the reference folders: what the
    // keep rule first-start ranks files by.
    const TWFolderList& startFolderOrder() const { return startFolderOrder_; }
    // Tests pace the periodic checks with a clock of their own.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // How the contents pass reads; the reader count 0 lets the pass choose.
    void setContentsReaders(unsigned readers) { contentsPassOptions_.readers = readers; }
    void setContentsPassOptions(const TWContentsPassOptions& options) {
        contentsPassOptions_ = options;
    }
    // The digest cache each run uses and fills (TWKnownDigests), or nothing. `volumeIdOf`
    // names file systems lastingly (this machine's TWVolumeIds when empty); files changed
    // less than `unsettledSeconds` before a run began are not kept: by default the window
    // this machine's writeback settings imply (TWWritebackWindow), and nothing at all is kept
    // where they imply none.
    void setDigestCache(std::shared_ptr<TWDigestCache> cache,
                        TWKnownDigests::VolumeIdOf volumeIdOf = {},
                        std::optional<std::int64_t> unsettledSeconds = std::nullopt);
    // The clock a run's start is read from, in seconds since 1970 (tests).
    using WallClock = std::function<std::int64_t()>;
    void setWallClock(WallClock wallClock) { wallClock_ = std::move(wallClock); }
    const std::shared_ptr<TWDigestCache>& digestCache() const { return digestCache_; }
    // Where each run's index goes (TWIndexPass), or nowhere.
    void setIndexSink(std::shared_ptr<TWIndexSink> sink) { indexSink_ = std::move(sink); }
    // What the last finished run took from the digest cache and what it read.
    using ReadingFigures = TWReadingFigures;
    const ReadingFigures& lastReadingFigures() const { return readingFigures_; }
    // With similar pictures: how many fingerprints the last finished run decoded and how many
    // the digest cache knew (pictures it could not decode are among the skipped items).
    std::uint64_t picturesDecoded() const { return picturesDecoded_; }
    std::uint64_t picturesFromCache() const { return picturesFromCache_; }

    void startSearch();
    // Stops a running search, or starts a new run of a finished one.
    void startStopButtonAction();
    // Any thread.
    bool finishedSearch() const;
    void setFinishedSearch(bool finished);
    bool isRunning() const { return running_; }
    // Whether the user stopped the last run before it had finished by itself; its groups
    // are then the ones found until the stop.
    bool wasStopped() const { return stopRequested_; }

    // The items below the start folders that the current or last run left out because they
    // could not be read or changed meanwhile, in the order they were found: the walk's, then
    // the index's and the contents pass's files in the order the walk met them.
    const std::vector<TWSkippedItem>& skippedItems() const { return skippedItems_; }

    // The groups of the last finished run, largest total first; empty before.
    const std::vector<TWDuplicateGroupRef>& allGroups() const { return allGroups_; }
    void setAllGroups(std::vector<TWDuplicateGroupRef> groups) { allGroups_ = std::move(groups); }
    std::uint32_t groupCount() const;
    std::uint32_t itemCount() const;
    std::uint64_t size() const;
    std::string sizeString() const;
    // The closing status line: the figures of allGroups(), said to be incomplete when the
    // run was stopped.
    TWStatusText summaryStatus() const;

private:
    // What a run is given, copied on the main thread as it starts.
    TWSearchRun::Setup runSetup() const;
    // Worker side: one run (TWSearchRun), reporting to the main thread.
    void threadedSearchStart(TWSearchRun::Setup setup);
    void postStatus(TWStatusText status, std::uint64_t bytesRead = 0,
                    std::uint64_t bytesToRead = 0);
    // Hands a skipped item to the main thread, without waiting.
    void noteSkipped(TWSkippedItem item);

    // The start paths walked: the given ones and the reference folders.
    void updateStartPaths();

    // Main-thread side.
    void endSearch(TWSearchRun::Result result);
    void setStatusFieldText(const TWStatusText& status);

    TWMainThread& mainThread_;
    TWSearchWindow* window_ = nullptr;

    std::vector<std::string> givenStartPaths_;
    std::vector<TWFileSystemPathRef> startPaths_;
    TWFolderList referenceFolders_;
    TWFolderList startFolderOrder_;
    std::vector<TWStartPathProblem> startPathProblems_;
    std::vector<TWDuplicateGroupRef> allGroups_;
    std::vector<TWSkippedItem> skippedItems_; // main thread's
    TWSearchParams searchParams_;
    TWSearchSettings settings_;
    TWContentsPassOptions contentsPassOptions_;
    std::shared_ptr<TWDigestCache> digestCache_;
    TWKnownDigests::VolumeIdOf volumeIdOf_;
    std::optional<std::int64_t> unsettledSeconds_;
    WallClock wallClock_;
    std::shared_ptr<TWIndexSink> indexSink_;
    ReadingFigures readingFigures_;
    std::uint64_t picturesDecoded_ = 0;
    std::uint64_t picturesFromCache_ = 0;

    Clock clock_;
    // The run's thread: started by startSearch(), joined by endSearch().
    std::thread worker_;

    mutable std::mutex lock_;
    bool finishedSearch_ = false;
    bool running_ = false;       // main thread: a worker has been started and endSearch has not run
    bool stopRequested_ = false; // main thread: the user stopped the current or last run
};
