#include "engine/TWKnownDigests.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

TWEdgesDigest edgesOf(const TWFastDigest& fast) {
    TWEdgesDigest digest{};
    std::memcpy(digest.data(), &fast.high, 8);
    std::memcpy(digest.data() + 8, &fast.low, 8);
    return digest;
}

TWFastDigest fastOf(const std::array<std::uint8_t, 32>& edges) {
    TWFastDigest fast;
    std::memcpy(&fast.high, edges.data(), 8);
    std::memcpy(&fast.low, edges.data() + 8, 8);
    return fast;
}

} // namespace

TWKnownDigests::TWKnownDigests(const TWFileTable& table, Options options)
    : table_(table), options_(std::move(options)) {}

void TWKnownDigests::load(const std::vector<std::uint64_t>& devices) {
    for (std::uint64_t device : devices) {
        if (std::any_of(deviceVolumes_.begin(), deviceVolumes_.end(),
                        [device](const auto& known) { return known.first == device; }))
            continue;
        int index = -1;
        if (std::optional<std::string> name =
                options_.cache && options_.volumeIdOf ? options_.volumeIdOf(device) : std::nullopt) {
            auto same = std::find_if(volumes_.begin(), volumes_.end(),
                                     [&](const Volume& volume) { return volume.name == *name; });
            if (same == volumes_.end()) {
                Volume volume;
                volume.name = *name;
                volume.files = options_.cache->filesOn(*name);
                volume.used = std::make_unique<std::atomic<bool>[]>(volume.files.size());
                volumes_.push_back(std::move(volume));
                same = volumes_.end() - 1;
            }
            index = static_cast<int>(same - volumes_.begin());
        }
        deviceVolumes_.emplace_back(device, index);
    }
}

const TWKnownDigests::Volume* TWKnownDigests::volumeOf(std::uint64_t device) const {
    for (const auto& [known, index] : deviceVolumes_)
        if (known == device)
            return index < 0 ? nullptr : &volumes_[static_cast<std::size_t>(index)];
    return nullptr;
}

std::optional<TWKnownDigests::Known> TWKnownDigests::find(TWFileIndex file) const {
    const TWFileRecord& record = table_.file(file);
    Known known;
    auto read = std::lower_bound(readDigests_.begin(), readDigests_.end(), file,
                                 [](const auto& entry, TWFileIndex f) { return entry.first < f; });
    if (read != readDigests_.end() && read->first == file)
        known = read->second;
    if (const Volume* volume = volumeOf(table_.device(record))) {
        auto cached = std::lower_bound(
            volume->files.begin(), volume->files.end(), record.inode,
            [](const TWCachedFile& entry, std::uint64_t inode) { return entry.inode < inode; });
        if (cached != volume->files.end() && cached->inode == record.inode &&
            cached->isVersion(record.size, {record.modifiedSeconds, record.modifiedNanoseconds},
                              {record.changedSeconds, record.changedNanoseconds})) {
            volume->used[static_cast<std::size_t>(cached - volume->files.begin())].store(
                true, std::memory_order_relaxed);
            hits_.fetch_add(1, std::memory_order_relaxed);
            if (!known.whole)
                known.whole = cached->whole;
            if (!known.edges && cached->edges && record.size > kEdgeBytes)
                known.edges = edgesOf(*cached->edges);
        }
    }
    // A file that one read takes whole has its strong digest as its edges digest.
    if (record.size <= kEdgeBytes && known.whole)
        known.edges = known.whole->bytes;
    if (!known.edges && !known.whole)
        return std::nullopt;
    return known;
}

void TWKnownDigests::noteEdges(TWFileIndex file, const TWEdgesDigest& digest) {
    read_.fetch_add(1, std::memory_order_relaxed);
    if (!options_.cache)
        return;
    const bool isWhole = table_.file(file).size <= kEdgeBytes;
    std::lock_guard<std::mutex> guard(fillsMutex_);
    fills_.push_back({file, isWhole, digest});
}

void TWKnownDigests::noteWhole(TWFileIndex file, const TWStrongDigest& digest) {
    read_.fetch_add(1, std::memory_order_relaxed);
    if (!options_.cache)
        return;
    std::lock_guard<std::mutex> guard(fillsMutex_);
    fills_.push_back({file, true, digest.bytes});
}

void TWKnownDigests::addReadDigests(std::vector<std::pair<TWFileIndex, Known>> digests) {
    readDigests_ = std::move(digests);
}

TWKnownDigests::~TWKnownDigests() {
    if (writer_.joinable())
        writer_.join();
}

std::vector<TWKnownDigests::Fill> TWKnownDigests::takeFills() {
    std::vector<Fill> fills;
    std::lock_guard<std::mutex> guard(fillsMutex_);
    fills.swap(fills_);
    return fills;
}

void TWKnownDigests::keepWhatWasRead() {
    if (!options_.cache || writer_.joinable())
        return;
    writer_ = std::thread([this, fills = takeFills()]() mutable { store(std::move(fills)); });
}

void TWKnownDigests::commit() {
    if (!options_.cache)
        return;
    if (writer_.joinable())
        writer_.join();
    store(takeFills());

    // Entries used today for the first time: their day moves on, so pruning spares them.
    for (const Volume& volume : volumes_) {
        std::vector<std::uint64_t> inodes;
        for (std::size_t k = 0; k < volume.files.size(); ++k)
            if (volume.used[k].load(std::memory_order_relaxed) &&
                volume.files[k].seen < options_.today)
                inodes.push_back(volume.files[k].inode);
        options_.cache->markSeen(volume.name, inodes, options_.today);
    }
    options_.cache->prune(options_.today);
}

void TWKnownDigests::store(std::vector<Fill> fills) {
    std::sort(fills.begin(), fills.end(),
              [](const Fill& a, const Fill& b) { return a.file < b.file; });
    // What was read, by volume: one entry a file, its digests merged (an entry kept earlier
    // in the run at the same version keeps what this one lacks).
    std::map<int, std::vector<TWCachedFile>> byVolume;
    for (std::size_t k = 0; k < fills.size();) {
        const TWFileIndex file = fills[k].file;
        const TWFileRecord& record = table_.file(file);
        TWCachedFile entry;
        entry.inode = record.inode;
        entry.size = record.size;
        entry.modified = {record.modifiedSeconds, record.modifiedNanoseconds};
        entry.changed = {record.changedSeconds, record.changedNanoseconds};
        entry.seen = options_.today;
        for (; k < fills.size() && fills[k].file == file; ++k) {
            if (fills[k].isWhole) {
                entry.whole.emplace();
                entry.whole->bytes = fills[k].bytes;
            } else {
                entry.edges = fastOf(fills[k].bytes);
            }
        }
        int index = -1;
        for (const auto& [device, volume] : deviceVolumes_)
            if (device == table_.device(record))
                index = volume;
        if (index < 0 || !(entry.changed < options_.keepChangedBefore))
            continue;
        byVolume[index].push_back(std::move(entry));
    }
    for (auto& [index, files] : byVolume) {
        std::sort(files.begin(), files.end(),
                  [](const TWCachedFile& a, const TWCachedFile& b) { return a.inode < b.inode; });
        options_.cache->store(volumes_[static_cast<std::size_t>(index)].name, files);
    }
}
