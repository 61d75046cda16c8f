/*
 * Drives one search's life on the main thread. Setting the start paths and parameters derives the
 * paths to walk and the folder orders. startSearch() fills a run setup and hands it to a worker
 * thread, and the worker posts status lines, skipped items and finally endSearch() back through
 * mainThread_. Each posted closure holds a shared_ptr to the controller, so the controller
 * outlives the worker's pending posts. A stop is signalled by setting finishedSearch_ under lock_,
 * which the run polls through its stopRequested report; stopRequested_ only records, on the main
 * thread, that the user stopped.
 */
#include "engine/TWSearchController.h"

#include "engine/TWProcessorClock.h"
#include "model/TWSizeText.h"

#include <cstdint>
#include <ctime>
#include <thread>

std::shared_ptr<TWSearchController>
TWSearchController::searchControllerWithStartPaths(const std::vector<std::string>& startPaths,
                                                   const TWSearchParams& searchParams,
                                                   TWMainThread& mainThread) {
    // make_shared is required because startSearch() and the worker call shared_from_this(), which
    // needs an owning shared_ptr to exist.
    auto controller = std::make_shared<TWSearchController>(mainThread);
    controller->setStartPaths(startPaths);
    controller->setSearchParams(searchParams);
    return controller;
}

TWSearchController::TWSearchController(TWMainThread& mainThread)
    : mainThread_(mainThread),
      clock_([clock = std::make_shared<TWProcessorClock>()] { return clock->ticks(); }) {}

TWSearchController::~TWSearchController() {
    // Only when the worker's endSearch() was dropped undelivered: the worker has posted it, its
    // last act, so it has ended or is ending. It may be the one letting go of the controller.
    if (worker_.joinable()) {
        // When the last reference is dropped on the worker itself, join() would have the thread
        // wait for itself and throw, so it is detached instead.
        if (worker_.get_id() == std::this_thread::get_id())
            worker_.detach();
        else
            worker_.join();
    }
}

void TWSearchController::setStartPaths(const std::vector<std::string>& paths) {
    // The given paths are kept on their own so that updateStartPaths() can rebuild the walked list
    // whenever the reference folders change.
    givenStartPaths_ = paths;
    updateStartPaths();
}

void TWSearchController::setSearchParams(const TWSearchParams& params) {
    searchParams_ = params;
    // The old reference folders are copied before readParamDict() overwrites settings_, so the
    // start paths are rebuilt only when that list really changes.
    const std::vector<std::string> references = settings_.referenceFolders;
    settings_.readParamDict(params);
    if (settings_.referenceFolders != references)
        updateStartPaths();
}

void TWSearchController::updateStartPaths() {
    // Given paths come first and reference folders after. For example, given {a, b} and references
    // {r}, order is {a', b', r'} and referenceFolders_ is the tail past the given count, {r'}.
    std::vector<std::string> paths = givenStartPaths_;
    paths.insert(paths.end(), settings_.referenceFolders.begin(), settings_.referenceFolders.end());
    std::vector<std::string> order;
    for (const std::string& path : paths)
        order.push_back(standardizeStartPath(path));
    referenceFolders_ = TWFolderList(std::vector<std::string>(
        order.begin() + static_cast<std::ptrdiff_t>(givenStartPaths_.size()), order.end()));
    startFolderOrder_ = TWFolderList(std::move(order));

    startPaths_.clear();
    // This works on the raw combined list, apart from the per-path standardizing above, and
    // returns both the paths to walk and the problems found among them.
    TWStartPaths standardized = standardizeStartPaths(paths);
    for (std::string& path : standardized.paths)
        startPaths_.push_back(TWFileSystemPath::initWithAbsolutePath(std::move(path)));
    startPathProblems_ = std::move(standardized.problems);
}

void TWSearchController::setDigestCache(std::shared_ptr<TWDigestCache> cache,
                                        TWKnownDigests::VolumeIdOf volumeIdOf,
                                        std::optional<std::int64_t> unsettledSeconds) {
    digestCache_ = std::move(cache);
    volumeIdOf_ = std::move(volumeIdOf);
    unsettledSeconds_ = unsettledSeconds;
}

bool TWSearchController::finishedSearch() const {
    std::lock_guard<std::mutex> guard(lock_);
    return finishedSearch_;
}

void TWSearchController::setFinishedSearch(bool finished) {
    std::lock_guard<std::mutex> guard(lock_);
    finishedSearch_ = finished;
}

// ---- Starting and stopping (main thread) ----

void TWSearchController::startSearch() {
    if (running_)
        return; // the button is disabled until the last run has ended; nothing starts twice
    // Each run resets the stop record, the finished flag the worker polls, and the skipped list
    // that noteSkipped() appends to.
    running_ = true;
    stopRequested_ = false;
    setFinishedSearch(false);
    skippedItems_.clear();
    setStatusFieldText({TWStatusFormat::kSearching, {}});
    if (window_)
        window_->searchDidStart();
    // The worker keeps the controller alive until its endSearch() has run, and endSearch()
    // joins it.
    if (worker_.joinable())
        worker_.join(); // a run whose endSearch() was never delivered
    // The run gets a copy of what it needs, taken here: the worker reads nothing else of
    // the controller but the stop flag.
    auto self = shared_from_this();
    // runSetup() is evaluated here on the main thread, so setters called later leave a run in
    // progress unchanged. The captured self keeps the controller alive for the whole run.
    worker_ = std::thread(
        [self, setup = runSetup()]() mutable { self->threadedSearchStart(std::move(setup)); });
}

void TWSearchController::startStopButtonAction() {
    // finishedSearch_ is true both after endSearch() and after a stop request. A second press
    // while a stop is pending finds running_ still true and does nothing.
    if (finishedSearch()) {
        if (!running_)
            startSearch();
        return;
    }
    // The worker sees this flag, because its stopRequested report reads finishedSearch().
    setFinishedSearch(true);
    stopRequested_ = true;
    if (window_)
        window_->setStartStopButtonEnabled(false);
}

// ---- The run (worker thread) ----

TWSearchRun::Setup TWSearchController::runSetup() const {
    TWSearchRun::Setup setup;
    setup.settings = settings_;
    setup.startPaths = startPaths_;
    setup.referenceFolders = referenceFolders_;
    setup.contentsPassOptions = contentsPassOptions_;
    setup.digestCache = digestCache_;
    setup.volumeIdOf = volumeIdOf_;
    setup.unsettledSeconds = unsettledSeconds_;
    // Without a wall clock, the start is time(nullptr) in seconds. The run subtracts
    // unsettledSeconds from this start.
    setup.startSeconds = wallClock_ ? wallClock_() : static_cast<std::int64_t>(std::time(nullptr));
    setup.indexSink = indexSink_;
    setup.clock = clock_;
    return setup;
}

void TWSearchController::threadedSearchStart(TWSearchRun::Setup setup) {
    TWSearchRun::Reports reports;
    // These reports capture this without ownership; the self captured in startSearch() keeps the
    // controller alive while run() calls them.
    reports.stopRequested = [this] { return finishedSearch(); };
    reports.status = [this](TWStatusText status, std::uint64_t bytesRead,
                            std::uint64_t bytesToRead) {
        postStatus(std::move(status), bytesRead, bytesToRead);
    };
    reports.skipped = [this](TWSkippedItem item) { noteSkipped(std::move(item)); };

    TWSearchRun::Result result = TWSearchRun(std::move(setup), std::move(reports)).run();

    auto self = shared_from_this();
    // Posted without waiting, as the worker's last act, so that endSearch() can join this thread.
    mainThread_.performOnMainThread(
        [self, result = std::move(result)]() mutable { self->endSearch(std::move(result)); },
        false);
}

void TWSearchController::postStatus(TWStatusText status, std::uint64_t bytesRead,
                                    std::uint64_t bytesToRead) {
    auto self = shared_from_this();
    mainThread_.performOnMainThread(
        [self, status = std::move(status), bytesRead, bytesToRead] {
            self->setStatusFieldText(status);
            // A bytesToRead of 0, as the walk and cleanup reports pass, changes only the text and
            // leaves the contents progress alone.
            if (bytesToRead && self->window_)
                self->window_->setContentsProgress(bytesRead, bytesToRead);
        },
        true);
}

void TWSearchController::noteSkipped(TWSkippedItem item) {
    auto self = shared_from_this();
    mainThread_.performOnMainThread(
        [self, item = std::move(item)]() mutable {
            // The item is stored before the window is told, so itemSkipped() receives a reference
            // into skippedItems_ that a later push_back may invalidate.
            self->skippedItems_.push_back(std::move(item));
            if (self->window_)
                self->window_->itemSkipped(self->skippedItems_.back());
        },
        false);
}

// ---- Finishing (main thread) ----

void TWSearchController::endSearch(TWSearchRun::Result result) {
    // The worker posted this as its last act: it has ended or is about to.
    if (worker_.joinable())
        worker_.join();
    // The results are stored before running_ is cleared and searchDidEnd() is called, so the
    // window and summaryStatus() see the new groups.
    setAllGroups(std::move(result.groups));
    readingFigures_ = result.reading;
    picturesDecoded_ = result.picturesDecoded;
    picturesFromCache_ = result.picturesFromCache;
    running_ = false;
    if (window_)
        window_->searchDidEnd();
    setStatusFieldText(summaryStatus());
    // Set last; after a user stop it is already true.
    setFinishedSearch(true);
}

void TWSearchController::setStatusFieldText(const TWStatusText& status) {
    if (window_)
        window_->setStatusFieldText(status);
}

// ---- Summary figures ----

std::uint32_t TWSearchController::groupCount() const {
    return static_cast<std::uint32_t>(allGroups_.size());
}

// The total of every group's count, summed as a 32-bit value.
std::uint32_t TWSearchController::itemCount() const {
    std::uint32_t count = 0;
    for (const TWDuplicateGroupRef& group : allGroups_)
        count += group->count();
    return count;
}

std::uint64_t TWSearchController::size() const {
    std::uint64_t total = 0;
    for (const TWDuplicateGroupRef& group : allGroups_)
        total += group->size();
    return total;
}

std::string TWSearchController::sizeString() const {
    return stringForFileSize(size());
}

TWStatusText TWSearchController::summaryStatus() const {
    // For a stopped run, files and folders are not told apart: the stopped summary gives all items
    // together.
    const auto groups = static_cast<std::int64_t>(groupCount());
    if (stopRequested_)
        return {TWStatusFormat::kStoppedSummary,
                {static_cast<std::int64_t>(itemCount()), groups, sizeString()}};
    // Whole folders are counted as folders: a group holds folders only or files only.
    std::int64_t folders = 0;
    // A group counts as folders when its first node is a recorded folder. The count check keeps
    // front() off an empty group.
    for (const TWDuplicateGroupRef& group : allGroups_)
        if (group->count() > 0 && group->fsNodes().front()->recordedFolder())
            folders += group->count();
    // For example, three groups of 2 files and one group of 2 folders give 8 items, 2 folders and
    // 6 files, which selects the files-and-folders summary.
    const std::int64_t files = static_cast<std::int64_t>(itemCount()) - folders;
    if (folders == 0)
        return {TWStatusFormat::kFoundSummary, {files, groups, sizeString()}};
    if (files == 0)
        return {TWStatusFormat::kFoundFoldersSummary, {folders, groups, sizeString()}};
    return {TWStatusFormat::kFoundFilesAndFoldersSummary, {files, folders, groups, sizeString()}};
}
