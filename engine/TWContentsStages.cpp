#include "engine/TWContentsStages.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <type_traits>

TWContentsStages::TWContentsStages(const TWFileTable& table, TWReadScheduler& scheduler,
                                   TWContentsProgress& progress, Checkpoint checkpoint)
    : table_(table), scheduler_(scheduler), progress_(progress), checkpoint_(std::move(checkpoint)) {}

TWCandidateGroups TWContentsStages::splitByKind(const TWCandidateGroups& groups,
                                                const TWFileTable& table, TWItemKind kind) {
    TWCandidateGroups result;
    for (const auto& group : groups) {
        std::vector<TWFileIndex> ofKind;
        for (TWFileIndex file : group)
            if (table.file(file).kind == kind)
                ofKind.push_back(file);
        if (ofKind.size() >= 2)
            result.push_back(std::move(ofKind));
    }
    return result;
}

bool TWContentsStages::read(const std::vector<TWReadScheduler::Job>& jobs,
                            const TWReadScheduler::Read& work) {
    if (stopped_)
        return false;
    if (!scheduler_.run(jobs, work, checkpoint_)) {
        stopped_ = true;
        return false;
    }
    // A stage too short for the scheduler's checks still ends with one, so that the progress
    // line follows each stage; a stop asked for meanwhile keeps what this stage found and
    // ends the pass before the next.
    if (!checkpoint_())
        stopped_ = true;
    return true;
}

template <typename Value>
TWCandidateGroups TWContentsStages::splitByValue(const TWCandidateGroups& groups,
                                                 const std::vector<std::optional<Value>>& values,
                                                 const std::vector<std::size_t>& firstPosition) {
    TWCandidateGroups result;
    std::vector<std::pair<const Value*, TWFileIndex>> known;
    std::uint64_t dropped = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        known.clear();
        for (std::size_t k = 0; k < groups[g].size(); ++k) {
            const auto& value = values[firstPosition[g] + k];
            if (value)
                known.emplace_back(&*value, groups[g][k]);
            else
                ++dropped;
        }
        std::sort(known.begin(), known.end(), [](const auto& a, const auto& b) {
            return std::tie(*a.first, a.second) < std::tie(*b.first, b.second);
        });
        for (std::size_t start = 0; start < known.size();) {
            std::size_t end = start + 1;
            while (end < known.size() && *known[end].first == *known[start].first)
                ++end;
            if (end - start >= 2) {
                std::vector<TWFileIndex> same;
                for (std::size_t k = start; k < end; ++k)
                    same.push_back(known[k].second);
                result.push_back(std::move(same));
            } else {
                ++dropped;
            }
            start = end;
        }
    }
    settle(dropped);
    return result;
}

TWContentsStages::EdgesResult
TWContentsStages::groupByEdges(const TWCandidateGroups& groups,
                               std::vector<TWHeadPrefetch::Result> known) {
    std::vector<std::size_t> firstPosition;
    std::vector<TWFileIndex> files;
    for (const auto& group : groups) {
        firstPosition.push_back(files.size());
        files.insert(files.end(), group.begin(), group.end());
    }
    std::vector<std::optional<TWEdgesDigest>> digests(files.size());
    // Files of at most kEdgeBytes whose digest was read during the walk are confirmed by it,
    // so they are checked to be still what the walk saw: a file removed or changed since
    // the walk is in no group. Larger ones are read again by the last stage anyway.
    enum class Work : std::uint8_t { none, verify, read };
    std::vector<Work> work(files.size(), Work::read);
    std::size_t jobCount = 0;
    std::uint64_t planned = 0;
    for (std::size_t position = 0; position < files.size(); ++position) {
        const TWFileIndex file = files[position];
        auto found = std::lower_bound(known.begin(), known.end(), file,
                                      [](const TWHeadPrefetch::Result& r, TWFileIndex f) { return r.file < f; });
        if (found != known.end() && found->file == file) {
            digests[position] = found->digest;
            work[position] = table_.file(file).size > kEdgeBytes ? Work::none : Work::verify;
        } else {
            planned += std::min(table_.file(file).size, 2 * kEdgeBytes);
        }
        jobCount += work[position] != Work::none;
    }
    known = {};
    std::vector<TWReadScheduler::Job> jobs;
    jobs.reserve(jobCount);
    for (std::size_t position = 0; position < files.size(); ++position)
        if (work[position] != Work::none)
            jobs.push_back({static_cast<std::uint32_t>(position), files[position]});
    progress_.bytesToRead.fetch_add(planned, std::memory_order_relaxed);
    std::vector<std::optional<std::uint64_t>> physical(scheduler_.wantsPhysicalOffsets() ? files.size() : 0);
    if (!read(jobs, [&](std::uint32_t position, TWContentsReading& reading) {
            const TWFileIndex file = files[position];
            if (work[position] == Work::verify) {
                if (!reading.isUnchanged(file))
                    digests[position].reset();
                return;
            }
            digests[position] = reading.edgesDigest(file, physical.empty() ? nullptr : &physical[position]);
            progress_.bytesRead.fetch_add(std::min(table_.file(file).size, 2 * kEdgeBytes),
                                          std::memory_order_relaxed);
        }))
        return {};
    for (std::size_t position = 0; position < physical.size(); ++position)
        if (physical[position])
            physicalOffsets_[files[position]] = *physical[position];

    EdgesResult result;
    for (auto& same : splitByValue(groups, digests, firstPosition)) {
        if (table_.file(same.front()).size <= kEdgeBytes) {
            settle(same.size());
            result.confirmed.push_back(std::move(same));
        } else {
            result.candidates.push_back(std::move(same));
        }
    }
    return result;
}

TWCandidateGroups TWContentsStages::groupByBytes(const TWCandidateGroups& groups) {
    std::vector<TWReadScheduler::Job> jobs;
    std::uint64_t planned = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        jobs.push_back({static_cast<std::uint32_t>(g), groups[g].front()});
        planned += table_.file(groups[g].front()).size * groups[g].size();
    }
    progress_.bytesToRead.fetch_add(planned, std::memory_order_relaxed);
    if (!physicalOffsets_.empty())
        scheduler_.setPhysicalOffsets(std::move(physicalOffsets_));
    // Each set is read whole by one reader; a set finished before a stop stays confirmed.
    std::vector<std::optional<TWCandidateGroups>> splits(groups.size());
    read(jobs, [&](std::uint32_t g, TWContentsReading& reading) {
        auto keepGoing = [this] { return !scheduler_.cancelled(); };
        TWCandidateGroups identical =
            reading.splitByBytes(groups[g], keepGoing, progress_.bytesRead, progress_.bytesToRead);
        if (scheduler_.cancelled())
            return;
        // Every file of the set is settled now: confirmed, or dropped.
        settle(groups[g].size());
        splits[g] = std::move(identical);
    });
    TWCandidateGroups result;
    for (auto& split : splits)
        if (split)
            for (auto& same : *split)
                result.push_back(std::move(same));
    return result;
}

template <typename ValueOf>
TWCandidateGroups TWContentsStages::groupByValueRead(const TWCandidateGroups& groups,
                                                     ValueOf valueOf) {
    using Value =
        typename std::invoke_result_t<ValueOf, TWContentsReading&, TWFileIndex>::value_type;
    std::vector<std::size_t> firstPosition;
    std::vector<TWFileIndex> files;
    for (const auto& group : groups) {
        firstPosition.push_back(files.size());
        files.insert(files.end(), group.begin(), group.end());
    }
    std::vector<std::optional<Value>> values(files.size());
    std::vector<TWReadScheduler::Job> jobs;
    for (std::size_t position = 0; position < files.size(); ++position)
        jobs.push_back({static_cast<std::uint32_t>(position), files[position]});
    if (!read(jobs, [&](std::uint32_t position, TWContentsReading& reading) {
            values[position] = valueOf(reading, files[position]);
        }))
        return {};
    TWCandidateGroups result = splitByValue(groups, values, firstPosition);
    for (const auto& same : result)
        settle(same.size());
    return result;
}

TWCandidateGroups TWContentsStages::groupByLinkTarget(const TWCandidateGroups& groups) {
    return groupByValueRead(groups, [](TWContentsReading& reading, TWFileIndex file) {
        return reading.linkTarget(file);
    });
}

TWCandidateGroups TWContentsStages::groupByPackage(const TWCandidateGroups& groups) {
    return groupByValueRead(groups, [](TWContentsReading& reading, TWFileIndex file) {
        return reading.packageDigest(file);
    });
}

std::vector<std::pair<TWFileIndex, std::optional<TWStrongDigest>>>
TWContentsStages::resourceForkDigests(const TWCandidateGroups& groups) {
    std::vector<std::pair<TWFileIndex, std::optional<TWStrongDigest>>> digests;
    for (const auto& group : groups)
        for (TWFileIndex file : group)
            digests.emplace_back(file, std::nullopt);
    std::vector<TWReadScheduler::Job> jobs;
    for (std::size_t position = 0; position < digests.size(); ++position)
        jobs.push_back({static_cast<std::uint32_t>(position), digests[position].first});
    if (!read(jobs, [&](std::uint32_t position, TWContentsReading& reading) {
            digests[position].second = reading.resourceForkDigest(digests[position].first);
        }))
        return {};
    std::sort(digests.begin(), digests.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return digests;
}
