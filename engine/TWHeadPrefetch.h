#pragma once

#include "engine/TWContentsReading.h"
#include "engine/TWKnownDigests.h"
#include "model/TWFileTable.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

// Reads the edges of contents candidates while the walk is still going on, on one thread of
// its own, so that the walk and the first stage of the contents pass share the processors
// instead of taking turns. Only regular files that already have a partner under their key are
// offered, so nothing is read that the first stage would not read anyway. A read that fails
// is left to the pass.
//
// With known digests (the digest cache), a file whose edges digest is known is not read;
// `prepare` runs first on the prefetching thread (loading the cache while the walk goes on).
class TWHeadPrefetch {
public:
    struct Result {
        TWFileIndex file;
        TWEdgesDigest digest;
        bool fromCache; // else read here, and not yet told to the known digests
    };

    // With `spareSpinningDisks`, files on a spinning disk are left to the pass, whose single
    // reader there would otherwise compete with the walk for the disk's head.
    TWHeadPrefetch(const TWFileTable& table, bool spareSpinningDisks,
                   TWKnownDigests* known = nullptr, std::function<void()> prepare = {});
    ~TWHeadPrefetch();
    TWHeadPrefetch(const TWHeadPrefetch&) = delete;
    TWHeadPrefetch& operator=(const TWHeadPrefetch&) = delete;

    // Walk side: file `file` of the table (fully recorded) has a partner.
    void offer(TWFileIndex file);
    // Stops reading (what was not read yet is left to the pass) and hands over the digests,
    // ordered by file.
    std::vector<Result> finish();

private:
    void run();

    const TWFileTable& table_;
    const bool spareSpinningDisks_;
    TWKnownDigests* known_;
    std::function<void()> prepare_;
    std::unordered_map<std::uint64_t, bool> spinning_; // walk side
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<TWFileIndex> queue_;
    std::atomic<bool> stopping_{false};
    std::vector<Result> results_; // the reading thread's until it has ended
    std::thread thread_;
};
