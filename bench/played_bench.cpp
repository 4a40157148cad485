// Frames reached by playing, not by editing the save: the balance simulator's active player, seeded,
// plays until every upgrade of the last world is bought (2 h 35 min of play), opening and closing the
// world selection on the way as a player does; then the fans bonus runs, as in gameplay_bench's heaviest
// frame. Count a frame's instructions with
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredFrame*'
//   build/release/bench/busker_bench --benchmark_filter=PlayedFrame --benchmark_min_time=0.01
// and a tap's with --toggle-collect='*MeasuredTap*' and the filter PlayedTap (two frames: down and up).
#include <benchmark/benchmark.h>

#include <memory>

#include "Engine/App.h"
#include "Engine/Log.h"
#include "Scripts/Gameplay/World.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Targets/sim/SimRun.h"
#include "bench/AllocationCounter.h"
#include "tests/TempDir.h"

namespace {

constexpr float kFrame = 1.f / 60;

struct Played {
    TempDir data{"busker-played-bench"};
    std::unique_ptr<NativeGame> game;

    Played() {
        Log::SetPrintLevel(LogLevel::Warning);
        SimSettings s;
        s.assetsDir = BUSKER_ASSETS_DIR;
        s.model = *PlayerModel::Find("active");
        s.seed = 1;
        s.hours = 160.0 / 60;
        s.dataDir = data.path().string();
        game = SimRun(s).PlayAndHandOver();
        MainManager::Instance()->BonusFansLeftTime = 1e9f;
        // The autosave has its own benchmark (gameplay_bench's with_autosave).
        Storage::Instance()->_cooldownSave = 1e9f;
        // Two minutes, so the road fills with the bonus's fans.
        for (int i = 0; i < 120 * 60; ++i) game->app().Step(kFrame);
    }
};

[[gnu::noinline]] void MeasuredFrame(NativeGame& game) { game.app().Step(kFrame); }

// A finger down on the street below the performer, and up a frame later.
[[gnu::noinline]] void MeasuredTap(NativeGame& game) {
    Input& input = game.app().input();
    input.touches = {Touch{0, Vec2{540, 1000}, TouchPhase::Began}};
    game.app().Step(kFrame);
    input.touches = {Touch{0, Vec2{540, 1000}, TouchPhase::Ended}};
    game.app().Step(kFrame);
    input.touches.clear();
}

void Report(benchmark::State& state, const Played& p, long long allocationsBefore) {
    const World& world = *MainManager::Instance()->CurrentWorld;
    state.counters["allocs_per_iteration"] = benchmark::Counter(
        static_cast<double>(AllocationCount() - allocationsBefore), benchmark::Counter::kAvgIterations);
    state.counters["fans"] = world.FansPool->ActiveCount();
    state.counters["coins"] = world.CoinsPool->ActiveCount();
    state.counters["world"] = Storage::Instance()->SaveData.CurrentWorld;
    state.counters["components"] = static_cast<double>(p.game->app().scene().componentCount());
}

void BM_PlayedFrame(benchmark::State& state) {
    Played p;
    const World& world = *MainManager::Instance()->CurrentWorld;
    const long long before = AllocationCount();
    // Fans on the road, sampled once a second of play.
    long long frame = 0, fanSamples = 0, fanSum = 0;
    for (auto _ : state) {
        MeasuredFrame(*p.game);
        if (++frame % 60 == 0) fanSum += world.FansPool->ActiveCount(), ++fanSamples;
    }
    Report(state, p, before);
    if (fanSamples > 0) state.counters["fans_mean"] = static_cast<double>(fanSum) / static_cast<double>(fanSamples);
}
BENCHMARK(BM_PlayedFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayedTap(benchmark::State& state) {
    Played p;
    // The tap effects' pool grows on the first taps.
    for (int i = 0; i < 20; ++i) MeasuredTap(*p.game);
    const long long before = AllocationCount();
    for (auto _ : state) MeasuredTap(*p.game);
    Report(state, p, before);
}
BENCHMARK(BM_PlayedTap)->Unit(benchmark::kMicrosecond);

}  // namespace
