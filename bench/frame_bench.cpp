// A whole rendered frame of the game at the window's size, under the heaviest load the shipped tuning
// allows: in each world the fans and speed upgrades at their caps with the fans bonus running, and ten
// juggled objects. Offscreen ES 3.0 (Mesa llvmpipe here, so the rasteriser's time is CPU time too).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AllocationCounter.h"
#include "Render/Gl.h"
#include "Render/Native/SdlGlWindow.h"
#include "Render/Renderer.h"
#include "Scripts/Gameplay/Coin.h"
#include "Scripts/Gameplay/Fan.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Targets/native/NativeGame.h"
#include "Targets/view/View.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr float kFrame = 1.f / 60.f;

struct Busy {
    std::unique_ptr<render::SdlGlWindow> window;
    render::Renderer renderer;
    std::unique_ptr<NativeGame> game;
    std::string error;

    explicit Busy(int world) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = render::SdlGlWindow::Create("frame_bench", kWidth, kHeight, false, error);
        if (!window) return;
        if (!renderer.Init()) {
            error = renderer.Error();
            return;
        }
        AppOptions o;
        o.assetsDir = BUSKER_ASSETS_DIR;
        o.dataDir = ":memory:";
        o.seed = 3;
        o.screenWidth = kWidth;
        o.screenHeight = kHeight;
        GameSetup setup;
        setup.windowed = true;
        game = std::make_unique<NativeGame>(o, setup);
        game->Start();
        game->app().Step(kFrame);

        MainManager& mm = *MainManager::Instance();
        SaveData& save = Storage::Instance()->SaveData;
        const UpgradeStaticData& caps = mm.StaticData.WorldsStatic[world].UpgradesStatic;
        save.PlayerLevel = 30;
        save.CurrentWorld = world;
        UpgradesData& u = save.Worlds[world].Upgrades;
        u.LevelFans = caps.MaxLevelFans;
        u.LevelSpeed = caps.MaxLevelSpeed;
        u.LevelCountObjects = caps.MaxLevelObjects;  // ten objects from level 7 on
        mm.BonusFansLeftTime = 1e9f;
        mm.ReCreateWorld();
        // Let the road fill up with rows of fans and their coins in the air.
        for (int i = 0; i < 60 * 30; ++i) game->app().Step(kFrame);
    }
    bool Ok() const { return game != nullptr; }

    void Draw() {
        ViewOptions v;
        v.ads = &game->ads();
        v.realtime = game->app().time().realtime;
        DrawScene(game->app(), renderer, v);
    }
    // The first frames bake the glyphs and pictures on screen and size the renderer's buffers; what is
    // counted is the frames after.
    void WarmUp() {
        for (int i = 0; i < 3; ++i) {
            Draw();
            glFinish();
        }
    }
};

// The frame thread's heap allocations, a frame.
void CountAllocations(benchmark::State& state, long long before) {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(ThisThreadAllocationCount() - before),
                                                  benchmark::Counter::kAvgIterations);
}

void Report(benchmark::State& state, Busy& b) {
    const render::FrameStats& s = b.renderer.Stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["meshes"] = s.meshes;
    state.counters["quads"] = s.quads;
    std::vector<Fan*> fans;
    std::vector<Coin*> coins;
    b.game->app().scene().FindObjectsOfType(fans);
    b.game->app().scene().FindObjectsOfType(coins);
    state.counters["fans"] = double(fans.size());
    state.counters["coins"] = double(coins.size());
}

// The game's step, drawing and waiting for the rasteriser: what one frame of play costs.
void BM_GameFrame(benchmark::State& state) {
    Busy b(int(state.range(0)));
    if (!b.Ok()) {
        state.SkipWithError(("no GL context: " + b.error).c_str());
        return;
    }
    b.window->MakeCurrent();
    b.WarmUp();
    const long long before = ThisThreadAllocationCount();
    for (auto _ : state) {
        b.game->app().Step(kFrame);
        b.Draw();
        glFinish();
    }
    CountAllocations(state, before);
    Report(state, b);
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The frame drawn again without the game moving on: the view's and the renderer's share of a frame.
void BM_DrawFrame(benchmark::State& state) {
    Busy b(int(state.range(0)));
    if (!b.Ok()) {
        state.SkipWithError(("no GL context: " + b.error).c_str());
        return;
    }
    b.window->MakeCurrent();
    b.WarmUp();
    const long long before = ThisThreadAllocationCount();
    for (auto _ : state) {
        b.Draw();
        glFinish();
    }
    CountAllocations(state, before);
    Report(state, b);
}
BENCHMARK(BM_DrawFrame)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
