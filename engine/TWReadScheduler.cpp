#include "engine/TWReadScheduler.h"

#include "platform/TWContentsReader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr std::size_t kShortestBatch = 8;
constexpr std::size_t kLongestBatch = 64;

// Hands a stage's jobs to the readers in batches. Each device is one lane, in locality
// order; a lane with a limit of one is read by one thread at a time.
class TWReadQueue {
public:
    struct Lane {
        std::vector<std::uint32_t> items;     // positions in the job list
        std::vector<std::uint32_t> batchEnds; // where each batch ends in items, in order
        std::size_t next = 0;
        std::size_t nextBatch = 0;
        unsigned active = 0;
        unsigned limit = 1;
    };
    static constexpr std::size_t kNoLane = static_cast<std::size_t>(-1);

    explicit TWReadQueue(std::vector<Lane> lanes) : lanes_(std::move(lanes)) {}

    // The next batch for a reader that holds lane `held` (kNoLane at first); empty when
    // nothing is left for it.
    std::span<const std::uint32_t> take(std::size_t& held) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (held != kNoLane) {
            if (lanes_[held].next < lanes_[held].items.size())
                return batchOf(lanes_[held]);
            --lanes_[held].active;
            held = kNoLane;
        }
        for (std::size_t i = 0; i < lanes_.size(); ++i) {
            std::size_t index = (i + start_) % lanes_.size();
            Lane& lane = lanes_[index];
            if (lane.next < lane.items.size() && lane.active < lane.limit) {
                held = index;
                ++lane.active;
                ++start_; // spread the readers over the devices
                return batchOf(lane);
            }
        }
        return {};
    }

private:
    static std::span<const std::uint32_t> batchOf(Lane& lane) {
        const std::size_t end = lane.batchEnds[lane.nextBatch++];
        std::span<const std::uint32_t> batch(lane.items.data() + lane.next, end - lane.next);
        lane.next = end;
        return batch;
    }

    std::mutex mutex_;
    std::vector<Lane> lanes_;
    std::size_t start_ = 0;
};

} // namespace

bool isSpinningDisk(std::uint64_t device) {
    return isRotationalDevice(device).value_or(false) && !isVirtualBlockDevice(device);
}

unsigned defaultReaderCount() {
    // With the page cache dropped, reading is bound by the device's queue, which keeps
    // getting faster up to about eight reads in flight on our disks; with a warm cache it is
    // bound by the processors, and more readers than cores cost little. See bench/README.md.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(4 * cores, 4u, 8u);
}

TWReadScheduler::TWReadScheduler(const TWContentsPassOptions& options, const TWFileTable& table)
    : options_(options), table_(table) {}

unsigned TWReadScheduler::readerCount() const {
    return std::max(1u, options_.readers ? options_.readers : defaultReaderCount());
}

bool TWReadScheduler::isSpinning(std::uint64_t device) {
    auto known = spinning_.find(device);
    if (known == spinning_.end())
        known = spinning_.emplace(device, isSpinningDisk(device)).first;
    return known->second;
}

bool TWReadScheduler::run(const std::vector<Job>& jobs, const Read& read,
                          const std::function<bool()>& checkpoint) {
    if (jobs.empty())
        return true;
    // One lane per device, each in the order asked for.
    std::map<std::uint32_t, TWReadQueue::Lane> byDevice;
    for (std::uint32_t i = 0; i < jobs.size(); ++i)
        byDevice[table_.file(jobs[i].file).device].items.push_back(i);
    std::vector<TWReadQueue::Lane> lanes;
    for (auto& [device, lane] : byDevice) {
        // Each job's place in the order, worked out once rather than in every comparison.
        using Place = std::tuple<std::uint64_t, std::uint64_t, std::uint32_t>;
        std::vector<Place> places;
        places.reserve(lane.items.size());
        for (std::uint32_t i : lane.items) {
            const Job& job = jobs[i];
            const TWFileRecord& record = table_.file(job.file);
            switch (options_.order) {
            case TWContentsReadOrder::folder:
                places.emplace_back(record.folder, record.inode, i);
                break;
            case TWContentsReadOrder::inode:
                places.emplace_back(0, record.inode, i);
                break;
            case TWContentsReadOrder::physical:
                if (auto known = physicalOffsets_.find(job.file); known != physicalOffsets_.end())
                    places.emplace_back(0, known->second, i);
                else
                    places.emplace_back(1, record.inode, i);
                break;
            case TWContentsReadOrder::listing:
                places.emplace_back(job.file, 0, i);
                break;
            }
        }
        std::sort(places.begin(), places.end());
        for (std::size_t k = 0; k < places.size(); ++k)
            lane.items[k] = std::get<2>(places[k]);
        // Batches end where a folder's files end, once they hold a few: each folder's files
        // then go to one reader, which opens the folder once for them.
        for (std::size_t k = 1; k <= places.size(); ++k) {
            const std::size_t start = lane.batchEnds.empty() ? 0 : lane.batchEnds.back();
            const bool folderEnds =
                k == places.size() || table_.file(jobs[lane.items[k]].file).folder !=
                                          table_.file(jobs[lane.items[k - 1]].file).folder;
            if (k == places.size() || k - start >= kLongestBatch ||
                (folderEnds && k - start >= kShortestBatch))
                lane.batchEnds.push_back(static_cast<std::uint32_t>(k));
        }
        lane.limit = readerCount();
        if (options_.singleReaderOnRotational &&
            isSpinning(table_.device(table_.file(jobs[lane.items.front()].file))))
            lane.limit = 1;
        lanes.push_back(std::move(lane));
    }
    TWReadQueue queue(std::move(lanes));

    cancelled_.store(false, std::memory_order_relaxed);
    std::mutex mutex;
    std::condition_variable allDone;
    const unsigned readers =
        static_cast<unsigned>(std::min<std::size_t>(readerCount(), jobs.size()));
    unsigned running = readers;
    std::vector<std::thread> threads;
    for (unsigned r = 0; r < readers; ++r) {
        threads.emplace_back([&] {
            TWContentsReading reading(table_);
            std::size_t held = TWReadQueue::kNoLane;
            while (!cancelled()) {
                std::span<const std::uint32_t> batch = queue.take(held);
                if (batch.empty())
                    break;
                for (std::uint32_t position : batch)
                    if (!cancelled())
                        read(jobs[position].id, reading);
            }
            std::lock_guard<std::mutex> guard(mutex);
            if (--running == 0)
                allDone.notify_one();
        });
    }
    bool stopped = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            allDone.wait_for(lock, std::chrono::milliseconds(20));
            if (running == 0 || stopped)
                continue;
            lock.unlock();
            if (!checkpoint()) {
                stopped = true;
                cancelled_.store(true, std::memory_order_relaxed);
            }
            lock.lock();
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    return !stopped;
}
