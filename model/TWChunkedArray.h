#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

// An append-only array in chunks of 2^ChunkBits elements: appending never moves an element,
// so the array never needs twice its size while it grows, and an element once appended may be
// read by another thread while the owner appends more (the owner publishes it, for instance
// through a queue's lock, before the reader looks). The chunk table is sized once for up to
// 2^(ChunkBits + TableBits) elements; its pages are only touched as chunks are added.
template <typename T, unsigned ChunkBits, unsigned TableBits = 16> class TWChunkedArray {
public:
    static constexpr std::size_t kChunkSize = std::size_t{1} << ChunkBits;
    static constexpr std::size_t kCapacity = std::size_t{1} << (ChunkBits + TableBits);

    TWChunkedArray()
        : chunks_(static_cast<T**>(std::calloc(std::size_t{1} << TableBits, sizeof(T*)))) {
        if (!chunks_)
            throw std::bad_alloc();
    }
    ~TWChunkedArray() {
        for (std::size_t c = 0; c * kChunkSize < size_; ++c) {
            std::size_t inChunk = std::min(kChunkSize, size_ - c * kChunkSize);
            for (std::size_t i = 0; i < inChunk; ++i)
                chunks_[c][i].~T();
            ::operator delete(chunks_[c], std::align_val_t(alignof(T)));
        }
        std::free(chunks_);
    }
    TWChunkedArray(const TWChunkedArray&) = delete;
    TWChunkedArray& operator=(const TWChunkedArray&) = delete;

    std::size_t size() const { return size_; }
    bool isFull() const { return size_ == kCapacity; }

    T& operator[](std::size_t index) {
        return chunks_[index >> ChunkBits][index & (kChunkSize - 1)];
    }
    const T& operator[](std::size_t index) const {
        return chunks_[index >> ChunkBits][index & (kChunkSize - 1)];
    }

    // The caller checks isFull() first.
    template <typename... Args> T& emplaceBack(Args&&... args) {
        const std::size_t chunk = size_ >> ChunkBits;
        if ((size_ & (kChunkSize - 1)) == 0)
            chunks_[chunk] = static_cast<T*>(
                ::operator new(kChunkSize * sizeof(T), std::align_val_t(alignof(T))));
        T* slot = new (chunks_[chunk] + (size_ & (kChunkSize - 1))) T{std::forward<Args>(args)...};
        ++size_;
        return *slot;
    }

private:
    T** chunks_;
    std::size_t size_ = 0;
};
