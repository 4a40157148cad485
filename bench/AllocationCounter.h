#pragma once
// Every heap allocation of the benchmark executable is counted (bench/AllocationCounter.cpp replaces
// the global operator new); the per-frame paths must show none.
long long AllocationCount();
