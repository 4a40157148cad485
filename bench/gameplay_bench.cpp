// The game's frame step at the heaviest load the shipped configuration allows, with the heap
// allocations it makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "Engine/App.h"
#include "Scripts/Gameplay/Character.h"
#include "Scripts/Gameplay/World.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Targets/headless/HeadlessGame.h"
#include "bench/AllocationCounter.h"

namespace {

constexpr float kFrame = 1.f / 60;

struct Load {
    bool allBonuses = false;  // the speed and money bonuses and a tap every second on top
    bool autosave = true;     // false pushes the storage's 3 s save out of the measured frames
};

// The last world, everything at its cap: most fans a batch, the fastest road, ten objects.
std::unique_ptr<HeadlessGame> StartHeaviest(const Load& load) {
    AppOptions o;
    o.assetsDir = BUSKER_ASSETS_DIR;
    o.dataDir = ":memory:";
    o.seed = 11;
    o.headless = true;
    auto game = std::make_unique<HeadlessGame>(o);
    game->Start();
    game->app().Step(kFrame);

    MainManager& mm = *MainManager::Instance();
    SaveData& save = Storage::Instance()->SaveData;
    save.CurrentWorld = 2;
    const UpgradeStaticData& caps = mm.StaticData.WorldsStatic[2].UpgradesStatic;
    save.Worlds[2].Upgrades = {caps.MaxLevelObjects, caps.MaxLevelSpeed, caps.MaxLevelFans};
    save.PlayerLevel = 30;
    mm.BonusFansLeftTime = 1e9f;
    if (load.allBonuses) {
        mm.BonusSpeedLeftTime = 1e9f;
        mm.BonusMoneyLeftTime = 1e9f;
    }
    if (!load.autosave) Storage::Instance()->_cooldownSave = 1e9f;
    mm.ReCreateWorld();
    return game;
}

void Frame(HeadlessGame& game, const Load& load, long long frame) {
    if (load.allBonuses && frame % 60 == 0) MainManager::Instance()->CurrentTapSpeed = 1;
    game.app().Step(kFrame);
}

void BM_HeaviestFrame(benchmark::State& state, Load load) {
    auto game = StartHeaviest(load);
    // Two minutes of play first, so the pools and lists have grown to what this load needs.
    long long frame = 0;
    for (; frame < 120 * 60; ++frame) Frame(*game, load, frame);

    World& world = *MainManager::Instance()->CurrentWorld;
    const long long before = AllocationCount();
    long long framesWithAllocations = 0, last = before;
    for (auto _ : state) {
        Frame(*game, load, frame++);
        const long long now = AllocationCount();
        framesWithAllocations += now != last;
        last = now;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(AllocationCount() - before) / frames;
    state.counters["frames_with_allocs"] = static_cast<double>(framesWithAllocations);
    state.counters["fans"] = world.FansPool->ActiveCount();
    state.counters["coins"] = world.CoinsPool->ActiveCount();
    state.counters["objects"] = static_cast<double>(world.Character->Objects.size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_HeaviestFrame, caps_and_fans_bonus, Load{false, false})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HeaviestFrame, every_bonus_and_taps, Load{true, false})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HeaviestFrame, with_autosave, Load{false, true})->Unit(benchmark::kMicrosecond);
