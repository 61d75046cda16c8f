/*
 * Runs the stages of the contents pass over candidate groups of files, each stage narrowing the
 * groups by something read from disk: edges digests first, then whole bytes, link targets, package
 * digests or resource forks. Every stage flattens its groups into jobs, hands them to the read
 * scheduler, whose readers each call back with their own TWContentsReading, and regroups the files
 * by the values read. Once the scheduler or the checkpoint asks to stop, `stopped_` makes every
 * later stage return nothing. groupByEdges gathers physical offsets that groupByBytes passes on to
 * the scheduler, so it must run first. Known digests, when given, let files skip reading and are
 * told what is read.
 */
#include "engine/TWContentsStages.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

TWContentsStages::TWContentsStages(const TWFileTable& table, TWReadScheduler& scheduler,
                                   TWContentsProgress& progress, Checkpoint checkpoint,
                                   TWKnownDigests* known)
    : table_(table), scheduler_(scheduler), progress_(progress), checkpoint_(std::move(checkpoint)),
      known_(known) {}

// Keeps, of each group and in its order, only files of `kind`, and drops groups left with fewer
// than two; e.g. {a file, b link, c file} with kind file gives {a, c}, and with kind link gives
// nothing.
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

// `fork` picks the resource-fork list. The lock is there because work callbacks, which run on the
// scheduler's reader threads, call this.
void TWContentsStages::noteUnreadable(TWFileIndex file, bool fork) {
    std::lock_guard<std::mutex> guard(unreadableMutex_);
    (fork ? unreadableForks_ : unreadable_).push_back(file);
}

// Hands the list over and leaves it empty, so each call returns only the files noted since the one
// before.
std::vector<TWFileIndex> TWContentsStages::takeUnreadable() {
    std::lock_guard<std::mutex> guard(unreadableMutex_);
    return std::exchange(unreadable_, {});
}

std::vector<TWFileIndex> TWContentsStages::takeUnreadableForks() {
    std::lock_guard<std::mutex> guard(unreadableMutex_);
    return std::exchange(unreadableForks_, {});
}

// Returns false without scheduling once a stage has stopped, so one stop ends every stage that
// follows.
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

// `values` is flat: the value of file k of group g sits at firstPosition[g] + k. Each run of two
// or more equal values becomes a group; files without a value and values held by one file alone
// count as dropped and are settled here. E.g. group {3, 5, 9} with values {x, none, x} gives {3,
// 9}, with one dropped.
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
        // Sorting by file index after value keeps each output group in file order and the result
        // the same from run to run.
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

// Every file's edges (at most 2 * kEdgeBytes each), plus the whole size of each file larger than
// kEdgeBytes, which the last stage reads again; e.g. a file of 3 * kEdgeBytes plans 5 *
// kEdgeBytes, one of kEdgeBytes plans kEdgeBytes.
std::uint64_t TWContentsStages::plannedBytes(const TWCandidateGroups& files,
                                             const TWFileTable& table) {
    std::uint64_t edges = 0;
    for (const auto& group : files)
        for (TWFileIndex file : group)
            edges += std::min(table.file(file).size, 2 * kEdgeBytes);
    return edges + wholeFileBytes(files, table);
}

// Only files larger than kEdgeBytes count, since smaller ones are confirmed by their edges digest
// alone.
std::uint64_t TWContentsStages::wholeFileBytes(const TWCandidateGroups& files,
                                               const TWFileTable& table) {
    std::uint64_t whole = 0;
    for (const auto& group : files)
        for (TWFileIndex file : group)
            if (const std::uint64_t size = table.file(file).size; size > kEdgeBytes)
                whole += size;
    return whole;
}

// Chooses for each file whether to read its edges digest, check a known one, or do nothing, runs
// the jobs, and splits the groups by digest. Groups of small files come back confirmed and
// settled; larger ones are candidates for groupByBytes. On a stop the result is empty.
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
    // Files of at most kEdgeBytes whose digest is known already (read during the walk, or kept
    // by the cache) are confirmed by it, so they are checked to be still what the walk saw: a
    // file removed or changed since the walk is in no group. Larger ones are read again by the
    // last stage anyway. A file whose known digest no other file of its set can share leaves
    // the pass either way and needs no check; that is known only of sets with nothing left to
    // read. A digest read during the walk is told to the known digests once its file is
    // checked, whether shared or not, so that the cache keeps it.
    enum class Work : std::uint8_t { none, check, checkAndTell, read };
    std::vector<Work> work(files.size(), Work::read);
    std::uint64_t planned = 0;
    // Where each file's digest read during the walk is, by file: one look each, however many.
    constexpr std::uint32_t kNotRead = 0xffffffffu;
    // Indexed by file index, so it spans the whole table; left empty when nothing was read during
    // the walk, and then every lookup sees kNotRead.
    std::vector<std::uint32_t> readDuringWalk(known.empty() ? 0 : table_.fileCount(), kNotRead);
    for (std::size_t k = 0; k < known.size(); ++k)
        readDuringWalk[known[k].file] = static_cast<std::uint32_t>(k);
    for (std::size_t position = 0; position < files.size(); ++position) {
        const TWFileIndex file = files[position];
        const std::uint32_t head = readDuringWalk.empty() ? kNotRead : readDuringWalk[file];
        std::optional<TWKnownDigests::Known> cached;
        const bool small = table_.file(file).size <= kEdgeBytes;
        if (head != kNotRead) {
            const TWHeadPrefetch::Result& found = known[head];
            digests[position] = found.digest;
            work[position] = small ? Work::check : Work::none;
            // A digest from the walk, not from the cache, is told once: a large file's right away,
            // since it is not checked, a small one's after its check passes.
            if (known_ && !found.fromCache) {
                if (small)
                    work[position] = Work::checkAndTell;
                else
                    known_->noteEdges(file, found.digest);
            }
        } else if (known_ && (cached = known_->find(file)) && cached->edges) {
            digests[position] = cached->edges;
            work[position] = small ? Work::check : Work::none;
        } else {
            planned += std::min(table_.file(file).size, 2 * kEdgeBytes);
        }
    }
    // Frees the walk's results, which are no longer needed.
    known = {};
    std::vector<std::size_t> byDigest;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::size_t first = firstPosition[g];
        const std::size_t end = first + groups[g].size();
        // A group with any file still to read is skipped: a digest read later could match a known
        // one, so no known digest can be called unshared yet.
        if (std::any_of(work.begin() + first, work.begin() + end,
                        [](Work w) { return w == Work::read; }))
            continue;
        byDigest.clear();
        for (std::size_t position = first; position < end; ++position)
            if (work[position] == Work::check || work[position] == Work::checkAndTell)
                byDigest.push_back(position);
        std::sort(byDigest.begin(), byDigest.end(),
                  [&](std::size_t a, std::size_t b) { return *digests[a] < *digests[b]; });
        for (std::size_t k = 0; k < byDigest.size(); ++k) {
            const TWEdgesDigest& digest = *digests[byDigest[k]];
            // Digests are sorted, so a shared one has an equal neighbour; e.g. {A, A, B} leaves B
            // unshared, its check dropped, and splitByValue drops B as a value of one.
            const bool shared = (k > 0 && *digests[byDigest[k - 1]] == digest) ||
                                (k + 1 < byDigest.size() && *digests[byDigest[k + 1]] == digest);
            // checkAndTell is kept even when unshared, so the walk's digest still reaches the
            // known digests after its check.
            if (!shared && work[byDigest[k]] == Work::check)
                work[byDigest[k]] = Work::none;
        }
    }
    std::vector<TWReadScheduler::Job> jobs;
    for (std::size_t position = 0; position < files.size(); ++position)
        if (work[position] != Work::none)
            jobs.push_back({static_cast<std::uint32_t>(position), files[position]});
    // Edges known already are not read; they were planned with the rest.
    std::uint64_t allEdges = 0;
    for (TWFileIndex file : files)
        allEdges += std::min(table_.file(file).size, 2 * kEdgeBytes);
    // plannedBytes counted every file's edges; the difference is what no reader will read.
    progress_.spare(allEdges - planned);
    std::vector<std::optional<std::uint64_t>> physical(
        scheduler_.wantsPhysicalOffsets() ? files.size() : 0);
    if (!read(jobs, [&](std::uint32_t position, TWContentsReading& reading) {
            const TWFileIndex file = files[position];
            // A known digest only needs the file to be unchanged; a changed file loses its digest
            // and so leaves every group.
            if (work[position] != Work::read) {
                if (!reading.isUnchanged(file)) {
                    digests[position].reset();
                    noteUnreadable(file);
                } else if (work[position] == Work::checkAndTell) {
                    known_->noteEdges(file, *digests[position]);
                }
                return;
            }
            digests[position] =
                reading.edgesDigest(file, physical.empty() ? nullptr : &physical[position]);
            if (!digests[position])
                noteUnreadable(file);
            else if (known_)
                known_->noteEdges(file, *digests[position]);
            // Counts the same amount the plan held for this file, whether or not the file was read
            // to its end.
            progress_.bytesRead.fetch_add(std::min(table_.file(file).size, 2 * kEdgeBytes),
                                          std::memory_order_relaxed);
        }))
        return {};
    // Kept by file index for groupByBytes, which hands them to the scheduler.
    for (std::size_t position = 0; position < physical.size(); ++position)
        if (physical[position])
            physicalOffsets_[files[position]] = *physical[position];

    EdgesResult result;
    for (auto& same : splitByValue(groups, digests, firstPosition)) {
        // The first member's size is taken for the whole group, as groupByBytes does for its plan.
        if (table_.file(same.front()).size <= kEdgeBytes) {
            settle(same.size());
            result.confirmed.push_back(std::move(same));
        } else {
            result.candidates.push_back(std::move(same));
        }
    }
    return result;
}

// One job per set, keyed by the set and its first file. Sets where no whole digest is known are
// read side by side by splitByBytes; others go to splitByWholeDigests. The result of `read` is not
// looked at: sets finished before a stop keep their splits, unfinished ones stay empty and are
// dropped.
TWCandidateGroups TWContentsStages::groupByBytes(const TWCandidateGroups& groups) {
    std::vector<TWReadScheduler::Job> jobs;
    // Per set: the members' known whole digests (none without known digests), and how many.
    std::vector<std::vector<std::optional<TWStrongDigest>>> wholes(groups.size());
    std::vector<std::size_t> wholeCount(groups.size(), 0);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        jobs.push_back({static_cast<std::uint32_t>(g), groups[g].front()});
        if (known_) {
            for (TWFileIndex file : groups[g]) {
                auto cached = known_->find(file);
                wholes[g].push_back(cached ? cached->whole : std::nullopt);
                wholeCount[g] += wholes[g].back().has_value();
            }
        }
        // Files whose whole digests are known are not read.
        progress_.spare(table_.file(groups[g].front()).size * wholeCount[g]);
    }
    if (!physicalOffsets_.empty())
        scheduler_.setPhysicalOffsets(std::move(physicalOffsets_));
    // Each set is read whole by one reader; a set finished before a stop stays confirmed.
    std::vector<std::optional<TWCandidateGroups>> splits(groups.size());
    read(jobs, [&](std::uint32_t g, TWContentsReading& reading) {
        auto keepGoing = [this] { return !scheduler_.cancelled(); };
        TWCandidateGroups identical;
        const std::uint64_t readBefore = reading.bytesReadSoFar();
        std::vector<TWFileIndex> unreadable;
        if (wholeCount[g] == 0) {
            std::vector<TWStrongDigest> setDigests;
            // Set digests are asked for only when the known digests keep what is read; they come
            // in the order of `identical`.
            const bool fill = known_ && known_->keepsWhatIsRead();
            identical = reading.splitByBytes(groups[g], keepGoing, progress_.bytesRead,
                                             fill ? &setDigests : nullptr, &unreadable);
            for (std::size_t set = 0; set < setDigests.size(); ++set)
                for (TWFileIndex file : identical[set])
                    known_->noteWhole(file, setDigests[set]);
        } else {
            identical = splitByWholeDigests(groups[g], wholes[g], reading, keepGoing, unreadable);
        }
        // A set cut off by cancelling is neither settled nor kept.
        if (scheduler_.cancelled())
            return;
        for (TWFileIndex file : unreadable)
            noteUnreadable(file);
        // Every file of the set is settled now: confirmed, or dropped. What its plan held
        // beyond what was read (files that left the set early) was not needed.
        settle(groups[g].size());
        // E.g. three files of 10 MB, none known, one dropping out after its first piece: the plan
        // is 30 MB, about 20 MB and 256 KiB are read, and the rest is spared.
        const std::uint64_t setPlan =
            table_.file(groups[g].front()).size * (groups[g].size() - wholeCount[g]);
        const std::uint64_t setRead = reading.bytesReadSoFar() - readBefore;
        if (setPlan > setRead)
            progress_.spare(setPlan - setRead);
        splits[g] = std::move(identical);
    });
    TWCandidateGroups result;
    for (auto& split : splits)
        if (split)
            for (auto& same : *split)
                result.push_back(std::move(same));
    return result;
}

// One job per file, each value read by `valueOf`, whose return is an optional of the value; files
// without one are noted unreadable. splitByValue settles the dropped files, so only the kept ones
// are settled here.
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
            if (!values[position])
                noteUnreadable(files[position]);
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

// A digest, or nothing, for every file of every group, sorted by file index; failures are noted as
// unreadable forks. Empty on a stop.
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
            if (!digests[position].second)
                noteUnreadable(digests[position].first, true);
        }))
        return {};
    std::sort(digests.begin(), digests.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return digests;
}

// Called only for sets where some whole digest is known, which needs `known_`, so it is used here
// unchecked. A stop seen between files returns no sets.
TWCandidateGroups TWContentsStages::splitByWholeDigests(
    const std::vector<TWFileIndex>& group, const std::vector<std::optional<TWStrongDigest>>& known,
    TWContentsReading& reading, const std::function<bool()>& keepGoing,
    std::vector<TWFileIndex>& unreadable) {
    // The files without a known digest are read whole and hashed. A known digest counts only
    // once its file is found still the version it stands for, and only a digest that another
    // file shares needs that: a file with a digest of its own leaves the set either way.
    std::vector<std::optional<TWStrongDigest>> digests(group.size());
    for (std::size_t k = 0; k < group.size(); ++k) {
        if (keepGoing && !keepGoing())
            return {};
        if (known[k]) {
            digests[k] = known[k];
            continue;
        }
        // A digest read here is of the version the walk saw, so it needs no later check.
        digests[k] = reading.wholeDigest(group[k], nullptr, keepGoing, progress_.bytesRead);
        if (!digests[k])
            unreadable.push_back(group[k]);
        else if (known_->keepsWhatIsRead())
            known_->noteWhole(group[k], *digests[k]);
    }
    // Positions in the group, by digest and then by file; sets of one left out.
    auto sameDigests = [&] {
        std::vector<std::tuple<TWStrongDigest, TWFileIndex, std::size_t>> byDigest;
        for (std::size_t k = 0; k < group.size(); ++k)
            if (digests[k])
                byDigest.emplace_back(*digests[k], group[k], k);
        std::sort(byDigest.begin(), byDigest.end());
        std::vector<std::vector<std::size_t>> sets;
        for (std::size_t start = 0; start < byDigest.size();) {
            std::size_t end = start + 1;
            while (end < byDigest.size() &&
                   std::get<0>(byDigest[end]) == std::get<0>(byDigest[start]))
                ++end;
            if (end - start >= 2) {
                std::vector<std::size_t>& same = sets.emplace_back();
                for (std::size_t k = start; k < end; ++k)
                    same.push_back(std::get<2>(byDigest[k]));
            }
            start = end;
        }
        return sets;
    };
    std::vector<std::vector<std::size_t>> sets = sameDigests();
    bool anyChanged = false;
    for (const std::vector<std::size_t>& same : sets) {
        for (std::size_t k : same) {
            if (keepGoing && !keepGoing())
                return {};
            // Only known digests shared by another file are checked; a changed file's digest is
            // dropped.
            if (known[k] && !reading.isUnchanged(group[k])) {
                digests[k].reset();
                unreadable.push_back(group[k]);
                anyChanged = true;
            }
        }
    }
    // Dropping digests can leave a set of one, so the sets are formed again; e.g. {a, b} sharing a
    // known digest, with b changed, leaves a alone and no set.
    if (anyChanged)
        sets = sameDigests();
    TWCandidateGroups result;
    for (const std::vector<std::size_t>& same : sets) {
        std::vector<TWFileIndex>& files = result.emplace_back();
        for (std::size_t k : same)
            files.push_back(group[k]);
    }
    return result;
}
