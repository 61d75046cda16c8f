#pragma once

#include "engine/TWContentsReading.h"
#include "model/TWContentsDigest.h"
#include "model/TWDigestCache.h"
#include "model/TWFileTable.h"
#include "model/TWPictureFingerprint.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What a search knows of its files' bytes without reading them: what the digest cache kept of
// files that are still exactly the version it kept them for (the same file system, inode,
// size, modification and change times to the nanosecond), and the whole digests an earlier
// stage of this run has read (the index). The contents stages ask it before they read, and
// tell it what they read; commit() keeps that in the cache.
//
// A cached whole digest (SHA-256) stands for the file's bytes: two files whose whole digests
// are equal hold the same bytes. A cached edges digest of a file larger than kEdgeBytes
// (XXH3) only tells files apart, as the one read would.
//
// Files changed shortly before the search began (Options::keepChangedBefore) are read and
// used, but not kept: a write in the same tick of the file system's clock, or through a
// shared memory map into a page not yet written back, would leave the version as it was.
//
// Threads: load() on one thread while no one looks anything up; find() from any thread once
// loading is over; noteEdges() and noteWhole() from any thread; keepWhatWasRead() and
// commit() on the search's worker, commit() once, after every reader has finished.
class TWKnownDigests {
public:
    struct Known {
        std::optional<TWEdgesDigest> edges; // as TWContentsReading::edgesDigest gives it
        std::optional<TWStrongDigest> whole;
        // A picture's fingerprint (or the mark that it could not be decoded).
        std::optional<TWPictureFingerprint> picture;
    };
    using VolumeIdOf = std::function<std::optional<std::string>(std::uint64_t device)>;
    struct Options {
        std::shared_ptr<TWDigestCache> cache; // nothing: only this run's digests are known
        VolumeIdOf volumeIdOf;                // the lasting name of a device's file system
        // Files changed at or after this time are not kept.
        TWTimestamp keepChangedBefore;
        std::int64_t today = 0; // day number, for the entries' last use and pruning
    };

    TWKnownDigests(const TWFileTable& table, Options options);
    ~TWKnownDigests();
    TWKnownDigests(const TWKnownDigests&) = delete;
    TWKnownDigests& operator=(const TWKnownDigests&) = delete;

    // Loads what the cache keeps of the file systems of these devices, those not loaded yet.
    void load(const std::vector<std::uint64_t>& devices);
    // What is known of the file at the version the walk saw; nothing when nothing is.
    std::optional<Known> find(TWFileIndex file) const;
    // Whether what is read is worth telling (there is a cache to keep it).
    bool keepsWhatIsRead() const { return options_.cache != nullptr; }
    // What was read of a file at the version the walk saw.
    void noteEdges(TWFileIndex file, const TWEdgesDigest& digest);
    void noteWhole(TWFileIndex file, const TWStrongDigest& digest);
    void notePicture(TWFileIndex file, const TWPictureFingerprint& fingerprint);
    // Digests read by an earlier stage, ordered by file: find() gives them from now on.
    void addReadDigests(std::vector<std::pair<TWFileIndex, Known>> digests);
    // Hands what was read so far to a thread of its own that keeps it in the cache while the
    // search goes on (between stages). Does nothing without a cache.
    void keepWhatWasRead();
    // Keeps what was read (after the thread above has), marks what was used, prunes old
    // entries. Does nothing without a cache.
    void commit();

    // How many lookups found a usable entry in the cache, and how many digests read in this
    // run were told, for tests and measurements.
    std::uint64_t cacheHits() const { return hits_.load(std::memory_order_relaxed); }
    std::uint64_t digestsRead() const { return read_.load(std::memory_order_relaxed); }

private:
    // What the cache keeps of one file, without its inode, in 112 bytes.
    struct Entry {
        std::uint64_t size;
        std::int64_t modifiedSeconds;
        std::int64_t changedSeconds;
        std::uint32_t modifiedNanoseconds;
        std::uint32_t changedNanoseconds;
        std::int32_t seen;
        bool hasWhole;
        bool hasEdges;
        bool hasPicture;
        std::array<std::uint8_t, 32> whole;
        std::array<std::uint8_t, TWFastDigest::kPackedBytes> edges;
        std::array<std::uint8_t, TWPictureFingerprint::kStoredBytes> picture;
    };
    struct Volume {
        std::string name;
        std::vector<std::uint64_t> inodes;         // ordered, for the lookup
        std::vector<Entry> entries;                // by inode, beside them
        std::unique_ptr<std::atomic<bool>[]> used; // one a file
    };
    struct Fill {
        enum class Kind : std::uint8_t { edges, whole, picture };
        TWFileIndex file;
        Kind kind;
        std::array<std::uint8_t, 32> bytes;
    };
    const Volume* volumeOf(std::uint64_t device) const;
    Volume loadVolume(const std::string& name);
    std::vector<Fill> takeFills();
    void store(std::vector<Fill> fills);

    const TWFileTable& table_;
    Options options_;
    std::vector<std::pair<std::uint64_t, int>> deviceVolumes_; // device, index or -1
    std::vector<Volume> volumes_;
    std::vector<std::pair<TWFileIndex, Known>> readDigests_;
    std::mutex fillsMutex_;
    std::vector<Fill> fills_;
    std::thread writer_;
    mutable std::atomic<std::uint64_t> hits_{0};
    std::atomic<std::uint64_t> read_{0};
};
