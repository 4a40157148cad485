// The interface layer on the real main scene: the layout pass of every frame, the walk that hands the
// renderer its elements, a hit test, and whole frames with taps going through the input step.
// "allocs" is heap allocations per iteration: the layout, the walk and the hit test must show 0.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "Engine/UI.h"
#include "bench/AllocationCounter.h"
#include "Targets/native/NativeGame.h"

namespace {

void CountAllocations(benchmark::State& state, long long before) {
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

std::unique_ptr<NativeGame> Game() {
    AppOptions o;
    o.assetsDir = BUSKER_ASSETS_DIR;
    o.dataDir = ":memory:";
    o.seed = 1;
    auto game = std::make_unique<NativeGame>(o);
    game->Start();
    for (int i = 0; i < 120; ++i) game->app().Step(1.f / 60);
    return game;
}

void BM_UiLayout(benchmark::State& state) {
    auto game = Game();
    const long long before = AllocationCount();
    for (auto _ : state) LayoutUi(game->app().scene());
    CountAllocations(state, before);
}
BENCHMARK(BM_UiLayout);

void BM_UiDrawWalk(benchmark::State& state) {
    auto game = Game();
    long long items = 0;
    const std::function<void(const UiDrawItem&)> count = [&items](const UiDrawItem&) { ++items; };
    const long long before = AllocationCount();
    for (auto _ : state) ForEachUiElement(game->app().scene(), count);
    CountAllocations(state, before);
    state.counters["items"] = benchmark::Counter(static_cast<double>(items), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UiDrawWalk);

void BM_UiRaycast(benchmark::State& state) {
    auto game = Game();
    const long long before = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(RaycastUi(game->app().scene(), Vec2{540, 1000}));
    CountAllocations(state, before);
}
BENCHMARK(BM_UiRaycast);

// A whole frame of the game with a finger going down and up on the play area every other frame.
void BM_GameFrameWithTaps(benchmark::State& state) {
    auto game = Game();
    Input& input = game->app().input();
    bool down = false;
    const long long before = AllocationCount();
    for (auto _ : state) {
        input.touches = {Touch{0, Vec2{540, 1000}, down ? TouchPhase::Ended : TouchPhase::Began}};
        down = !down;
        game->app().Step(1.f / 60);
    }
    CountAllocations(state, before);
    input.touches.clear();
}
BENCHMARK(BM_GameFrameWithTaps);

}  // namespace
