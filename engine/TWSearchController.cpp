#include "engine/TWSearchController.h"

#include "engine/TWHeadPrefetch.h"
#include "engine/TWIndexPass.h"
#include "engine/TWProcessorClock.h"
#include "engine/TWSearchWalk.h"
#include "engine/TWSkippedFileReason.h"
#include "model/TWFolderTree.h"
#include "model/TWSizeText.h"
#include "platform/TWVolumeIds.h"
#include "platform/TWWritebackWindow.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <thread>
#include <tuple>

std::shared_ptr<TWSearchController>
TWSearchController::searchControllerWithStartPaths(const std::vector<std::string>& startPaths,
                                                   const TWSearchParams& searchParams,
                                                   TWMainThread& mainThread) {
    auto controller = std::make_shared<TWSearchController>(mainThread);
    controller->setStartPaths(startPaths);
    controller->setSearchParams(searchParams);
    return controller;
}

TWSearchController::TWSearchController(TWMainThread& mainThread)
    : mainThread_(mainThread),
      clock_([clock = std::make_shared<TWProcessorClock>()] { return clock->ticks(); }) {}

TWSearchController::~TWSearchController() = default;

void TWSearchController::setStartPaths(const std::vector<std::string>& paths) {
    givenStartPaths_ = paths;
    updateStartPaths();
}

void TWSearchController::setSearchParams(const TWSearchParams& params) {
    searchParams_ = params;
    const std::vector<std::string> references = settings_.referenceFolders;
    settings_.readParamDict(params);
    if (settings_.referenceFolders != references)
        updateStartPaths();
}

void TWSearchController::updateStartPaths() {
    std::vector<std::string> paths = givenStartPaths_;
    paths.insert(paths.end(), settings_.referenceFolders.begin(), settings_.referenceFolders.end());
    std::vector<std::string> order;
    for (const std::string& path : paths)
        order.push_back(standardizeStartPath(path));
    referenceFolders_ = TWFolderList(
        std::vector<std::string>(order.begin() + static_cast<std::ptrdiff_t>(givenStartPaths_.size()),
                                 order.end()));
    startFolderOrder_ = TWFolderList(std::move(order));

    startPaths_.clear();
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
    running_ = true;
    stopRequested_ = false;
    setFinishedSearch(false);
    sweeper_.clear();
    skippedItems_.clear();
    setStatusFieldText({TWStatusFormat::kSearching, {}});
    if (window_)
        window_->searchDidStart();
    auto self = shared_from_this();
    std::thread([self] { self->threadedSearchStart(); }).detach();
}

void TWSearchController::startStopButtonAction() {
    if (finishedSearch()) {
        if (!running_)
            startSearch();
        return;
    }
    setFinishedSearch(true);
    stopRequested_ = true;
    if (window_)
        window_->setStartStopButtonEnabled(false);
}

// ---- The run (worker thread) ----

void TWSearchController::threadedSearchStart() {
    tmpDupArray_.clear();
    nextCheckTime_ = clock_() + 50;
    table_ = std::make_shared<TWFileTable>();
    sweeper_.clear();
    filesToldUnreadable_.clear();
    readingFigures_ = {};
    picturesDecoded_ = picturesFromCache_ = 0;

    // Digests known without reading: the digest cache's, loaded while the walk goes on (by
    // the prefetching thread, or first thing without one), and the index's.
    std::unique_ptr<TWKnownDigests> known =
        makeKnownDigests(wallClock_ ? wallClock_() : static_cast<std::int64_t>(std::time(nullptr)));
    std::function<void()> loadCache;
    if (known && known->keepsWhatIsRead()) {
        std::vector<std::uint64_t> startDevices;
        for (const TWFileSystemPathRef& start : startPaths_)
            if (auto seen = start->seenStat())
                startDevices.push_back(seen->identity.device);
        loadCache = [&known, startDevices] { known->load(startDevices); };
    }
    std::unique_ptr<TWWholeFolders> wholeFolders;
    if (settings_.matchWholeFolders)
        wholeFolders = std::make_unique<TWWholeFolders>();

    // The walk: every eligible file recorded, keyed and filed. With contents compared, the
    // edges of files that find a partner are read meanwhile (unless one reader was asked
    // for: the walk's reads are then the only others).
    std::unique_ptr<TWHeadPrefetch> prefetch;
    std::thread cacheLoader;
    if (settings_.matchContents && contentsPassOptions_.readers != 1)
        prefetch = std::make_unique<TWHeadPrefetch>(*table_, contentsPassOptions_.singleReaderOnRotational,
                                                    known.get(), loadCache);
    else if (loadCache && settings_.matchPictures)
        cacheLoader = std::thread(loadCache); // the walk asks nothing of it
    else if (loadCache)
        loadCache();
    bool walkStopped = false;
    {
        TWSearchWalk walk(settings_, *table_, sweeper_,
                          [this](const std::function<void()>& settle) { return isPastCheckTime(settle); },
                          prefetch ? TWSearchWalk::PartnerFound(
                                         [&prefetch](TWFileIndex file) { prefetch->offer(file); })
                                   : TWSearchWalk::PartnerFound());
        if (wholeFolders)
            walk.setIncompleteFolder(
                [&wholeFolders](TWFolderIndex folder) { wholeFolders->noteIncomplete(folder); });
        walk.setSkippedItem([this](TWSkippedItem item) { noteSkipped(std::move(item)); });
        if (indexSink_)
            walk.setOwnFiles(indexSink_->ownFiles());
        walk.noteStartPaths(startPaths_);
        for (const TWFileSystemPathRef& start : startPaths_)
            walk.doSweepingFromPath(*start);
        walkStopped = walk.wasStopped();
    }
    if (cacheLoader.joinable())
        cacheLoader.join();
    postStatus({TWStatusFormat::kCleaningUp, {}});

    std::vector<TWWalkGroup> walkGroups = takeWalkGroups();
    std::vector<TWHeadPrefetch::Result> heads;
    if (prefetch)
        heads = prefetch->finish();
    if (known) {
        // The file systems the walk met besides the start paths'.
        std::vector<std::uint64_t> devices;
        auto add = [&](TWFileIndex file) {
            const std::uint64_t device = table_->device(table_->file(file));
            if (std::find(devices.begin(), devices.end(), device) == devices.end())
                devices.push_back(device);
        };
        if (indexSink_)
            for (std::size_t file = 0; file < table_->fileCount(); ++file)
                add(static_cast<TWFileIndex>(file));
        else
            for (const TWWalkGroup& group : walkGroups)
                for (TWFileIndex file : group.files)
                    add(file);
        known->load(devices);
    }
    if (indexSink_) {
        if (walkStopped)
            indexSink_->finish(false); // an index of part of the files is no index
        else
            makeIndex(*known);
    }

    std::vector<std::vector<TWFileIndex>> groups;
    if (settings_.matchContents) {
        doContentsSweeping(std::move(walkGroups), std::move(heads), known.get());
        groups = sweeper_.members();
        sweeper_.clear();
    } else {
        groups.reserve(walkGroups.size());
        for (TWWalkGroup& group : walkGroups)
            groups.push_back(std::move(group.files));
    }
    std::vector<TWSimilarPictures::Group> pictureGroups;
    if (settings_.matchPictures)
        pictureGroups = doPictureSweeping(std::move(groups), known.get());
    if (known) {
        readingFigures_.cacheHits = known->cacheHits();
        readingFigures_.digestsRead = known->digestsRead();
        known->commit();
        known.reset();
    }
    // Folders are grouped only after a whole run: a stop leaves folders half walked or half
    // compared, and those must not look alike.
    if (settings_.matchPictures) {
        finishPictureGroups(std::move(pictureGroups));
    } else if (wholeFolders && !finishedSearch()) {
        TWWholeFolders::Result folders = wholeFolders->group(table_, groups);
        finishGroups(folders.fileGroups, &folders);
    } else {
        finishGroups(groups);
    }
    table_.reset(); // the nodes keep it as long as they need it

    auto self = shared_from_this();
    mainThread_.performOnMainThread([self] { self->endSearch(); }, false);
}

std::vector<TWWalkGroup> TWSearchController::takeWalkGroups() {
    std::vector<TWWalkGroup> walkGroups;
    walkGroups.reserve(sweeper_.groups().size());
    std::vector<std::vector<TWFileIndex>> members = sweeper_.members();
    std::vector<std::pair<TWFileIdentity, std::size_t>> identities;
    for (std::size_t g = 0; g < members.size(); ++g) {
        // The records are scattered over the table: the next group's are fetched meanwhile.
        if (g + 1 < members.size())
            for (TWFileIndex file : members[g + 1])
                table_->prefetchFile(file);
        TWWalkGroup walkGroup{std::string(sweeper_.keyOf(sweeper_.groups()[g])), std::move(members[g])};
        // A file reached by two paths that the walk could not tell apart beforehand (a file
        // bind-mounted onto another met before its mount point) is one file: it stays once,
        // where it was first met.
        identities.clear();
        for (std::size_t k = 0; k < walkGroup.files.size(); ++k)
            identities.emplace_back(table_->identity(walkGroup.files[k]), k);
        std::sort(identities.begin(), identities.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first.device, a.first.inode, a.second) <
                   std::tie(b.first.device, b.first.inode, b.second);
        });
        std::vector<bool> repeated(walkGroup.files.size(), false);
        for (std::size_t k = 1; k < identities.size(); ++k)
            if (identities[k].first == identities[k - 1].first)
                repeated[identities[k].second] = true;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < walkGroup.files.size(); ++k)
            if (!repeated[k])
                walkGroup.files[kept++] = walkGroup.files[k];
        walkGroup.files.resize(kept);
        if (walkGroup.files.size() >= 2)
            walkGroups.push_back(std::move(walkGroup));
    }
    // The walk's keys are in the groups now; files that never found a partner need no key.
    sweeper_.clear();
    return walkGroups;
}

std::unique_ptr<TWKnownDigests> TWSearchController::makeKnownDigests(std::int64_t runStartSeconds) const {
    const bool useCache = digestCache_ && digestCache_->isUsable() &&
                          (settings_.matchContents || settings_.matchPictures || indexSink_);
    if (!useCache && !indexSink_)
        return nullptr;
    TWKnownDigests::Options options;
    if (useCache) {
        options.cache = digestCache_;
        options.volumeIdOf = volumeIdOf_;
        if (!options.volumeIdOf) {
            auto ids = std::make_shared<TWVolumeIds>();
            options.volumeIdOf = [ids](std::uint64_t device) { return ids->idOf(device); };
        }
    }
    const std::optional<std::int64_t> unsettled =
        unsettledSeconds_ ? unsettledSeconds_ : TWWritebackWindow::ofThisMachine();
    options.keepChangedBefore = unsettled ? TWTimestamp{runStartSeconds - *unsettled, 0}
                                          : TWTimestamp{INT64_MIN, 0};
    options.today = TWDigestCache::today();
    return std::make_unique<TWKnownDigests>(*table_, std::move(options));
}

TWContentsStages::Checkpoint TWSearchController::stageCheckpoint(TWContentsProgress& progress,
                                                                 const char* format,
                                                                 bool stopBefore) {
    // Same pace as the walk: the walk's next check time, then every 12 ticks. A stop that came
    // before the stage ended the stage before; only a new one ends this one.
    return [this, &progress, format, stopBefore] {
        const std::uint64_t now = clock_();
        if (!(nextCheckTime_ < now))
            return true;
        if (!stopBefore && finishedSearch())
            return false;
        const std::uint64_t settled = progress.settled.load(std::memory_order_relaxed);
        postStatus({format,
                    {static_cast<std::int64_t>(std::min(settled + 1, progress.candidates)),
                     static_cast<std::int64_t>(progress.candidates)}},
                   progress.bytesDone(), progress.bytesToRead.load(std::memory_order_relaxed));
        nextCheckTime_ = now + 12;
        return true;
    };
}

void TWSearchController::makeIndex(TWKnownDigests& known) {
    postStatus({TWStatusFormat::kFindingContentMatches, {}});
    TWContentsProgress progress;
    auto checkpoint = stageCheckpoint(progress, TWStatusFormat::kCheckingFile, false);
    TWIndexPass pass(*table_, contentsPassOptions_, known, progress, checkpoint);
    bool complete = false;
    TWIndexPass::Digests digests = pass.run(complete);
    noteUnreadableFiles(pass.unreadableFiles());
    for (const auto& [file, digest] : digests)
        indexSink_->addFile(*table_, file, *digest.whole);
    indexSink_->finish(complete);
    known.addReadDigests(std::move(digests));
}

void TWSearchController::doContentsSweeping(std::vector<TWWalkGroup> walkGroups,
                                            std::vector<TWHeadPrefetch::Result> heads,
                                            TWKnownDigests* known) {
    // A stop that came during the walk ended the walk; only a new one ends the pass.
    const bool stopBeforePass = finishedSearch();
    postStatus({TWStatusFormat::kFindingContentMatches, {}});

    TWContentsProgress progress;
    auto checkpoint = stageCheckpoint(progress, TWStatusFormat::kCheckingFile, stopBeforePass);
    TWContentsSweeping pass(settings_, *table_, contentsPassOptions_, progress, checkpoint, known);
    for (const TWWalkGroup& group : walkGroups)
        progress.candidates += group.files.size();
    const bool runStages = progress.candidates == 0 || checkpoint();
    pass.doContentsSweeping(walkGroups, std::move(heads), sweeper_, runStages);
    readingFigures_.bytesRead = progress.bytesRead.load(std::memory_order_relaxed);
    noteUnreadableFiles(pass.unreadableFiles());
    noteUnreadableFiles(pass.unreadableForks(), true);
}

std::vector<TWSimilarPictures::Group>
TWSearchController::doPictureSweeping(std::vector<std::vector<TWFileIndex>> candidates,
                                      TWKnownDigests* known) {
    // A stop during an earlier stage ended that stage; only a new one ends this one.
    const bool stopBefore = finishedSearch();
    TWContentsProgress progress;
    auto checkpoint = stageCheckpoint(progress, TWStatusFormat::kComparingPictures, stopBefore);
    for (const auto& candidate : candidates)
        progress.candidates += candidate.size();
    if (stopBefore || progress.candidates == 0)
        return {};
    TWSimilarPictures pictures(*table_, settings_.pictureSimilarity, contentsPassOptions_, progress,
                               checkpoint, known);
    TWSimilarPictures::Result result = pictures.group(candidates);
    picturesDecoded_ = result.decoded;
    picturesFromCache_ = result.fromCache;
    for (TWSimilarPictures::Undecodable& picture : result.undecodable) {
        TWSkippedItem item;
        item.path = table_->filePath(picture.file);
        item.reason = TWSkippedItem::Reason::undecodable;
        item.detail = std::move(picture.reason);
        noteSkipped(std::move(item));
    }
    return std::move(result.groups);
}

void TWSearchController::finishPictureGroups(std::vector<TWSimilarPictures::Group> groups) {
    auto store = TWNodeStore::make(table_);
    tmpDupArray_.reserve(groups.size());
    for (TWSimilarPictures::Group& similar : groups) {
        auto group = TWDuplicateGroup::groupWithNode(store->nodeFor(similar.files.front()));
        group->reserve(similar.files.size());
        for (std::size_t k = 1; k < similar.files.size(); ++k)
            group->addNode(store->nodeFor(similar.files[k]));
        // The first picture first, the others by how alike they are: not by size.
        group->setPictureFacts(std::move(similar.facts));
        tmpDupArray_.push_back(std::move(group));
    }
    markReferenceFiles();
    std::stable_sort(tmpDupArray_.begin(), tmpDupArray_.end(),
                     [](const TWDuplicateGroupRef& a, const TWDuplicateGroupRef& b) {
                         return a->sizeCompare(*b) < 0;
                     });
}

void TWSearchController::finishGroups(const std::vector<std::vector<TWFileIndex>>& groups,
                                      const TWWholeFolders::Result* folders) {
    // Done on the worker, so that making many nodes and sorting many groups never holds up
    // the window.
    auto store = TWNodeStore::make(table_);
    tmpDupArray_.reserve(groups.size() + (folders ? folders->folderGroups.size() : 0));
    if (folders) {
        for (std::size_t g = 0; g < folders->folderGroups.size(); ++g) {
            TWDuplicateGroupRef group;
            for (TWFolderIndex folder : folders->folderGroups[g]) {
                auto node = TWFileSystemPath::initWithRecordedFolder(
                    std::make_shared<TWRecordedFolder>(folders->tree, folder), folders->folderSizes[g]);
                if (!group)
                    group = TWDuplicateGroup::groupWithNode(std::move(node));
                else
                    group->addNode(std::move(node));
            }
            group->doCleanup();
            tmpDupArray_.push_back(std::move(group));
        }
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::vector<TWFileIndex>& files = groups[g];
        if (g + 1 < groups.size())
            for (TWFileIndex file : groups[g + 1])
                table_->prefetchFile(file); // scattered over the table: fetched meanwhile
        auto group = TWDuplicateGroup::groupWithNode(store->nodeFor(files.front()));
        group->reserve(files.size());
        for (std::size_t k = 1; k < files.size(); ++k)
            group->addNode(store->nodeFor(files[k]));
        group->doCleanup();
        tmpDupArray_.push_back(std::move(group));
    }
    markReferenceFiles();
    std::stable_sort(tmpDupArray_.begin(), tmpDupArray_.end(),
                     [](const TWDuplicateGroupRef& a, const TWDuplicateGroupRef& b) {
                         return a->sizeCompare(*b) < 0;
                     });
}

void TWSearchController::markReferenceFiles() {
    if (referenceFolders_.empty())
        return;
    std::string path;
    for (const TWDuplicateGroupRef& group : tmpDupArray_) {
        for (const TWFileSystemPathRef& node : group->fsNodes()) {
            path.clear();
            node->appendAbsolutePath(path);
            // A whole folder that holds a reference folder would take it along when moved.
            node->setReference(node->recordedFolder() ? referenceFolders_.overlaps(path)
                                                      : referenceFolders_.holds(path));
        }
    }
}

bool TWSearchController::isPastCheckTime(const std::function<void()>& settle) {
    const std::uint64_t now = clock_();
    if (!(nextCheckTime_ < now))
        return true;
    settle(); // the figures count every file met so far
    if (!continueAfterPeriodicChecks())
        return false;
    nextCheckTime_ = now + 12;
    return true;
}

bool TWSearchController::continueAfterPeriodicChecks() {
    if (finishedSearch())
        return false;
    const char* format = settings_.matchContents || settings_.matchPictures
                             ? TWStatusFormat::kFoundPossibleMatches
                                                 : TWStatusFormat::kFoundMatches;
    postStatus({format, {sweeper_.groupedFileCount(), sweeper_.groupCount()}});
    return true;
}

void TWSearchController::postStatus(TWStatusText status, std::uint64_t bytesRead,
                                    std::uint64_t bytesToRead) {
    auto self = shared_from_this();
    mainThread_.performOnMainThread(
        [self, status = std::move(status), bytesRead, bytesToRead] {
            self->setStatusFieldText(status);
            if (bytesToRead && self->window_)
                self->window_->setContentsProgress(bytesRead, bytesToRead);
        },
        true);
}

void TWSearchController::noteSkipped(TWSkippedItem item) {
    auto self = shared_from_this();
    mainThread_.performOnMainThread(
        [self, item = std::move(item)]() mutable {
            self->skippedItems_.push_back(std::move(item));
            if (self->window_)
                self->window_->itemSkipped(self->skippedItems_.back());
        },
        false);
}

void TWSearchController::noteUnreadableFiles(std::vector<TWFileIndex> files, bool forks) {
    std::sort(files.begin(), files.end());
    TWFolderOpener folders(*table_);
    for (TWFileIndex file : files)
        if (filesToldUnreadable_.insert(file).second)
            noteSkipped(skippedItemOfRecordedFile(*table_, folders, file, forks));
}

// ---- Finishing (main thread) ----

void TWSearchController::endSearch() {
    setAllGroups(std::move(tmpDupArray_));
    tmpDupArray_.clear();
    running_ = false;
    if (window_)
        window_->searchDidEnd();
    setStatusFieldText(summaryStatus());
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

std::string TWSearchController::sizeString() const { return stringForFileSize(size()); }

TWStatusText TWSearchController::summaryStatus() const {
    const auto groups = static_cast<std::int64_t>(groupCount());
    if (stopRequested_)
        return {TWStatusFormat::kStoppedSummary,
                {static_cast<std::int64_t>(itemCount()), groups, sizeString()}};
    // Whole folders are counted as folders: a group holds folders only or files only.
    std::int64_t folders = 0;
    for (const TWDuplicateGroupRef& group : allGroups_)
        if (group->count() > 0 && group->fsNodes().front()->recordedFolder())
            folders += group->count();
    const std::int64_t files = static_cast<std::int64_t>(itemCount()) - folders;
    if (folders == 0)
        return {TWStatusFormat::kFoundSummary, {files, groups, sizeString()}};
    if (files == 0)
        return {TWStatusFormat::kFoundFoldersSummary, {folders, groups, sizeString()}};
    return {TWStatusFormat::kFoundFilesAndFoldersSummary, {files, folders, groups, sizeString()}};
}
