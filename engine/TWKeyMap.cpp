/*
 * Implements the key map as an open-addressing table. file() grows the slot array before it passes
 * seven tenths full, then findSlot() probes linearly from the hash's low bits. A slot is compared
 * by the hash's upper 32 bits first and only then by the stored key bytes. storeKey() appends each
 * new key to 1 MiB arena blocks and hands back a reference that keyAt() decodes. A slot holds one
 * file index until a second file with the same key turns it into a group index; from then on,
 * every filing appends to the joinings log that members() replays.
 */
#include "engine/TWKeyMap.h"

#include "model/TWContentsDigest.h"

#include <cstring>
#include <stdexcept>

namespace {

// Must stay a power of two: every slot index is masked with capacity_ - 1, and grow() only doubles
// it.
constexpr std::size_t kInitialCapacity = 1024;
// A key reference packs the block number above these 20 bits and the offset inside the block below
// them; block 2, offset 100 gives (2 << 20) | 100.
constexpr unsigned kKeyBlockBits = 20;
constexpr std::size_t kKeyBlock = std::size_t{1} << kKeyBlockBits;

// Keys are stored as a 4-byte length and the bytes; a key is a few hundred bytes at most.
constexpr std::size_t kLengthBytes = 4;

} // namespace

std::uint64_t TWKeyMap::hashOf(std::string_view key) {
    return fastHashOf({reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
}

TWKeyMap::TWKeyMap() {
    clear();
}
TWKeyMap::~TWKeyMap() = default;

void TWKeyMap::clear() {
    slots_ = std::make_unique<Slot[]>(kInitialCapacity);
    capacity_ = kInitialCapacity;
    used_ = 0;
    keyBlocks_.clear();
    // Marking the current block as full makes the next storeKey() allocate a block first, so
    // keyBlocks_.back() is never taken on an empty vector.
    keyBlockUsed_ = kKeyBlock;
    groups_.clear();
    groups_.shrink_to_fit();
    joinings_.clear();
    joinings_.shrink_to_fit();
    groupedFiles_ = 0;
}

std::vector<TWGroupRecord> TWKeyMap::takeGroups() {
    // A moved-from vector is valid but unspecified; clear() makes it surely empty. The keys stay
    // in the arena, so keyOf() still answers for the records handed out.
    std::vector<TWGroupRecord> taken = std::move(groups_);
    groups_.clear();
    return taken;
}

std::uint64_t TWKeyMap::storeKey(std::string_view key) {
    const std::size_t needed = kLengthBytes + key.size();
    if (needed > kKeyBlock)
        throw std::length_error("match key too long");
    // A key never straddles two blocks: when the current block's remainder is too short, a fresh
    // block starts and the tail stays unused.
    if (keyBlockUsed_ + needed > kKeyBlock) {
        keyBlocks_.emplace_back(new char[kKeyBlock]);
        keyBlockUsed_ = 0;
    }
    char* at = keyBlocks_.back().get() + keyBlockUsed_;
    const auto length = static_cast<std::uint32_t>(key.size());
    std::memcpy(at, &length, kLengthBytes);
    std::memcpy(at + kLengthBytes, key.data(), key.size());
    const std::uint64_t where = ((keyBlocks_.size() - 1) << kKeyBlockBits) | keyBlockUsed_;
    keyBlockUsed_ += needed;
    // Adding one keeps 0 free to mean an empty slot, since the first key of the first block sits
    // at offset 0.
    return where + 1;
}

std::string_view TWKeyMap::keyAt(std::uint64_t keyRef) const {
    const std::uint64_t where = keyRef - 1;
    const char* at = keyBlocks_[where >> kKeyBlockBits].get() + (where & (kKeyBlock - 1));
    std::uint32_t length = 0;
    std::memcpy(&length, at, kLengthBytes);
    return {at + kLengthBytes, length};
}

TWKeyMap::Slot* TWKeyMap::findSlot(std::string_view key, std::uint64_t hash) {
    // The tag lets most non-matching slots be passed without reading their key from the arena. The
    // loop ends because file() keeps at least three slots in ten empty.
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & (capacity_ - 1);; i = (i + 1) & (capacity_ - 1)) {
        Slot& slot = slots_[i];
        if (slot.keyRef == 0 || (slot.hashTag == tag && keyAt(slot.keyRef) == key))
            return &slot;
    }
}

void TWKeyMap::grow() {
    std::unique_ptr<Slot[]> old = std::move(slots_);
    const std::size_t oldCapacity = capacity_;
    capacity_ *= 2;
    slots_ = std::make_unique<Slot[]>(capacity_);
    for (std::size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].keyRef == 0)
            continue;
        // The hash is recomputed from the stored key because a slot keeps only its upper half. No
        // key comparison is needed here, since the old table's keys are all distinct.
        const std::uint64_t hash = hashOf(keyAt(old[i].keyRef));
        std::size_t at = hash & (capacity_ - 1);
        while (slots_[at].keyRef != 0)
            at = (at + 1) & (capacity_ - 1);
        slots_[at] = old[i];
    }
}

TWKeyMap::Filing TWKeyMap::file(std::string_view key, std::uint64_t hash, TWFileIndex file,
                                const TWFileTable& table) {
    // At most seven slots in ten are used, so probes stay short.
    if ((used_ + 1) * 10 > capacity_ * 7)
        grow();
    // Growing before the look-up keeps this slot pointer valid for the rest of the call.
    Slot* slot = findSlot(key, hash);
    if (slot->keyRef == 0) {
        slot->keyRef = storeKey(key);
        slot->hashTag = static_cast<std::uint32_t>(hash >> 32);
        slot->value = file;
        ++used_;
        return {Filing::Outcome::first};
    }
    // Second file with this key: the slot's lone index is the partner, and both are logged,
    // partner first, so the group's members keep filing order.
    if (!(slot->value & kGroupBit)) {
        const TWFileIndex partner = slot->value;
        // Group indices must stay below kGroupBit, or the marking bit would collide with the
        // index.
        if (groups_.size() >= kGroupBit)
            throw std::length_error("too many groups");
        const auto group = static_cast<std::uint32_t>(groups_.size());
        groups_.push_back({2, table.itemSize(partner) + table.itemSize(file), slot->keyRef});
        joinings_.push_back({partner, group});
        joinings_.push_back({file, group});
        slot->value = group | kGroupBit;
        groupedFiles_ += 2;
        return {Filing::Outcome::madeGroup, partner, group};
    }
    const std::uint32_t group = slot->value & ~kGroupBit;
    TWGroupRecord& members = groups_[group];
    ++members.count;
    members.size += table.itemSize(file);
    joinings_.push_back({file, group});
    ++groupedFiles_;
    return {Filing::Outcome::joinedGroup, kNoIndex, group};
}

std::vector<std::vector<TWFileIndex>> TWKeyMap::members() const {
    // Reserving each group's count first fills every inner vector without reallocation. The log is
    // then read once in order.
    std::vector<std::vector<TWFileIndex>> members(groups_.size());
    for (std::size_t g = 0; g < groups_.size(); ++g)
        members[g].reserve(groups_[g].count);
    for (const Joining& joining : joinings_)
        members[joining.group].push_back(joining.file);
    return members;
}
