/*
 * Loads the digest cache's entries one file system at a time into inode-sorted arrays. find()
 * answers by binary search, first in this run's read digests and then in those arrays. A cached
 * entry counts only when size and both timestamps match the walk's record exactly. What the
 * contents stages read is gathered as fills under a mutex. keepWhatWasRead() hands the fills so
 * far to one writer thread; commit() waits for it, stores the rest, marks first-used entries with
 * today's day and prunes. Fills are kept only for files on a named volume changed before
 * keepChangedBefore.
 */
#include "engine/TWKnownDigests.h"

#include <algorithm>
#include <tuple>

TWKnownDigests::TWKnownDigests(const TWFileTable& table, Options options)
    : table_(table), options_(std::move(options)) {}

// Each device is resolved once. deviceVolumes_ records its volume index, or -1 when there is no
// cache, no volumeIdOf, or no name; devices with the same name share one loaded volume.
void TWKnownDigests::load(const std::vector<std::uint64_t>& devices) {
    for (std::uint64_t device : devices) {
        if (std::any_of(deviceVolumes_.begin(), deviceVolumes_.end(),
                        [device](const auto& known) { return known.first == device; }))
            continue;
        int index = -1;
        if (std::optional<std::string> name = options_.cache && options_.volumeIdOf
                                                  ? options_.volumeIdOf(device)
                                                  : std::nullopt) {
            auto same = std::find_if(volumes_.begin(), volumes_.end(),
                                     [&](const Volume& volume) { return volume.name == *name; });
            if (same == volumes_.end()) {
                volumes_.push_back(loadVolume(*name));
                // push_back may reallocate volumes_, so the iterator is retaken from end(), and an
                // index rather than a pointer is recorded.
                same = volumes_.end() - 1;
            }
            index = static_cast<int>(same - volumes_.begin());
        }
        deviceVolumes_.emplace_back(device, index);
    }
}

TWKnownDigests::Volume TWKnownDigests::loadVolume(const std::string& name) {
    Volume volume;
    volume.name = name;
    const std::size_t count = options_.cache->fileCountOn(name);
    volume.inodes.reserve(count);
    volume.entries.reserve(count);
    const bool whole = options_.cache->forEachFileOn(name, [&volume](const TWCachedFile& file) {
        Entry entry{};
        entry.size = file.size;
        entry.modifiedSeconds = file.modified.seconds;
        entry.modifiedNanoseconds = file.modified.nanoseconds;
        entry.changedSeconds = file.changed.seconds;
        entry.changedNanoseconds = file.changed.nanoseconds;
        entry.seen = static_cast<std::int32_t>(file.seen);
        entry.hasWhole = file.whole.has_value();
        if (file.whole)
            entry.whole = file.whole->bytes;
        entry.hasEdges = file.edges.has_value();
        if (file.edges)
            entry.edges = file.edges->packed();
        entry.hasPicture = file.picture.has_value();
        if (file.picture)
            entry.picture = file.picture->stored();
        volume.inodes.push_back(file.inode);
        volume.entries.push_back(entry);
    });
    // A database found damaged while it was read proves nothing, not even the rows before.
    if (!whole) {
        // The volume keeps its name and gets an empty used array, so its devices still resolve to
        // a volume that finds nothing.
        volume.inodes.clear();
        volume.entries.clear();
    }
    // The database orders inodes as signed numbers: above 2^63 they come first.
    if (!std::is_sorted(volume.inodes.begin(), volume.inodes.end())) {
        // Sorting positions and copying both arrays in that order keeps each entry beside its
        // inode; inodes {2^63 + 1, 5} become {5, 2^63 + 1}.
        std::vector<std::size_t> order(volume.inodes.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return volume.inodes[a] < volume.inodes[b];
        });
        std::vector<std::uint64_t> inodes;
        std::vector<Entry> entries;
        for (std::size_t k : order) {
            inodes.push_back(volume.inodes[k]);
            entries.push_back(volume.entries[k]);
        }
        volume.inodes = std::move(inodes);
        volume.entries = std::move(entries);
    }
    // Atomic because find() marks entries from any thread; commit() reads the flags only after
    // every reader has finished.
    volume.used = std::make_unique<std::atomic<bool>[]>(volume.inodes.size());
    return volume;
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
    // readDigests_ must be ordered by file index for this binary search.
    auto read = std::lower_bound(readDigests_.begin(), readDigests_.end(), file,
                                 [](const auto& entry, TWFileIndex f) { return entry.first < f; });
    if (read != readDigests_.end() && read->first == file)
        known = read->second;
    if (const Volume* volume = volumeOf(table_.device(record))) {
        auto at = std::lower_bound(volume->inodes.begin(), volume->inodes.end(), record.inode);
        const std::size_t k = static_cast<std::size_t>(at - volume->inodes.begin());
        if (at != volume->inodes.end() && *at == record.inode) {
            const Entry& cached = volume->entries[k];
            // Any difference in size or either timestamp, to the nanosecond, means another version
            // of the file, and the entry is ignored.
            if (cached.size == record.size && cached.modifiedSeconds == record.modifiedSeconds &&
                cached.modifiedNanoseconds == record.modifiedNanoseconds &&
                cached.changedSeconds == record.changedSeconds &&
                cached.changedNanoseconds == record.changedNanoseconds) {
                volume->used[k].store(true, std::memory_order_relaxed);
                hits_.fetch_add(1, std::memory_order_relaxed);
                // This run's whole and edges digests win over cached ones; a cached picture
                // fingerprint is taken whenever the entry has one.
                if (!known.whole && cached.hasWhole)
                    known.whole = TWStrongDigest{cached.whole};
                // For files of at most kEdgeBytes, the edges digest comes from the whole digest
                // below instead.
                if (!known.edges && cached.hasEdges && record.size > kEdgeBytes) {
                    known.edges =
                        TWEdgesDigest::ofEdges(TWFastDigest::fromPacked(cached.edges.data()));
                }
                if (cached.hasPicture)
                    known.picture = TWPictureFingerprint::fromStored(cached.picture);
            }
        }
    }
    // A file that one read takes whole has its strong digest as its edges digest.
    if (record.size <= kEdgeBytes && known.whole)
        known.edges = TWEdgesDigest::ofWholeFile(*known.whole);
    // Returning nothing when all three are empty lets a caller treat the file as unknown.
    if (!known.edges && !known.whole && !known.picture)
        return std::nullopt;
    return known;
}

void TWKnownDigests::noteEdges(TWFileIndex file, const TWEdgesDigest& digest) {
    // Counted even without a cache, so digestsRead() measures reads regardless of keeping.
    read_.fetch_add(1, std::memory_order_relaxed);
    if (!options_.cache)
        return;
    // An edges digest that covers the whole file is kept as a whole digest, since its bytes are
    // the strong digest.
    Fill fill{file, digest.isWholeFile() ? Fill::Kind::whole : Fill::Kind::edges, {}};
    if (digest.isWholeFile())
        fill.bytes = digest.wholeFile().bytes;
    else
        std::ranges::copy(digest.edges().packed(), fill.bytes.begin());
    // Only the push is locked; the fill is built before taking the mutex.
    std::lock_guard<std::mutex> guard(fillsMutex_);
    fills_.push_back(fill);
}

void TWKnownDigests::noteWhole(TWFileIndex file, const TWStrongDigest& digest) {
    read_.fetch_add(1, std::memory_order_relaxed);
    if (!options_.cache)
        return;
    std::lock_guard<std::mutex> guard(fillsMutex_);
    fills_.push_back({file, Fill::Kind::whole, digest.bytes});
}

void TWKnownDigests::notePicture(TWFileIndex file, const TWPictureFingerprint& fingerprint) {
    read_.fetch_add(1, std::memory_order_relaxed);
    if (!options_.cache)
        return;
    Fill fill{file, Fill::Kind::picture, {}};
    // The stored bytes go at the start of the 32-byte array; store() reads back only kStoredBytes
    // of them.
    const auto stored = fingerprint.stored();
    std::copy(stored.begin(), stored.end(), fill.bytes.begin());
    std::lock_guard<std::mutex> guard(fillsMutex_);
    fills_.push_back(fill);
}

void TWKnownDigests::addReadDigests(std::vector<std::pair<TWFileIndex, Known>> digests) {
    // Replaces, not merges, any earlier list.
    readDigests_ = std::move(digests);
}

TWKnownDigests::~TWKnownDigests() {
    // The writer captures this, so it must finish before the members it uses are destroyed.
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
    // Only the first call starts a writer: writer_ stays joinable until commit() or the destructor
    // joins it, so later calls leave their fills for commit().
    if (!options_.cache || writer_.joinable())
        return;
    // takeFills() runs in the capture on the calling thread, so the writer owns its fills and
    // never touches fills_.
    writer_ = std::thread([this, fills = takeFills()]() mutable { store(std::move(fills)); });
}

void TWKnownDigests::commit() {
    if (!options_.cache)
        return;
    // Joining first keeps two store() calls from writing to the cache at once.
    if (writer_.joinable())
        writer_.join();
    store(takeFills());

    // Entries used today for the first time: their day moves on, so pruning spares them.
    for (const Volume& volume : volumes_) {
        std::vector<std::uint64_t> inodes;
        for (std::size_t k = 0; k < volume.inodes.size(); ++k)
            if (volume.used[k].load(std::memory_order_relaxed) &&
                volume.entries[k].seen < options_.today)
                inodes.push_back(volume.inodes[k]);
        options_.cache->markSeen(volume.name, inodes, options_.today);
    }
    // Pruning after the marks spares the entries this run used.
    options_.cache->prune(options_.today);
}

void TWKnownDigests::store(std::vector<Fill> fills) {
    // By volume and inode (the database's order), a file's fills together; files changed too
    // recently, and files on a file system without a lasting name, left out.
    struct Place {
        int volume;
        std::uint64_t inode;
        std::size_t fill;
    };
    std::vector<Place> places;
    places.reserve(fills.size());
    for (std::size_t k = 0; k < fills.size(); ++k) {
        const TWFileRecord& record = table_.file(fills[k].file);
        // An unknown or unnamed device leaves volume at -1, and the file is not kept.
        int volume = -1;
        for (const auto& [device, index] : deviceVolumes_)
            if (device == table_.device(record))
                volume = index;
        const TWTimestamp changed{record.changedSeconds, record.changedNanoseconds};
        if (volume >= 0 && changed < options_.keepChangedBefore)
            places.push_back({volume, record.inode, k});
    }
    // The file index breaks ties so that two files sharing an inode, such as hard links, still
    // have their fills adjacent.
    std::sort(places.begin(), places.end(), [&fills](const Place& a, const Place& b) {
        return std::tie(a.volume, a.inode, fills[a.fill].file) <
               std::tie(b.volume, b.inode, fills[b.fill].file);
    });
    // In batches, so that a million files never make a million entries at once.
    constexpr std::size_t kBatch = 8192;
    std::vector<TWCachedFile> batch;
    for (std::size_t k = 0; k < places.size();) {
        const int volume = places[k].volume;
        const TWFileIndex file = fills[places[k].fill].file;
        const TWFileRecord& record = table_.file(file);
        TWCachedFile entry;
        entry.inode = record.inode;
        entry.size = record.size;
        entry.modified = {record.modifiedSeconds, record.modifiedNanoseconds};
        entry.changed = {record.changedSeconds, record.changedNanoseconds};
        entry.seen = options_.today;
        // Gathers every fill of this file into one entry; a later fill of the same kind overwrites
        // an earlier one.
        for (; k < places.size() && fills[places[k].fill].file == file; ++k) {
            const Fill& fill = fills[places[k].fill];
            switch (fill.kind) {
            case Fill::Kind::whole:
                entry.whole.emplace();
                entry.whole->bytes = fill.bytes;
                break;
            case Fill::Kind::edges:
                entry.edges = TWFastDigest::fromPacked(fill.bytes.data());
                break;
            case Fill::Kind::picture:
                entry.picture = TWPictureFingerprint::fromStored(std::span<const std::uint8_t>(
                    fill.bytes.data(), TWPictureFingerprint::kStoredBytes));
                break;
            }
        }
        batch.push_back(std::move(entry));
        // Each store() call names one volume, so the batch is flushed when it reaches 8192
        // entries, at the last place, or before the next place's volume changes.
        if (batch.size() == kBatch || k == places.size() || places[k].volume != volume) {
            options_.cache->store(volumes_[static_cast<std::size_t>(volume)].name, batch);
            batch.clear();
        }
    }
}
