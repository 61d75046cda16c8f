/*
 * Stores a row set as 64-bit words, with the bit row%64 of word row/64, and works on whole words:
 * range edits and counts mask only the first and last word of a span, and the searches
 * nextMember() and nextNonMember() skip whole words. Bits past size_ in the last word are kept
 * zero, which count(), last(), empty() and the defaulted == depend on.
 */
#include "results/TWRowSet.h"

#include <algorithm>
#include <bit>

namespace {

constexpr int kBits = 64;

// Bits bit..63 set; bit must be 0..63, as a shift by 64 is undefined.
std::uint64_t bitsFrom(int bit) {
    return ~std::uint64_t(0) << bit;
}
// Bits 0..bit set: bitsUpTo(2) is 0b111.
std::uint64_t bitsUpTo(int bit) {
    return ~std::uint64_t(0) >> (kBits - 1 - bit);
}

} // namespace

void TWRowSet::reset(int size) {
    size_ = std::max(size, 0);
    // Words round up: 130 rows take 3 words, all cleared.
    words_.assign(static_cast<std::size_t>((size_ + kBits - 1) / kBits), 0);
}

bool TWRowSet::contains(int row) const {
    if (row < 0 || row >= size_)
        return false;
    return (words_[static_cast<std::size_t>(row / kBits)] >> (row % kBits)) & 1;
}

void TWRowSet::setRange(int first, int last, bool member) {
    first = std::max(first, 0);
    last = std::min(last, size_ - 1);
    if (first > last)
        return;
    // Example: 60..130 touch words 0..2: word 0 gets bits 60..63, word 1 all its bits, word 2 bits
    // 0..2 (rows 128..130).
    auto firstWord = static_cast<std::size_t>(first / kBits);
    auto lastWord = static_cast<std::size_t>(last / kBits);
    for (std::size_t w = firstWord; w <= lastWord; ++w) {
        std::uint64_t mask = ~std::uint64_t(0);
        if (w == firstWord)
            mask &= bitsFrom(first % kBits);
        if (w == lastWord)
            mask &= bitsUpTo(last % kBits);
        if (member)
            words_[w] |= mask;
        else
            words_[w] &= ~mask;
    }
}

void TWRowSet::invert() {
    for (std::uint64_t& word : words_)
        word = ~word;
    // The padding bits flipped to ones are cleared again: with 130 rows only bits 0..1 of the last
    // word stay.
    if (size_ % kBits != 0)
        words_.back() &= bitsUpTo(size_ % kBits - 1);
}

void TWRowSet::clear() {
    std::fill(words_.begin(), words_.end(), 0);
}

int TWRowSet::countInRange(int first, int last) const {
    first = std::max(first, 0);
    last = std::min(last, size_ - 1);
    if (first > last)
        return 0;
    auto firstWord = static_cast<std::size_t>(first / kBits);
    auto lastWord = static_cast<std::size_t>(last / kBits);
    int count = 0;
    for (std::size_t w = firstWord; w <= lastWord; ++w) {
        std::uint64_t word = words_[w];
        if (w == firstWord)
            word &= bitsFrom(first % kBits);
        if (w == lastWord)
            word &= bitsUpTo(last % kBits);
        count += std::popcount(word);
    }
    return count;
}

bool TWRowSet::empty() const {
    return std::all_of(words_.begin(), words_.end(), [](std::uint64_t w) { return w == 0; });
}

int TWRowSet::last() const {
    for (std::size_t w = words_.size(); w-- > 0;)
        if (words_[w] != 0)
            return static_cast<int>(w) * kBits + (kBits - 1 - std::countl_zero(words_[w]));
    return -1;
}

std::vector<int> TWRowSet::rows() const {
    std::vector<int> members;
    members.reserve(static_cast<std::size_t>(count()));
    for (std::size_t w = 0; w < words_.size(); ++w) {
        std::uint64_t word = words_[w];
        while (word != 0) {
            members.push_back(static_cast<int>(w) * kBits + std::countr_zero(word));
            // Clears the lowest set bit so that the next countr_zero finds the following member.
            word &= word - 1;
        }
    }
    return members;
}

int TWRowSet::nextMember(int row, int last) const {
    if (row > last)
        return -1;
    auto w = static_cast<std::size_t>(row / kBits);
    std::uint64_t word = words_[w] & bitsFrom(row % kBits);
    while (word == 0) {
        // Stops at the end of the words, or once the next word starts after last.
        if (++w >= words_.size() || static_cast<int>(w) * kBits > last)
            return -1;
        word = words_[w];
    }
    int found = static_cast<int>(w) * kBits + std::countr_zero(word);
    return found <= last ? found : -1;
}

int TWRowSet::nextNonMember(int row, int last) const {
    if (row > last)
        return -1;
    auto w = static_cast<std::size_t>(row / kBits);
    // Non-members are searched as the set bits of the inverted word; padding bits past size_
    // become ones there, but a hit beyond last is rejected below, and forEachRun keeps last within
    // the rows.
    std::uint64_t word = ~words_[w] & bitsFrom(row % kBits);
    while (word == 0) {
        if (++w >= words_.size() || static_cast<int>(w) * kBits > last)
            return -1;
        word = ~words_[w];
    }
    int found = static_cast<int>(w) * kBits + std::countr_zero(word);
    return found <= last ? found : -1;
}
