#pragma once

#include "engine/TWContentsPassOptions.h"
#include "engine/TWContentsReading.h"
#include "model/TWFileTable.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

// Runs the reads of one stage of the contents pass on a few reader threads, each with its own
// TWContentsReading. Jobs are taken per device, in an order that keeps reads close together
// on the disk (TWContentsReadOrder); a disk that says it is rotational gets one reader at a
// time unless it is a virtual disk, whose flag says nothing about what stores its blocks.
//
// The thread that calls run() reads nothing itself: it asks `checkpoint` every 20 ms, so the
// search's progress line and stop flag keep their pace while the readers work.
class TWReadScheduler {
public:
    struct Job {
        std::uint32_t id; // what the job reads, for the stage to tell
        TWFileIndex file; // where it is: its device, folder and inode order it
    };
    using Read = std::function<void(std::uint32_t id, TWContentsReading& reading)>;

    TWReadScheduler(const TWContentsPassOptions& options, const TWFileTable& table);

    // Runs `read` for every job. Returns false when `checkpoint` asked to stop: the readers
    // then finish the job in hand (which may see cancelled() and give up) and take no other.
    bool run(const std::vector<Job>& jobs, const Read& read,
             const std::function<bool()>& checkpoint);
    bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    unsigned readerCount() const;
    bool wantsPhysicalOffsets() const { return options_.order == TWContentsReadOrder::physical; }
    // Where files start on their devices, for reading in that order; files not named here
    // follow the others, by inode.
    void setPhysicalOffsets(std::unordered_map<TWFileIndex, std::uint64_t> offsets) {
        physicalOffsets_ = std::move(offsets);
    }

private:
    bool isSpinning(std::uint64_t device);

    TWContentsPassOptions options_;
    const TWFileTable& table_;
    std::unordered_map<std::uint64_t, bool> spinning_;
    std::unordered_map<TWFileIndex, std::uint64_t> physicalOffsets_;
    std::atomic<bool> cancelled_{false};
};

// Whether files on `device` are better read by one thread at a time: a disk that says it is
// rotational, unless it is a virtual one.
bool isSpinningDisk(std::uint64_t device);
