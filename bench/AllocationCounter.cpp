/*
 * Replaces the global operator new and delete with malloc and free, adding each request to a
 * process-wide atomic total and to a counter of the calling thread. The array forms forward to the
 * single-object ones, so a request counts once. Frees leave both counters alone, so callers take
 * the difference of two readings.
 */
#include "bench/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> g_allocations{0};
thread_local long long t_allocations = 0;

void Count() {
    // Relaxed order is enough: the total orders no other data.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    ++t_allocations;
}
}  // namespace

long long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
long long ThisThreadAllocationCount() { return t_allocations; }

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    Count();
    // malloc(0) may return null, which would look like exhausted memory here.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Count();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
