#include "trend/core/page_arena.h"

#include <sys/mman.h>

#include <new>

namespace {

// Small series (a few thousand points) never reach huge pages.
constexpr std::size_t Small_Blocks = 2;

}  // namespace

void* Page_Arena::Allocate(std::size_t bytes)
{
    bytes = (bytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    if (bytes > Block_Size)
        throw std::bad_alloc();
    if (Block_Size - used_ < bytes) {
        char* block = static_cast<char*>(std::aligned_alloc(Block_Size, Block_Size));
        if (block == nullptr)
            throw std::bad_alloc();
        blocks_.emplace_back(block);
        if (blocks_.size() > Small_Blocks)
            ::madvise(block, Block_Size, MADV_HUGEPAGE);  // advice only: small pages if refused
        used_ = 0;
    }
    void* memory = blocks_.back().get() + used_;
    used_ += bytes;
    return memory;
}
