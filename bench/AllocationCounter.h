#pragma once
// Every heap allocation of the benchmark binary is counted (AllocationCounter.cpp replaces the global
// operator new), so a benchmark can report how many its loop made.
#include <atomic>

long long AllocationCount();
// The calling thread's own allocations: the game's frame runs on one thread, the store writes on another.
long long ThisThreadAllocationCount();
