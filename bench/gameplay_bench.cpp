// The game's frame step at the heaviest load the shipped configuration allows, with the heap
// allocations it makes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "Engine/App.h"
#include "Scripts/Gameplay/Character.h"
#include "Scripts/Gameplay/World.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Targets/native/NativeGame.h"
#include "bench/AllocationCounter.h"
#include "tests/TempDir.h"

namespace {

constexpr float kFrame = 1.f / 60;

struct Load {
    bool allBonuses = false;  // the speed and money bonuses and a tap every second on top
    bool autosave = true;     // false pushes the storage's 3 s save out of the measured frames
    int fansLevel = -1;       // the fans upgrade's level; -1 is its cap
    bool fansBonus = true;    // the fans bonus doubles the fans of every batch
};

// On a device the mix is made on the audio thread (its cost is bench/ audio's block benchmark), so a
// frame here is the main thread's work alone.
GameSetup MainThreadOnly() {
    GameSetup setup;
    setup.sound = GameSetup::Sound::None;
    return setup;
}

// The last world, everything at its cap: most fans a batch, the fastest road, ten objects.
std::unique_ptr<NativeGame> StartHeaviest(const Load& load, const std::string& dataDir = ":memory:") {
    AppOptions o;
    o.assetsDir = BUSKER_ASSETS_DIR;
    o.dataDir = dataDir;
    o.seed = 11;
    o.headless = true;
    auto game = std::make_unique<NativeGame>(o, MainThreadOnly());
    game->Start();
    game->app().Step(kFrame);

    MainManager& mm = *MainManager::Instance();
    SaveData& save = Storage::Instance()->SaveData;
    save.CurrentWorld = 2;
    const UpgradeStaticData& caps = mm.StaticData.WorldsStatic[2].UpgradesStatic;
    save.Worlds[2].Upgrades = {caps.MaxLevelObjects, caps.MaxLevelSpeed,
                               load.fansLevel < 0 ? caps.MaxLevelFans : load.fansLevel};
    save.PlayerLevel = 30;
    if (load.fansBonus) mm.BonusFansLeftTime = 1e9f;
    if (load.allBonuses) {
        mm.BonusSpeedLeftTime = 1e9f;
        mm.BonusMoneyLeftTime = 1e9f;
    }
    if (!load.autosave) Storage::Instance()->_cooldownSave = 1e9f;
    mm.ReCreateWorld();
    return game;
}

void Frame(NativeGame& game, const Load& load, long long frame) {
    if (load.allBonuses && frame % 60 == 0) MainManager::Instance()->CurrentTapSpeed = 1;
    game.app().Step(kFrame);
}

// The frames a benchmark measures go through here only, so callgrind can count them alone: run
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrame*'
//   build/release/bench/busker_bench --benchmark_filter=caps_and_fans --benchmark_min_time=0.01
// and divide the instructions by the calls of MeasuredFrame.
[[gnu::noinline]] void MeasuredFrame(NativeGame& game, const Load& load, long long frame) { Frame(game, load, frame); }

void BM_HeaviestFrame(benchmark::State& state, Load load) {
    auto game = StartHeaviest(load);
    // Two minutes of play first, so the pools and lists have grown to what this load needs.
    long long frame = 0;
    for (; frame < 120 * 60; ++frame) Frame(*game, load, frame);

    World& world = *MainManager::Instance()->CurrentWorld;
    const long long before = AllocationCount();
    long long framesWithAllocations = 0, last = before;
    // Fans on the road, sampled once a second of play: too seldom to weigh on the timing.
    long long fanSamples = 0, fanSum = 0;
    for (auto _ : state) {
        MeasuredFrame(*game, load, frame++);
        const long long now = AllocationCount();
        framesWithAllocations += now != last;
        last = now;
        if (frame % 60 == 0) fanSum += world.FansPool->ActiveCount(), ++fanSamples;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - before) / frames;
    state.counters["frames_with_allocs"] = static_cast<double>(framesWithAllocations);
    state.counters["fans"] = world.FansPool->ActiveCount();
    if (fanSamples > 0) state.counters["fans_mean"] = static_cast<double>(fanSum) / static_cast<double>(fanSamples);
    state.counters["coins"] = world.CoinsPool->ActiveCount();
    state.counters["objects"] = static_cast<double>(world.Character->Objects.size());
}

// A fresh game: the first world, nothing bought, a few fans.
void BM_FreshFrame(benchmark::State& state) {
    AppOptions o;
    o.assetsDir = BUSKER_ASSETS_DIR;
    o.dataDir = ":memory:";
    o.seed = 11;
    o.headless = true;
    NativeGame game(o, MainThreadOnly());
    game.Start();
    const Load load;
    long long frame = 0;
    for (; frame < 60 * 60; ++frame) Frame(game, load, frame);
    for (auto _ : state) MeasuredFrame(game, load, frame++);
}

// The calling thread's processor time in seconds: on a shared machine wall time mostly measures the
// neighbours.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// An hour of the heaviest play, autosaves included, at exact 60 Hz steps: the whole hour's processor
// time, the allocations after the first minute, and the mean frame of its first and last ten minutes,
// which stay level when nothing grows with game time.
void BM_HeaviestHour(benchmark::State& state) {
    const Load load{false, true};
    for (auto _ : state) {
        auto game = StartHeaviest(load);
        constexpr long long kMinute = 60 * 60, kHour = 60 * kMinute;
        long long allocsAfterFirstMinute = 0;
        double tenMinutesIn = 0, tenMinutesLeft = 0;
        const double start = ThreadSeconds();
        for (long long frame = 0; frame < kHour; ++frame) {
            if (frame == kMinute) allocsAfterFirstMinute = AllocationCount();
            if (frame == 10 * kMinute) tenMinutesIn = ThreadSeconds();
            if (frame == 50 * kMinute) tenMinutesLeft = ThreadSeconds();
            Frame(*game, load, frame);
        }
        const double end = ThreadSeconds();
        state.counters["allocs_after_first_minute"] = static_cast<double>(AllocationCount() - allocsAfterFirstMinute);
        state.counters["first_10min_us_per_frame"] = (tenMinutesIn - start) / (10 * kMinute) * 1e6;
        state.counters["last_10min_us_per_frame"] = (end - tenMinutesLeft) / (10 * kMinute) * 1e6;
        state.counters["hour_cpu_s"] = end - start;
    }
}

// Ten minutes of the heaviest play, every bonus and a tap a second, with the 3 s autosave into the
// shipped SQLite store: the heap allocations of the main thread after a first minute in which the pools
// and buffers grow. The store's writer thread allocates too; that is off the frame and not counted.
void BM_TenMinutesMainThreadAllocations(benchmark::State& state) {
    const Load load{true, true};
    constexpr long long kMinute = 60 * 60;
    for (auto _ : state) {
        TempDir dir("busker-bench");
        auto game = StartHeaviest(load, dir.path().string());
        long long frame = 0;
        for (; frame < kMinute; ++frame) Frame(*game, load, frame);
        const long long before = ThisThreadAllocationCount(), beforeAll = AllocationCount();
        long long framesWithAllocations = 0, last = before;
        for (; frame < 11 * kMinute; ++frame) {
            Frame(*game, load, frame);
            const long long now = ThisThreadAllocationCount();
            framesWithAllocations += now != last;
            last = now;
        }
        state.counters["main_thread_allocs"] = static_cast<double>(ThisThreadAllocationCount() - before);
        state.counters["frames_with_allocs"] = static_cast<double>(framesWithAllocations);
        state.counters["all_threads_allocs"] = static_cast<double>(AllocationCount() - beforeAll);
        state.counters["stored"] = game->store().WaitUntilStored(std::chrono::seconds(10));
    }
}

}  // namespace

BENCHMARK(BM_TenMinutesMainThreadAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FreshFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeaviestHour)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_HeaviestFrame, caps_and_fans_bonus, Load{false, false})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HeaviestFrame, every_bonus_and_taps, Load{true, false})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HeaviestFrame, with_autosave, Load{false, true})->Unit(benchmark::kMicrosecond);
// The same frame with fewer fans on the road: the steps between these and caps_and_fans_bonus give
// what each further fan costs. A fixed minute of play each, so that two builds measure the same frames.
BENCHMARK_CAPTURE(BM_HeaviestFrame, fans_level_0, Load{false, false, 0, false})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3600);
BENCHMARK_CAPTURE(BM_HeaviestFrame, fans_level_4, Load{false, false, 4, false})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3600);
BENCHMARK_CAPTURE(BM_HeaviestFrame, fans_level_cap, Load{false, false, -1, false})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3600);
BENCHMARK_CAPTURE(BM_HeaviestFrame, fans_level_cap_and_bonus, Load{false, false, -1, true})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3600);
