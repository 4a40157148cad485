// Main-thread cost of handing a save to the settings store's writer: SetString + Save of a 1 KB text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "Host/Native/SqliteSettingsStore.h"
#include "tests/TempDir.h"

namespace {
// A store in a fresh directory and the 1 KB save handed to it.
struct BenchStore {
    TempDir dir{"busker-bench"};
    SqliteSettingsStore store{dir.path().string()};
    std::string text = std::string(1024, 'x');
    long long n = 0;

    // Each save differs, as the game's do (the time stamp alone changes it).
    void NextSave() {
        const std::string digits = std::to_string(++n);
        text.replace(0, digits.size(), digits);
    }
    void HandOver() {
        store.SetString("gamedata", text);
        store.Save();
    }
};

// Saves back to back: the writer is busy and most hand-overs coalesce into a pending batch.
void BM_StoreSetAndSave_WriterBusy(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) {
        b.NextSave();
        b.HandOver();
    }
    b.store.WaitUntilStored(std::chrono::seconds(10));
}
BENCHMARK(BM_StoreSetAndSave_WriterBusy);

// One save at a time with the writer idle, as in the game (a save every few seconds): the hand-over
// also wakes the writer. Only the main thread's part is timed.
void BM_StoreSetAndSave_WriterIdle(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) {
        b.NextSave();
        const auto start = std::chrono::steady_clock::now();
        b.HandOver();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Stay busy while the writer works, as the main thread does with its frames: sleeping here
        // would time a cold wake-up of this thread instead of the hand-over.
        while (!b.store.WaitUntilStored(std::chrono::milliseconds(0))) {}
    }
}
BENCHMARK(BM_StoreSetAndSave_WriterIdle)->UseManualTime()->Iterations(2000);

// The writer's side for comparison: hand over and wait until the commit is on disk.
void BM_StoreSaveUntilStored(benchmark::State& state) {
    BenchStore b;
    for (auto _ : state) {
        b.NextSave();
        b.HandOver();
        b.store.WaitUntilStored(std::chrono::seconds(10));
    }
}
BENCHMARK(BM_StoreSaveUntilStored)->Unit(benchmark::kMicrosecond);
}  // namespace
