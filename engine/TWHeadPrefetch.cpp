/*
 * Gathers files' edges digests on one reading thread while the walk goes on. The walk thread
 * offers regular files into `queue_` under the mutex; the thread started by the constructor takes
 * the queue in batches, takes each file's edges digest from the known digests or reads it, and
 * appends to `results_`, which only it touches until joined. finish() raises `stopping_`, joins
 * the thread and hands the results over sorted by file; the destructor calls it, so the thread is
 * joined in every case.
 */
#include "engine/TWHeadPrefetch.h"

#include "engine/TWReadScheduler.h"

#include <algorithm>

TWHeadPrefetch::TWHeadPrefetch(const TWFileTable& table, bool spareSpinningDisks,
                               TWKnownDigests* known, std::function<void()> prepare)
    : table_(table), spareSpinningDisks_(spareSpinningDisks), known_(known),
      prepare_(std::move(prepare)), thread_([this] { run(); }) {}

TWHeadPrefetch::~TWHeadPrefetch() {
    finish();
}

void TWHeadPrefetch::offer(TWFileIndex file) {
    const TWFileRecord& record = table_.file(file);
    if (record.kind != TWItemKind::regularFile)
        return;
    if (spareSpinningDisks_) {
        const std::uint64_t device = table_.device(record);
        // `spinning_` keeps one isSpinningDisk answer per device and is touched only by the walk
        // thread, so it needs no lock.
        auto known = spinning_.find(device);
        if (known == spinning_.end())
            known = spinning_.emplace(device, isSpinningDisk(device)).first;
        if (known->second)
            return;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    queue_.push_back(file);
    // Waking on the first queued file is enough: the reader checks the queue before it waits
    // again.
    if (queue_.size() == 1)
        wake_.notify_one();
}

std::vector<TWHeadPrefetch::Result> TWHeadPrefetch::finish() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
        wake_.notify_one();
    }
    if (thread_.joinable())
        thread_.join();
    std::sort(results_.begin(), results_.end(),
              [](const Result& a, const Result& b) { return a.file < b.file; });
    return std::move(results_);
}

void TWHeadPrefetch::run() {
    if (prepare_)
        prepare_();
    TWContentsReading reading(table_);
    std::vector<TWFileIndex> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // A stop wins over queued files, which are left to the pass.
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            // Swapping takes the whole queue so the reads run outside the lock; `batch` is emptied
            // below, so the swap leaves an empty queue.
            batch.swap(queue_);
        }
        for (TWFileIndex file : batch) {
            // A small file's digest counts only once the pass has found it still the version
            // the walk saw (TWContentsStages::groupByEdges), which covers its read as well; the
            // pass tells the cache what was read here then.
            std::optional<TWKnownDigests::Known> cached;
            // Cached edges count only when the entry has them; otherwise the file is read, and a
            // failed read adds no result.
            if (known_ && (cached = known_->find(file)) && cached->edges)
                results_.push_back({file, *cached->edges, true});
            else if (auto digest = reading.edgesDigest(file, nullptr, true))
                results_.push_back({file, *digest, false});
            // Checked after each file so that finish() does not wait for the rest of a batch.
            if (stopping_.load(std::memory_order_relaxed))
                return;
        }
        batch.clear();
    }
}
