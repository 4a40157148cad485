// Main-thread cost of a save (stamp, serialise, hand over to the writer) and of a frame of a scene of
// 100 components.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "Host/Native/SqliteSettingsStore.h"
#include "Host/Native/SystemClock.h"
#include "Engine/App.h"
#include "Scripts/Managers/Storage.h"

namespace {

void BM_SaveInternal(benchmark::State& state) {
    // The process id keeps benchmark processes running at the same time out of each other's
    // directory.
    auto dir = std::filesystem::temp_directory_path() / ("busker-bench-" + std::to_string(::getpid()));
    {
        SqliteSettingsStore store(dir.string());
        SystemClock clock;
        AppServices services;
        services.store = &store;
        services.clock = &clock;
        AppOptions options;
        // The library may call this function several times with growing iteration counts, so the
        // statics are reset at both ends of a call.
        ManagerStatics::ResetAll();
        App app(options, services);
        app.LoadScene([](Scene& s) { s.CreateObject("Storage")->AddComponent<Storage>(); });
        Storage* storage = Storage::Instance();
        storage->SaveData.Worlds[1].Money = 123456.789;
        for (auto _ : state) {
            // Each save then carries a value different from the last one.
            storage->SaveData.Experience += 1;
            storage->Save_Internal(storage->SaveData);
        }
        // Waits, for at most ten seconds, outside the timed loop, so the writer's work is not
        // measured.
        store.WaitUntilStored(std::chrono::seconds(10));
        ManagerStatics::ResetAll();
    }
    // The block above has ended, so the app and then the store are already destroyed when their
    // directory goes.
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveInternal);

struct Spinner : Component {
    float angle = 0;
    void Update() override {
        // With a deltaTime of 1/60 this adds 1.5 to the angle.
        angle += app().time().deltaTime * 90;
        gameObject().SetLocalEulerAngles({0, angle, 0});
        gameObject().Translate({0, 0, app().time().deltaTime});
    }
};

void BM_FrameOf100Components(benchmark::State& state) {
    AppOptions options;
    App app(options, AppServices{});
    app.LoadScene([](Scene& s) {
        GameObject* root = s.CreateObject("root");
        for (int i = 0; i < 100; ++i) s.CreateObject("o" + std::to_string(i), root)->AddComponent<Spinner>();
    });
    // Keeps the work of the first step out of the timing.
    app.Step(1.f / 60);
    for (auto _ : state) app.Step(1.f / 60);
}
BENCHMARK(BM_FrameOf100Components);

}  // namespace
