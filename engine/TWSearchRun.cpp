#include "engine/TWSearchRun.h"

#include "engine/TWIndexPass.h"
#include "engine/TWSearchWalk.h"
#include "engine/TWSkippedFileReason.h"
#include "model/TWFolderOpener.h"
#include "platform/TWVolumeIds.h"
#include "platform/TWWritebackWindow.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <thread>
#include <tuple>

namespace {

// A group of nodes for `files` (two or more), in their order.
TWDuplicateGroupRef groupOfFiles(TWNodeStore& store, const std::vector<TWFileIndex>& files) {
    auto group = TWDuplicateGroup::groupWithNode(store.nodeFor(files.front()));
    group->reserve(files.size());
    for (std::size_t k = 1; k < files.size(); ++k)
        group->addNode(store.nodeFor(files[k]));
    return group;
}

} // namespace

TWSearchRun::TWSearchRun(Setup setup, Reports reports)
    : setup_(std::move(setup)), settings_(setup_.settings), reports_(std::move(reports)),
      pacing_(setup_.clock), table_(std::make_shared<TWFileTable>()) {}

TWSearchRun::~TWSearchRun() = default;

TWSearchRun::Result TWSearchRun::run() {
    Result result;
    known_ = makeKnownDigests();
    if (settings_.matchWholeFolders)
        wholeFolders_ = std::make_unique<TWWholeFolders>();

    Walked walked = walk();
    std::vector<TWWalkGroup> candidates = walkGroups(std::move(walked.keys));
    std::vector<TWHeadPrefetch::Result> heads;
    if (walked.heads)
        heads = walked.heads->finish();
    loadKnownDigests(candidates);
    if (setup_.indexSink)
        makeIndex(walked.stopped);

    TWFileGroups groups;
    if (settings_.matchContents) {
        Confirmed confirmed = doContentsSweeping(std::move(candidates), std::move(heads));
        groups = std::move(confirmed.groups);
        result.reading.bytesRead = confirmed.bytesRead;
    } else {
        groups = filesOf(std::move(candidates));
    }

    std::optional<TWSimilarPictures::Result> pictures;
    if (settings_.matchPictures)
        pictures = doPictureSweeping(std::move(groups));
    const TWReadingFigures cache = commitKnownDigests();
    result.reading.cacheHits = cache.cacheHits;
    result.reading.digestsRead = cache.digestsRead;

    if (pictures) {
        result.picturesDecoded = pictures->decoded;
        result.picturesFromCache = pictures->fromCache;
        result.groups = finishPictureGroups(std::move(pictures->groups));
    } else if (wholeFolders_ && !reports_.stopRequested()) {
        // Folders are grouped only after a whole run: a stop leaves folders half walked or
        // half compared, and those must not look alike.
        TWWholeFolders::Result folders = wholeFolders_->group(table_, groups);
        result.groups = finishGroups(folders.fileGroups, &folders);
    } else {
        result.groups = finishGroups(groups);
    }
    return result;
}

// ---- The walk ----

TWSearchRun::Walked TWSearchRun::walk() {
    // The digest cache is loaded while the walk goes on (by the prefetching thread, or first
    // thing without one) for the start paths' file systems.
    std::function<void()> loadCache;
    if (known_ && known_->keepsWhatIsRead()) {
        std::vector<std::uint64_t> startDevices;
        for (const TWFileSystemPathRef& start : setup_.startPaths)
            if (auto seen = start->seenStat())
                startDevices.push_back(seen->identity.device);
        loadCache = [this, startDevices] { known_->load(startDevices); };
    }
    // With contents compared, the edges of files that find a partner are read meanwhile
    // (unless one reader was asked for: the walk's reads are then the only others).
    Walked walked;
    std::thread cacheLoader;
    if (settings_.matchContents && setup_.contentsPassOptions.readers != 1)
        walked.heads = std::make_unique<TWHeadPrefetch>(
            *table_, setup_.contentsPassOptions.singleReaderOnRotational, known_.get(), loadCache);
    else if (loadCache && settings_.matchPictures)
        cacheLoader = std::thread(loadCache); // the walk asks nothing of it
    else if (loadCache)
        loadCache();

    {
        TWHeadPrefetch* heads = walked.heads.get();
        TWKeyMap& keys = walked.keys;
        TWSearchWalk walk(
            settings_, *table_, keys,
            [this, &keys](const std::function<void()>& settle) { return walkCheck(keys, settle); },
            heads ? TWSearchWalk::PartnerFound([heads](TWFileIndex file) { heads->offer(file); })
                  : TWSearchWalk::PartnerFound());
        if (wholeFolders_)
            walk.setIncompleteFolder(
                [this](TWFolderIndex folder) { wholeFolders_->noteIncomplete(folder); });
        walk.setSkippedItem([this](TWSkippedItem item) { reports_.skipped(std::move(item)); });
        if (setup_.indexSink)
            walk.setOwnFiles(setup_.indexSink->ownFiles());
        walk.noteStartPaths(setup_.startPaths);
        for (const TWFileSystemPathRef& start : setup_.startPaths)
            walk.doSweepingFromPath(*start);
        walked.stopped = walk.wasStopped();
    }
    if (cacheLoader.joinable())
        cacheLoader.join();
    reports_.status({TWStatusFormat::kCleaningUp, {}}, 0, 0);
    return walked;
}

bool TWSearchRun::walkCheck(const TWKeyMap& keys, const std::function<void()>& settle) {
    if (!pacing_.isCheckDue())
        return true;
    settle(); // the figures count every file met so far
    if (reports_.stopRequested())
        return false;
    const char* format = settings_.matchContents || settings_.matchPictures
                             ? TWStatusFormat::kFoundPossibleMatches
                             : TWStatusFormat::kFoundMatches;
    reports_.status({format, {keys.groupedFileCount(), keys.groupCount()}}, 0, 0);
    return true;
}

std::vector<TWWalkGroup> TWSearchRun::walkGroups(TWKeyMap keys) {
    std::vector<TWWalkGroup> walkGroups;
    walkGroups.reserve(keys.groups().size());
    std::vector<std::vector<TWFileIndex>> members = keys.members();
    std::vector<std::pair<TWFileIdentity, std::size_t>> identities;
    for (std::size_t g = 0; g < members.size(); ++g) {
        // The records are scattered over the table: the next group's are fetched meanwhile.
        if (g + 1 < members.size())
            for (TWFileIndex file : members[g + 1])
                table_->prefetchFile(file);
        TWWalkGroup walkGroup{std::string(keys.keyOf(keys.groups()[g])), std::move(members[g])};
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
    // The walk's keys are in the groups now; files that never found a partner need no key,
    // and the map goes with this stage.
    return walkGroups;
}

// ---- Digests known without reading, and the index ----

std::unique_ptr<TWKnownDigests> TWSearchRun::makeKnownDigests() const {
    const bool useCache = setup_.digestCache && setup_.digestCache->isUsable() &&
                          (settings_.matchContents || settings_.matchPictures || setup_.indexSink);
    if (!useCache && !setup_.indexSink)
        return nullptr;
    TWKnownDigests::Options options;
    if (useCache) {
        options.cache = setup_.digestCache;
        options.volumeIdOf = setup_.volumeIdOf;
        if (!options.volumeIdOf) {
            auto ids = std::make_shared<TWVolumeIds>();
            options.volumeIdOf = [ids](std::uint64_t device) { return ids->idOf(device); };
        }
    }
    const std::optional<std::int64_t> unsettled =
        setup_.unsettledSeconds ? setup_.unsettledSeconds : TWWritebackWindow::ofThisMachine();
    options.keepChangedBefore =
        unsettled ? TWTimestamp{setup_.startSeconds - *unsettled, 0} : TWTimestamp{INT64_MIN, 0};
    options.today = TWDigestCache::today();
    return std::make_unique<TWKnownDigests>(*table_, std::move(options));
}

void TWSearchRun::loadKnownDigests(const std::vector<TWWalkGroup>& candidates) {
    if (!known_)
        return;
    // The file systems the walk met besides the start paths': the candidates' or, for an
    // index, every file's.
    std::vector<std::uint64_t> devices;
    auto add = [&](TWFileIndex file) {
        const std::uint64_t device = table_->device(table_->file(file));
        if (std::find(devices.begin(), devices.end(), device) == devices.end())
            devices.push_back(device);
    };
    if (setup_.indexSink)
        for (std::size_t file = 0; file < table_->fileCount(); ++file)
            add(static_cast<TWFileIndex>(file));
    else
        for (const TWWalkGroup& group : candidates)
            for (TWFileIndex file : group.files)
                add(file);
    known_->load(devices);
}

void TWSearchRun::makeIndex(bool walkStopped) {
    TWIndexSink& sink = *setup_.indexSink;
    if (walkStopped) {
        sink.finish(false); // an index of part of the files is no index
        return;
    }
    reports_.status({TWStatusFormat::kFindingContentMatches, {}}, 0, 0);
    TWContentsProgress progress;
    auto checkpoint = stageCheckpoint(progress, TWStatusFormat::kCheckingFile, false);
    TWIndexPass pass(*table_, setup_.contentsPassOptions, *known_, progress, checkpoint);
    bool complete = false;
    TWIndexPass::Digests digests = pass.run(complete);
    noteUnreadableFiles(pass.unreadableFiles());
    for (const auto& [file, digest] : digests)
        sink.addFile(*table_, file, *digest.whole);
    sink.finish(complete);
    known_->addReadDigests(std::move(digests));
}

// ---- Contents and pictures ----

TWSearchRun::Confirmed TWSearchRun::doContentsSweeping(std::vector<TWWalkGroup> candidates,
                                                       std::vector<TWHeadPrefetch::Result> heads) {
    // A stop that came during the walk ended the walk; only a new one ends the pass.
    const bool stopBeforePass = reports_.stopRequested();
    reports_.status({TWStatusFormat::kFindingContentMatches, {}}, 0, 0);

    TWContentsProgress progress;
    auto checkpoint = stageCheckpoint(progress, TWStatusFormat::kCheckingFile, stopBeforePass);
    TWContentsSweeping pass(settings_, *table_, setup_.contentsPassOptions, progress, checkpoint,
                            known_.get());
    for (const TWWalkGroup& group : candidates)
        progress.candidates += group.files.size();
    const bool runStages = progress.candidates == 0 || checkpoint();
    TWKeyMap confirmedKeys;
    pass.doContentsSweeping(candidates, std::move(heads), confirmedKeys, runStages);
    noteUnreadableFiles(pass.unreadableFiles());
    noteUnreadableFiles(pass.unreadableForks(), true);
    return {confirmedKeys.members(), progress.bytesRead.load(std::memory_order_relaxed)};
}

TWFileGroups TWSearchRun::filesOf(std::vector<TWWalkGroup> walkGroups) {
    TWFileGroups groups;
    groups.reserve(walkGroups.size());
    for (TWWalkGroup& group : walkGroups)
        groups.push_back(std::move(group.files));
    return groups;
}

TWSimilarPictures::Result TWSearchRun::doPictureSweeping(TWFileGroups candidates) {
    // A stop during an earlier stage ended that stage; only a new one ends this one.
    const bool stopBefore = reports_.stopRequested();
    TWContentsProgress progress;
    auto checkpoint = stageCheckpoint(progress, TWStatusFormat::kComparingPictures, stopBefore);
    for (const auto& candidate : candidates)
        progress.candidates += candidate.size();
    if (stopBefore || progress.candidates == 0)
        return {};
    TWSimilarPictures pictures(*table_, settings_.pictureSimilarity, setup_.contentsPassOptions,
                               progress, checkpoint, known_.get());
    TWSimilarPictures::Result result = pictures.group(candidates);
    for (TWSimilarPictures::Undecodable& picture : result.undecodable) {
        TWSkippedItem item;
        item.path = table_->filePath(picture.file);
        item.reason = TWSkippedItem::Reason::undecodable;
        item.detail = std::move(picture.reason);
        reports_.skipped(std::move(item));
    }
    result.undecodable.clear();
    return result;
}

TWReadingFigures TWSearchRun::commitKnownDigests() {
    TWReadingFigures figures;
    if (!known_)
        return figures;
    figures.cacheHits = known_->cacheHits();
    figures.digestsRead = known_->digestsRead();
    known_->commit();
    known_.reset();
    return figures;
}

// ---- The final groups ----

std::vector<TWDuplicateGroupRef> TWSearchRun::finishGroups(const TWFileGroups& groups,
                                                           const TWWholeFolders::Result* folders) {
    // Done on the worker, so that making many nodes and sorting many groups never holds up
    // the window.
    std::vector<TWDuplicateGroupRef> finished;
    auto store = TWNodeStore::make(table_);
    finished.reserve(groups.size() + (folders ? folders->folderGroups.size() : 0));
    if (folders) {
        for (std::size_t g = 0; g < folders->folderGroups.size(); ++g) {
            TWDuplicateGroupRef group;
            for (TWFolderIndex folder : folders->folderGroups[g]) {
                auto node = TWFileSystemPath::initWithRecordedFolder(
                    std::make_shared<TWRecordedFolder>(folders->tree, folder),
                    folders->folderSizes[g]);
                if (!group)
                    group = TWDuplicateGroup::groupWithNode(std::move(node));
                else
                    group->addNode(std::move(node));
            }
            group->doCleanup();
            finished.push_back(std::move(group));
        }
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g + 1 < groups.size())
            for (TWFileIndex file : groups[g + 1])
                table_->prefetchFile(file); // scattered over the table: fetched meanwhile
        auto group = groupOfFiles(*store, groups[g]);
        group->doCleanup();
        finished.push_back(std::move(group));
    }
    markAndSort(finished);
    return finished;
}

std::vector<TWDuplicateGroupRef>
TWSearchRun::finishPictureGroups(std::vector<TWSimilarPictures::Group> groups) {
    std::vector<TWDuplicateGroupRef> finished;
    auto store = TWNodeStore::make(table_);
    finished.reserve(groups.size());
    for (TWSimilarPictures::Group& similar : groups) {
        auto group = groupOfFiles(*store, similar.files);
        // The first picture first, the others by how alike they are: not by size.
        group->setPictureFacts(std::move(similar.facts));
        finished.push_back(std::move(group));
    }
    markAndSort(finished);
    return finished;
}

void TWSearchRun::markAndSort(std::vector<TWDuplicateGroupRef>& groups) const {
    if (!setup_.referenceFolders.empty()) {
        std::string path;
        for (const TWDuplicateGroupRef& group : groups) {
            for (const TWFileSystemPathRef& node : group->fsNodes()) {
                path.clear();
                node->appendAbsolutePath(path);
                // A whole folder that holds a reference folder would take it along when moved.
                node->setReference(node->recordedFolder() ? setup_.referenceFolders.overlaps(path)
                                                          : setup_.referenceFolders.holds(path));
            }
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TWDuplicateGroupRef& a, const TWDuplicateGroupRef& b) {
                         return a->sizeCompare(*b) < 0;
                     });
}

// ---- Pacing and reports ----

TWContentsStages::Checkpoint TWSearchRun::stageCheckpoint(TWContentsProgress& progress,
                                                          const char* format, bool stopBefore) {
    // The walk's pace. A stop that came before the stage ended the stage before; only a new
    // one ends this one.
    return [this, &progress, format, stopBefore] {
        if (!pacing_.isCheckDue())
            return true;
        if (!stopBefore && reports_.stopRequested())
            return false;
        const std::uint64_t settled = progress.settled.load(std::memory_order_relaxed);
        reports_.status({format,
                         {static_cast<std::int64_t>(std::min(settled + 1, progress.candidates)),
                          static_cast<std::int64_t>(progress.candidates)}},
                        progress.bytesDone(), progress.bytesToRead.load(std::memory_order_relaxed));
        return true;
    };
}

void TWSearchRun::noteUnreadableFiles(std::vector<TWFileIndex> files, bool forks) {
    std::sort(files.begin(), files.end());
    TWFolderOpener folders(*table_);
    for (TWFileIndex file : files)
        if (filesToldUnreadable_.insert(file).second)
            reports_.skipped(skippedItemOfRecordedFile(*table_, folders, file, forks));
}
