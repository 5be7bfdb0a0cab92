#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

// Memory for a series' columns, taken from the system in 2 MiB blocks.
// Touching fresh memory costs a page fault every 4 KiB, and on a virtual
// machine each fault is dear: reading a million lines spent more time in
// faults than in parsing. Past its first blocks the arena asks for huge
// pages, one fault per 2 MiB; a small series stays on small pages.
class Page_Arena {
public:
    static constexpr std::size_t Block_Size = std::size_t{2} << 20;

    // `bytes` (at most Block_Size) aligned for any column type; never freed
    // on its own, only with the whole arena.
    void* Allocate(std::size_t bytes);

    std::size_t Memory_Bytes() const { return blocks_.size() * Block_Size + blocks_.capacity() * sizeof(void*); }

private:
    struct Free_Block {
        void operator()(char* block) const { std::free(block); }
    };
    std::vector<std::unique_ptr<char, Free_Block>> blocks_;
    std::size_t used_ = Block_Size;  // of the last block
};
