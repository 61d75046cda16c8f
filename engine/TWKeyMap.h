#pragma once

#include "model/TWChunkedArray.h"
#include "model/TWFileTable.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// A group of recorded files that share a key.
struct TWGroupRecord {
    std::uint32_t count = 0;
    std::uint64_t size = 0;   // the members' sizes added up
    std::uint64_t keyRef = 0; // the key, in the key map that made the group
};

// The key map of a search: for each match key met so far, either the one file that had it
// or, once a second file has it, the group of all files that had it. The walk files every
// recorded file here, and so does the contents pass when it files the confirmed files again
// under their keys with the contents components.
//
// Keys are kept once each, in an arena of bytes, and looked up in an open-addressing table
// of 16-byte slots: about 16 to 24 bytes per distinct key besides the key's bytes, and no
// allocation per file. Who joined which group is logged in filing order (8 bytes a grouped
// file, appended), so filing writes nowhere else and the members of all groups come out in
// one pass, without visiting the files' records. Used by one thread at a time.
class TWKeyMap {
public:
    TWKeyMap();
    ~TWKeyMap();
    TWKeyMap(const TWKeyMap&) = delete;
    TWKeyMap& operator=(const TWKeyMap&) = delete;
    // A map moved from holds nothing and must not be used again.
    TWKeyMap(TWKeyMap&&) noexcept = default;
    TWKeyMap& operator=(TWKeyMap&&) noexcept = default;

    // What filing one file did.
    struct Filing {
        enum class Outcome { first, madeGroup, joinedGroup } outcome;
        TWFileIndex partner = kNoIndex; // madeGroup: the file that had the key alone
        std::uint32_t group = 0;        // madeGroup and joinedGroup
    };

    // Files `file` of `table` under `key` (matchFSPath's filing): alone under a new key; with
    // a file already there, both form a new group, which joins the list of groups; else it
    // joins the key's group.
    Filing file(std::string_view key, TWFileIndex file, const TWFileTable& table) {
        return this->file(key, hashOf(key), file, table);
    }
    // The same with the key's hash (hashOf) computed before, for a caller that had the key's
    // slot fetched ahead (prefetchSlot): a map of a million keys misses the cache at every
    // look-up otherwise.
    Filing file(std::string_view key, std::uint64_t hash, TWFileIndex file,
                const TWFileTable& table);
    static std::uint64_t hashOf(std::string_view key);
    void prefetchSlot(std::uint64_t hash) const {
        __builtin_prefetch(&slots_[hash & (capacity_ - 1)]);
    }

    // The groups, in the order they were made.
    const std::vector<TWGroupRecord>& groups() const { return groups_; }
    std::vector<TWGroupRecord> takeGroups();
    // Files in groups so far, and groups so far (the run's progress figures).
    std::uint64_t groupedFileCount() const { return groupedFiles_; }
    std::uint64_t groupCount() const { return groups_.size(); }
    std::size_t keyCount() const { return used_; }

    // Lets go of every key and group.
    void clear();

    // The key a group of this map has in common.
    std::string_view keyOf(const TWGroupRecord& group) const { return keyAt(group.keyRef); }
    // The files of every group, group by group in the order of groups(), each in filing order.
    std::vector<std::vector<TWFileIndex>> members() const;

private:
    struct Slot {
        std::uint32_t hashTag = 0;
        std::uint32_t value = 0;  // a file index, or a group index with kGroupBit set
        std::uint64_t keyRef = 0; // 0: empty; else 1 + where the key starts in the arena
    };
    static constexpr std::uint32_t kGroupBit = 0x80000000u;

    Slot* findSlot(std::string_view key, std::uint64_t hash);
    std::uint64_t storeKey(std::string_view key);
    std::string_view keyAt(std::uint64_t keyRef) const;
    void grow();

    std::unique_ptr<Slot[]> slots_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::vector<std::unique_ptr<char[]>> keyBlocks_;
    std::size_t keyBlockUsed_ = 0;
    std::vector<TWGroupRecord> groups_;
    // Who joined which group, in filing order: a group's first file is logged when the
    // second makes the group.
    struct Joining {
        TWFileIndex file;
        std::uint32_t group;
    };
    std::vector<Joining> joinings_;
    std::uint64_t groupedFiles_ = 0;
};
