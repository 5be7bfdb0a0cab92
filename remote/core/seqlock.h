#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A value one thread writes and others read, where the writer must never
// wait for a reader: a reader that is descheduled half-way (the network
// services run at the idle priority) would otherwise hold up the thread that
// reads the meter. A reader that overlaps a write reads again.
template <typename Value>
class Seqlock {
    static_assert(std::is_trivially_copyable_v<Value>);
    static constexpr std::size_t Words = (sizeof(Value) + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);

public:
    // One writer only.
    void Store(const Value& value)
    {
        std::array<std::uint64_t, Words> words{};
        std::memcpy(words.data(), &value, sizeof value);
        const std::uint64_t version = version_.load(std::memory_order_relaxed);
        version_.store(version + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < Words; ++i)
            words_[i].store(words[i], std::memory_order_relaxed);
        version_.store(version + 2, std::memory_order_release);
    }

    Value Load() const
    {
        std::array<std::uint64_t, Words> words{};
        for (;;) {
            const std::uint64_t before = version_.load(std::memory_order_acquire);
            if (before % 2 != 0)
                continue;
            for (std::size_t i = 0; i < Words; ++i)
                words[i] = words_[i].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (version_.load(std::memory_order_relaxed) == before)
                break;
        }
        Value value;
        std::memcpy(static_cast<void*>(&value), words.data(), sizeof value);
        return value;
    }

private:
    std::atomic<std::uint64_t> version_{0};
    std::array<std::atomic<std::uint64_t>, Words> words_{};
};
