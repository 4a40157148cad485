#pragma once
// One writer (the main thread), one reader (the audio callback), no locks: a fixed ring of plain
// commands. A full ring drops the newest command; a missed effect beats a stalled frame.
#include <array>
#include <atomic>
#include <cstddef>

template <class T, size_t N>
class CommandQueue {
    static_assert((N & (N - 1)) == 0, "the capacity is a power of two");

public:
    bool Push(const T& item) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) == N) return false;
        items_[head & (N - 1)] = item;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    bool Pop(T& item) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        item = items_[tail & (N - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, N> items_{};
    std::atomic<size_t> head_{0};
    std::atomic<size_t> tail_{0};
};
