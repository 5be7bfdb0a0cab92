#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A column of values stored in fixed chunks: growing never copies it and
// never leaves more than one chunk unused, where a vector's doubling could
// hold twice what it needs.
template <typename T>
class Chunked_Column {
public:
    static constexpr std::size_t Chunk_Bits = 12;
    static constexpr std::size_t Chunk_Size = std::size_t{1} << Chunk_Bits;

    std::size_t Size() const { return size_; }

    void Push_Back(const T& value)
    {
        if (size_ == chunks_.size() * Chunk_Size)
            chunks_.push_back(std::make_unique<T[]>(Chunk_Size));
        (*this)[size_] = value;
        ++size_;
    }

    T& operator[](std::size_t i) { return chunks_[i >> Chunk_Bits][i & (Chunk_Size - 1)]; }
    const T& operator[](std::size_t i) const { return chunks_[i >> Chunk_Bits][i & (Chunk_Size - 1)]; }

    void Clear()
    {
        chunks_.clear();
        chunks_.shrink_to_fit();
        size_ = 0;
    }

    std::size_t Memory_Bytes() const
    {
        return chunks_.capacity() * sizeof(chunks_[0]) + chunks_.size() * Chunk_Size * sizeof(T);
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};
