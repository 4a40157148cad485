#include <benchmark/benchmark.h>

#include <cfloat>

#include "Engine/NumberFormat.h"
#include "Scripts/Data/SaveData.h"
#include "Scripts/MyUtils.h"

namespace {

const Culture kEnUS{"en-US", ".", ",", "M/d/yyyy h:mm:ss tt", "AM", "PM"};

// A money counter as the main window shows it after each coin.
void BM_MoneyToString(benchmark::State& state) {
    double money = 123456.789;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MyUtils::MoneyToString(money, kEnUS));
        money += 50;
    }
}
BENCHMARK(BM_MoneyToString);

// The worst cases of the exact expansion: the largest double and the smallest subnormal.
void BM_DecimalsExtreme(benchmark::State& state) {
    const double value = state.range(0) == 0 ? DBL_MAX : 4.9406564584124654e-324;
    for (auto _ : state) benchmark::DoNotOptimize(NumberFormat::Decimals(value, 2, kEnUS));
}
BENCHMARK(BM_DecimalsExtreme)->Arg(0)->Arg(1);

void BM_SaveRoundTrip(benchmark::State& state) {
    SaveData s = SaveData::CreateEmpty();
    s.Worlds[1].Money = 1234567.891;
    s.LastTimePlay = "12/31/2024 11:59:59 PM";
    for (auto _ : state) benchmark::DoNotOptimize(SaveData::FromJson(s.ToJson()));
}
BENCHMARK(BM_SaveRoundTrip);

}  // namespace
