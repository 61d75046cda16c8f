#pragma once

#include "engine/TWContentsReading.h"
#include "engine/TWHeadPrefetch.h"
#include "engine/TWKnownDigests.h"
#include "engine/TWReadScheduler.h"
#include "model/TWContentsDigest.h"
#include "model/TWFileTable.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// Sets of recorded files: each set holds files not yet told apart (candidates) or, after the
// last stage, files proven to hold the same bytes.
using TWCandidateGroups = std::vector<std::vector<TWFileIndex>>;

// How far the contents pass has got, shared by its stages and read by the search's progress
// line: candidates whose fate is settled, and bytes read of the bytes planned.
//
// The plan (`bytesToRead`) is made once, before anything is read, as the most the pass could
// read; it never grows, so that a bar drawn from it only moves forward. What turns out not to
// be needed (a digest known already, a file told apart by its edges or early in its bytes)
// counts as `bytesSpared`, so the done part reaches the plan when the pass ends.
struct TWContentsProgress {
    std::atomic<std::uint64_t> settled{0};
    std::uint64_t candidates = 0;
    std::atomic<std::uint64_t> bytesRead{0};
    std::atomic<std::uint64_t> bytesSpared{0};
    std::atomic<std::uint64_t> bytesToRead{0};

    // Bytes read or found unneeded, never more than the plan (a split's second look at a
    // piece is read beyond it).
    std::uint64_t bytesDone() const {
        return std::min(bytesRead.load(std::memory_order_relaxed) +
                            bytesSpared.load(std::memory_order_relaxed),
                        bytesToRead.load(std::memory_order_relaxed));
    }
    void spare(std::uint64_t bytes) { bytesSpared.fetch_add(bytes, std::memory_order_relaxed); }
};

// The stages of the contents pass, each a function from sets of candidates to sets, in order
// of rising cost. No set ever gains a file; files that a stage tells apart from every other
// file of their set drop out, and so do files that cannot be read or have changed since the
// walk (TWContentsReading). Every file of a set returned by a confirming stage holds the same
// bytes as every other, proven by comparing them byte for byte or vouched for by a strong
// digest; fast digests only ever split.
//
//   splitByKind:    regular files, symbolic links and packages apart; FIFOs, sockets and
//                   devices drop out (they are never opened).
//   groupByEdges:   regular files by their edges digests (TWEdgesDigest). Confirms sets of
//                   files of at most kEdgeBytes; larger files stay candidates.
//   groupByBytes:   the remaining regular files, read side by side (confirms).
//   groupByLinkTarget, groupByPackage: links by the file they lead to (by their target
//                   texts when they lead nowhere: TWLinkTarget), packages by strong
//                   digests of everything inside (confirm).
//   resourceForkDigests: the strong digest of each confirmed file's resource fork, for its
//                   key, when resource forks count.
//
// A stage that is stopped (its checkpoint said no) returns only the sets it had confirmed
// whole; the sets it was working on drop out, and later stages return nothing.
//
// With known digests (TWKnownDigests: the digest cache, or an earlier stage's reading),
// groupByEdges takes a file's edges digest from there instead of reading it, and groupByBytes
// confirms files whose whole digests are known and equal without reading them; a set that
// holds files with known and files without whole digests has the latter read whole and
// hashed, and is split by whole digests. A file confirmed by a known digest is first checked
// to be still the version the walk saw, like a file whose edges were read during the walk.
// What the stages read is told to the known digests (the strong digest of each set of
// identical files included), so that the cache can keep it.
class TWContentsStages {
public:
    using Checkpoint = std::function<bool()>;

    TWContentsStages(const TWFileTable& table, TWReadScheduler& scheduler,
                     TWContentsProgress& progress, Checkpoint checkpoint,
                     TWKnownDigests* known = nullptr);

    static TWCandidateGroups splitByKind(const TWCandidateGroups& groups, const TWFileTable& table,
                                         TWItemKind kind);
    // The most groupByEdges and groupByBytes could read of these regular files: every file's
    // edges, and every larger file whole.
    static std::uint64_t plannedBytes(const TWCandidateGroups& files, const TWFileTable& table);
    // The part of plannedBytes that reads larger files whole.
    static std::uint64_t wholeFileBytes(const TWCandidateGroups& files, const TWFileTable& table);

    struct EdgesResult {
        TWCandidateGroups confirmed;  // files of at most kEdgeBytes
        TWCandidateGroups candidates; // larger files that agree on their edges
    };
    // `known`: digests read while the walk went on, ordered by file (TWHeadPrefetch); let go
    // of as soon as they are taken over.
    EdgesResult groupByEdges(const TWCandidateGroups& groups,
                             std::vector<TWHeadPrefetch::Result> known);
    TWCandidateGroups groupByBytes(const TWCandidateGroups& groups);
    TWCandidateGroups groupByLinkTarget(const TWCandidateGroups& groups);
    TWCandidateGroups groupByPackage(const TWCandidateGroups& groups);
    // By file: the digest of each file's resource fork; a file whose fork could not be read
    // has none. Files without a fork (size 0) are not read.
    std::vector<std::pair<TWFileIndex, std::optional<TWStrongDigest>>>
    resourceForkDigests(const TWCandidateGroups& groups);

    bool wasStopped() const { return stopped_; }
    // The files the stages left out because they could not be read, or had changed since the
    // walk (not those told apart from the others), in no order. After the stages.
    std::vector<TWFileIndex> takeUnreadable();
    // Of these, the files whose resource fork could not be read.
    std::vector<TWFileIndex> takeUnreadableForks();

private:
    // One set of groupByBytes of which some files have known whole digests.
    TWCandidateGroups splitByWholeDigests(const std::vector<TWFileIndex>& group,
                                          const std::vector<std::optional<TWStrongDigest>>& known,
                                          TWContentsReading& reading,
                                          const std::function<bool()>& keepGoing,
                                          std::vector<TWFileIndex>& unreadable);
    // Runs one read per job through the scheduler; false when stopped.
    bool read(const std::vector<TWReadScheduler::Job>& jobs, const TWReadScheduler::Read& work);
    void noteUnreadable(TWFileIndex file, bool fork = false);
    void settle(std::uint64_t files) {
        progress_.settled.fetch_add(files, std::memory_order_relaxed);
    }
    // Sets of files with equal values (sorted by value, then file); sets of one dropped.
    template <typename Value>
    TWCandidateGroups splitByValue(const TWCandidateGroups& groups,
                                   const std::vector<std::optional<Value>>& values,
                                   const std::vector<std::size_t>& firstPosition);
    // Reads one value of every file (valueOf gives an optional: nothing when unreadable) and
    // splits each set by it.
    template <typename ValueOf>
    TWCandidateGroups groupByValueRead(const TWCandidateGroups& groups, ValueOf valueOf);

    const TWFileTable& table_;
    TWReadScheduler& scheduler_;
    TWContentsProgress& progress_;
    Checkpoint checkpoint_;
    TWKnownDigests* known_;
    bool stopped_ = false;
    std::mutex unreadableMutex_; // reader threads note files
    std::vector<TWFileIndex> unreadable_;
    std::vector<TWFileIndex> unreadableForks_;
    // Where files start on their devices, learnt with their edges, for reading in that order.
    std::unordered_map<TWFileIndex, std::uint64_t> physicalOffsets_;
};
