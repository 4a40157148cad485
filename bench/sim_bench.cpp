// The balance simulator's speed: hours of play simulated per second of wall clock, for each player
// model, on one core. Each iteration plays twenty minutes from a fresh save (the first world and the
// start of the second: the early game is the cheap part, so this errs on the slow side of a long run).
// The rate is per second of the main thread's CPU time: on an idle machine that is the wall clock, on
// a shared one it is the figure that repeats.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "Engine/Log.h"
#include "Targets/sim/SimRun.h"
#include "tests/TempDir.h"

namespace {
void BM_SimulatedHoursPerSecond(benchmark::State& state, const char* model) {
    Log::SetPrintLevel(LogLevel::Warning);
    double hours = 0;
    for (auto _ : state) {
        TempDir data("busker-sim-bench");
        SimSettings s;
        s.assetsDir = BUSKER_ASSETS_DIR;
        s.model = *PlayerModel::Find(model);
        s.hours = 20.0 / 60;
        s.dataDir = data.path().string();
        hours += SimRun(s).Run().playedSeconds / 3600;
    }
    state.counters["sim_hours_per_s"] = benchmark::Counter(hours, benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_SimulatedHoursPerSecond, idle, "idle")->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SimulatedHoursPerSecond, casual, "casual")->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_SimulatedHoursPerSecond, active, "active")->Unit(benchmark::kSecond);
}  // namespace
