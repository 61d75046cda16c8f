#include "engine/TWContentsSweeping.h"

#include "engine/TWMatchKey.h"
#include "engine/TWReadScheduler.h"

#include <algorithm>
#include <unordered_map>

TWContentsSweeping::TWContentsSweeping(const TWSearchSettings& settings, TWFileTable& table,
                                       const TWContentsPassOptions& options,
                                       TWContentsProgress& progress,
                                       TWContentsStages::Checkpoint checkpoint,
                                       TWKnownDigests* known)
    : settings_(settings), table_(table), options_(options), progress_(progress),
      checkpoint_(std::move(checkpoint)), known_(known) {}

void TWContentsSweeping::doContentsSweeping(const std::vector<TWWalkGroup>& walkGroups,
                                            std::vector<TWHeadPrefetch::Result> heads,
                                            TWKeyMap& keyMap, bool runStages) {
    if (!runStages)
        return;
    TWCandidateGroups candidates;
    candidates.reserve(walkGroups.size());
    for (const TWWalkGroup& group : walkGroups)
        candidates.push_back(group.files);

    // The stages, in order of rising cost; each kind of item is compared with its own kind
    // only, and FIFOs, sockets and devices are never opened.
    TWReadScheduler scheduler(options_, table_);
    TWContentsStages stages(table_, scheduler, progress_, checkpoint_, known_);
    const TWCandidateGroups files =
        TWContentsStages::splitByKind(candidates, table_, TWItemKind::regularFile);
    const TWCandidateGroups links =
        TWContentsStages::splitByKind(candidates, table_, TWItemKind::symbolicLink);
    const TWCandidateGroups packages =
        TWContentsStages::splitByKind(candidates, table_, TWItemKind::package);
    std::uint64_t compared = 0;
    for (const TWCandidateGroups* kind : {&files, &links, &packages})
        for (const auto& group : *kind)
            compared += group.size();
    progress_.settled.fetch_add(progress_.candidates - compared, std::memory_order_relaxed);

    // Planned once: the bar drawn from it never moves back.
    progress_.bytesToRead.store(TWContentsStages::plannedBytes(files, table_),
                                std::memory_order_relaxed);

    TWContentsStages::EdgesResult byEdges = stages.groupByEdges(files, std::move(heads));
    // The larger files that their edges told apart are not read whole.
    progress_.spare(TWContentsStages::wholeFileBytes(files, table_) -
                    TWContentsStages::wholeFileBytes(byEdges.candidates, table_));
    if (known_)
        known_->keepWhatWasRead(); // while the files are compared
    TWCandidateGroups identical = std::move(byEdges.confirmed);
    auto append = [&identical](TWCandidateGroups more) {
        for (auto& same : more)
            identical.push_back(std::move(same));
    };
    append(stages.groupByBytes(byEdges.candidates));
    append(stages.groupByLinkTarget(links));
    append(stages.groupByPackage(packages));
    std::vector<std::pair<TWFileIndex, std::optional<TWStrongDigest>>> forks;
    if (settings_.matchResourceFork && !stages.wasStopped()) {
        forks = stages.resourceForkDigests(identical);
        if (stages.wasStopped())
            identical.clear(); // their keys would lack the fork digests
    }

    unreadable_ = stages.takeUnreadable();
    unreadableForks_ = stages.takeUnreadableForks();

    // Every confirmed file gets the number of its set of identical files.
    std::unordered_map<TWFileIndex, std::uint32_t> contentsClass;
    for (std::uint32_t set = 0; set < identical.size(); ++set)
        for (TWFileIndex file : identical[set])
            contentsClass.emplace(file, set);

    // Filed again in the walk's order, group by group, under the walk key and the contents
    // components, as the walk files: the groups come out in the order the walk made them.
    std::string key;
    for (const TWWalkGroup& group : walkGroups) {
        for (TWFileIndex file : group.files) {
            auto found = contentsClass.find(file);
            if (found == contentsClass.end())
                continue;
            const TWStrongDigest* fork = nullptr;
            if (settings_.matchResourceFork) {
                auto digest = std::lower_bound(
                    forks.begin(), forks.end(), file,
                    [](const auto& entry, TWFileIndex f) { return entry.first < f; });
                if (digest == forks.end() || digest->first != file || !digest->second)
                    continue; // its fork could not be read
                fork = &*digest->second;
            }
            key = group.key;
            TWMatchKey::appendContentsComponents(key, found->second, fork);
            keyMap.file(key, file, table_);
        }
    }
}
