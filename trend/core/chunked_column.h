#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "trend/core/page_arena.h"

// A column of values stored in fixed chunks taken from an arena: growing
// never copies it and never leaves more than one chunk unused, where a
// vector's doubling could hold twice what it needs.
template <typename T>
class Chunked_Column {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    static constexpr std::size_t Chunk_Bits = 12;
    static constexpr std::size_t Chunk_Size = std::size_t{1} << Chunk_Bits;

    explicit Chunked_Column(Page_Arena& arena) : arena_(&arena) {}

    std::size_t Size() const { return size_; }

    void Push_Back(const T& value)
    {
        if (room_ == 0)
            Next_Chunk();
        *next_++ = value;
        --room_;
        ++size_;
    }

    // Forgets the values from `size` on; their chunks are filled again by
    // the next ones.
    void Truncate(std::size_t size)
    {
        if (size >= size_)
            return;
        size_ = size;
        const std::size_t offset = size & (Chunk_Size - 1);
        if (offset == 0) {
            room_ = 0;
        } else {
            next_ = chunks_[size >> Chunk_Bits] + offset;
            room_ = Chunk_Size - offset;
        }
    }

    T& operator[](std::size_t i) { return chunks_[i >> Chunk_Bits][i & (Chunk_Size - 1)]; }
    const T& operator[](std::size_t i) const { return chunks_[i >> Chunk_Bits][i & (Chunk_Size - 1)]; }

    std::size_t Memory_Bytes() const { return chunks_.capacity() * sizeof(T*); }  // the chunks are the arena's

private:
    // Once in 4096 values: kept out of the appends it would slow.
    [[gnu::noinline]] void Next_Chunk()
    {
        const std::size_t chunk = size_ >> Chunk_Bits;
        if (chunk == chunks_.size()) {
            // Left unset: each slot is written before it is read.
            chunks_.push_back(static_cast<T*>(arena_->Allocate(Chunk_Size * sizeof(T))));
        }
        next_ = chunks_[chunk];
        room_ = Chunk_Size;
    }

    Page_Arena* arena_;
    std::vector<T*> chunks_;
    std::size_t size_ = 0;
    T* next_ = nullptr;  // the first free slot of the last chunk
    std::size_t room_ = 0;
};
