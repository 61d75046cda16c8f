#pragma once

#include <cstdint>
#include <vector>

// A set of the rows 0 .. size() - 1 of a table, one bit a row: a million rows take 125 KB,
// and filling, clearing or inverting them goes a machine word at a time. Rows outside the
// size are never members; changing them does nothing.
class TWRowSet {
public:
    TWRowSet() = default;
    explicit TWRowSet(int size) { reset(size); }

    // Makes the set empty, with room for `size` rows.
    void reset(int size);
    int size() const { return size_; }

    bool contains(int row) const;
    void insert(int row) { setRange(row, row, true); }
    void erase(int row) { setRange(row, row, false); }
    // Puts the rows first..last (inclusive, clipped to the set's rows) in or out.
    void setRange(int first, int last, bool member);
    void invert();
    void clear();

    // Number of members, in all or among first..last.
    int count() const { return countInRange(0, size_ - 1); }
    int countInRange(int first, int last) const;
    bool empty() const;
    // The lowest and the highest member, or -1.
    int first() const { return nextMember(0, size_ - 1); }
    int last() const;
    // The members in ascending order.
    std::vector<int> rows() const;

    // Calls `run(first, last)` for each maximal run of members that lies in first..last,
    // clipped to it, in ascending order.
    template <typename Run> void forEachRun(int first, int last, Run run) const {
        if (first < 0)
            first = 0;
        if (last >= size_)
            last = size_ - 1;
        int row = first;
        while (row <= last) {
            row = nextMember(row, last);
            if (row < 0)
                return;
            int end = nextNonMember(row, last);
            run(row, end < 0 ? last : end - 1);
            if (end < 0)
                return;
            row = end;
        }
    }

    bool operator==(const TWRowSet&) const = default;

private:
    // The first member (non-member) at or after `row` and not after `last`; -1 when none.
    int nextMember(int row, int last) const;
    int nextNonMember(int row, int last) const;

    std::vector<std::uint64_t> words_;
    int size_ = 0;
};
