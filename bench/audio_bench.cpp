// The audio callback's cost per 10 ms block (480 frames) under the heaviest mix the game makes: the
// busiest track, mid cross-fade into another, and 16 effects sounding at once; and its allocations,
// which must stay 0 (the callback runs on the device's thread and must never wait on the heap).
#include <benchmark/benchmark.h>

#include <array>

#include "Engine/Audio/Mixer.h"
#include "bench/AllocationCounter.h"

namespace {

// The blocks a benchmark measures go through here only, so callgrind can count them alone: run
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*MeasuredBlock*'
//   build/release/bench/busker_bench --benchmark_filter=HeaviestMix/crossfade:0 --benchmark_min_time=0.01
// and multiply the instructions per call of MeasuredBlock by 100 for a second of audio.
// (The barrier after the block keeps it a call of its own rather than a jump into Render.)
[[gnu::noinline]] void MeasuredBlock(Mixer& mixer, float* block) {
    mixer.Render(block, 480);
    benchmark::ClobberMemory();
}

void BM_AudioBlockHeaviestMix(benchmark::State& state) {
    auto bank = SharedSoundBank(BUSKER_ASSETS_DIR);
    Mixer mixer(bank);
    const bool crossFade = state.range(0) != 0;
    mixer.PlayMusic(bank->FindMusic("NeonBoulevard"), 0);
    std::array<float, 2 * 480> block{};
    // Into the chorus, where the track has the most notes.
    for (int i = 0; i < 2000; ++i) mixer.Render(block.data(), 480);
    if (crossFade) mixer.PlayMusic(bank->FindMusic("Harbour"), 1e6f);  // a fade that never ends

    // Sixteen effects: the coins and taps as many as their caps allow, then one of each other effect.
    // As in the game, the coins play at their own pitch (their variants differ instead) and the taps
    // a little off theirs.
    auto retrigger = [&] {
        for (int n = 0; n < 4; ++n) mixer.PlayEffect(bank->FindEffect("Coin"), 1, -0.5f, 1);
        for (int n = 0; n < 3; ++n) mixer.PlayEffect(bank->FindEffect("Tap"), 1, 0.4f, 0.97f);
        for (int n = 0; n < 2; ++n) mixer.PlayEffect(bank->FindEffect("Purchase"), 1, 0, 1);
        for (const char* e : {"LevelUp", "Reward", "WindowOpen", "BonusOffer", "FlyBonus", "Refused", "WindowClose"})
            mixer.PlayEffect(bank->FindEffect(e), 1, 0.2f, 1);
    };
    long long blocks = 0;
    const long long allocations = AllocationCount();
    for (auto _ : state) {
        // Every 0.2 s, so the long ones keep sounding and the short ones start again.
        if (blocks % 20 == 0) retrigger();
        MeasuredBlock(mixer, block.data());
        benchmark::DoNotOptimize(block.data());
        ++blocks;
    }
    state.counters["allocations"] = static_cast<double>(AllocationCount() - allocations);
}
BENCHMARK(BM_AudioBlockHeaviestMix)->Arg(0)->Arg(1)->ArgName("crossfade");

}  // namespace
