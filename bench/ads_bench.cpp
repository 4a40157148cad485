// The ad parts the frame loop touches every frame (readiness poll, the service's Tick) and the report's
// text building. "allocs" counts heap allocations per iteration: the per-frame ones must show 0.
#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "Host/HouseAdService.h"
#include "Engine/GeneralFormat.h"
#include "Scripts/Managers/AdRevenueReport.h"

namespace {
const std::string kUnit = "busker-rewarded";

void CountAllocations(benchmark::State& state, long long before) {
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
}

// Initialised, banner on screen, a video ready: the steady state between two shows.
std::unique_ptr<HouseAdService> SteadyService() {
    HouseAdSettings s;
    s.fillRate = 1;
    s.loadFailureRate = 0;
    auto ads = std::make_unique<HouseAdService>(s, false, 1);
    ads->Banner.OnAdLoadedEvent += [a = ads.get()](const std::string& u, const AdInfo&) { a->ShowBanner(u); };
    ads->InitializeSdk();
    ads->CreateBanner("busker-banner", BannerPosition::BottomCenter);
    ads->LoadRewardedAd(kUnit);
    for (int i = 0; i < 600; ++i) ads->Tick(1.0f / 60);
    return ads;
}

void BM_IsRewardedReady(benchmark::State& state) {
    auto ads = SteadyService();
    long long before = AllocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(ads->IsRewardedAdReady(kUnit));
    CountAllocations(state, before);
}
BENCHMARK(BM_IsRewardedReady);

void BM_HouseAdTick_Steady(benchmark::State& state) {
    auto ads = SteadyService();
    long long before = AllocationCount();
    for (auto _ : state) ads->Tick(1.0f / 60);
    CountAllocations(state, before);
}
BENCHMARK(BM_HouseAdTick_Steady);

void BM_HouseAdTick_VideoPlaying(benchmark::State& state) {
    HouseAdSettings s;
    s.fillRate = 1;
    s.loadFailureRate = 0;
    s.displayFailureRate = 0;
    s.videoSeconds = 600;
    HouseAdService ads(s, false, 1);
    ads.InitializeSdk();
    ads.LoadRewardedAd(kUnit);
    for (int i = 0; i < 600; ++i) ads.Tick(1.0f / 60);
    ads.ShowRewardedAd(kUnit);
    ads.Tick(1.0f / 60);
    long long before = AllocationCount();
    // Tiny steps, so the video never ends however long the run.
    for (auto _ : state) ads.Tick(1e-9f);
    CountAllocations(state, before);
}
BENCHMARK(BM_HouseAdTick_VideoPlaying);

void BM_FormatGeneral(benchmark::State& state) {
    const Culture& en = Culture::EnUS();
    double v = 0.00001234;
    for (auto _ : state) benchmark::DoNotOptimize(FormatGeneral(v, 15, en));
}
BENCHMARK(BM_FormatGeneral);

void BM_BuildRevenueRequest(benchmark::State& state) {
    RevenueReport r{"https://revenue.busker.game",         "game.busker", 0.0123, "US", "Busker House Ads", "exact",
                    "00000000-0000-0000-0000-000000000000"};
    for (auto _ : state) benchmark::DoNotOptimize(BuildRevenueRequest(r));
}
BENCHMARK(BM_BuildRevenueRequest);
}  // namespace
