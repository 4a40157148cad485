// busker.js: the game in a browser page. The page (index.html, loader.js) downloads this with the
// wasm and the data, passes the query's switches as arguments, and shows what the game reports.
#include <emscripten.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Host/HouseAdService.h"
#include "Host/Web/BrowserCulture.h"
#include "Engine/Log.h"
#include "Targets/web/LaunchOptions.h"
#include "Targets/web/WebGame.h"
#ifdef BUSKER_COUNT_ALLOCATIONS
#include "bench/AllocationCounter.h"
#endif

namespace {
constexpr const char* kAssetsDir = "/assets";

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("missing " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void ReportError(const std::string& message) {
    Log::Error(message);
    // clang-format off
    EM_ASM({ if (Module.onGameError) Module.onGameError(UTF8ToString($0)); }, message.c_str());
    // clang-format on
}

void RunFrame(void* game) { static_cast<WebGame*>(game)->Frame(); }

// The page's way to the game; exported functions take it back as their first argument.
// clang-format off
EM_JS(void, busker_publish_game, (void* game), { Module.buskerGame = game; });
// clang-format on
}  // namespace

// For the page and its tests, through ccall (which copies each answer out at once). Before the game
// runs (or when it could not start) there is nothing to answer.
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* busker_state(WebGame* game) { return game ? game->Keep(game->StateJson()) : "null"; }
EMSCRIPTEN_KEEPALIVE const char* busker_node(WebGame* game, const char* path) {
    return game ? game->Keep(game->NodeJson(path)) : "null";
}
EMSCRIPTEN_KEEPALIVE const char* busker_controls(WebGame* game) {
    return game ? game->Keep(game->ControlsJson()) : "null";
}
EMSCRIPTEN_KEEPALIVE const char* busker_reader_texts(WebGame* game) {
    return game ? game->Keep(game->ReaderTextsJson()) : "null";
}
EMSCRIPTEN_KEEPALIVE int busker_click(WebGame* game, const char* path) { return game && game->Click(path) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int busker_count(WebGame* game, const char* name) { return game ? game->CountActive(name) : 0; }
#ifdef BUSKER_COUNT_ALLOCATIONS
// Heap allocations (operator new) since the page started; asking makes none.
EMSCRIPTEN_KEEPALIVE double busker_allocations() { return static_cast<double>(AllocationCount()); }
#endif
// Another tab asked to play: this one saves now, even while hidden and drawing no frames, and lets go.
EMSCRIPTEN_KEEPALIVE void busker_hand_over(WebGame* game) {
    if (game) game->HandOver();
}
// At ?fixed=FPS only: taps and frames run at once, and the run's digest, for replaying a seeded run.
EMSCRIPTEN_KEEPALIVE void busker_tap(WebGame* game, double x, double y) {
    if (game) game->Tap(static_cast<float>(x), static_cast<float>(y));
}
EMSCRIPTEN_KEEPALIVE int busker_frames(WebGame* game, int count) {
    if (!game || !game->fixedRate()) return 0;
    try {
        game->RunFrames(count);
        return 1;
    } catch (const std::exception& e) {
        ReportError(std::string("the game stopped: ") + e.what());
        return 0;
    }
}
EMSCRIPTEN_KEEPALIVE const char* busker_digest(WebGame* game) {
    return game && game->fixedRate() ? game->Keep(game->DigestJson()) : "null";
}
EMSCRIPTEN_KEEPALIVE const char* busker_transforms(WebGame* game) {
    return game ? game->Keep(game->TransformsJson()) : "null";
}
EMSCRIPTEN_KEEPALIVE int busker_show_rewarded(WebGame* game) {
    if (!game) return 0;
    try {
        game->ShowRewardedVideo();
        return 1;
    } catch (const std::exception& e) {
        Log::Warning(e.what());
        return 0;
    }
}
}

int main(int argc, char** argv) {
    LaunchOptions launch = ParseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc));
    for (const std::string& w : launch.warnings) Log::Warning("page: " + w);
    AppOptions options = launch.app;
    options.assetsDir = kAssetsDir;
    // The first frame paints only the pictures it shows; the rest follow one a frame.
    options.lazyPictures = true;
    options.culture = BrowserCulture().name;
    options.language = BrowserLanguage();
    // clang-format off
    options.reducedMotion = EM_ASM_INT({
        return window.matchMedia && window.matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
    }) != 0;
    // clang-format on

    HouseAdSettings ads;
    try {
        std::string settings = ReadFile(std::string(kAssetsDir) + "/HouseAds.json");
        if (!launch.houseAdOverrides.empty()) {
            try {
                settings = ApplyHouseAdOverrides(settings, launch.houseAdOverrides);
            } catch (const std::invalid_argument& e) {
                Log::Warning(std::string("page: ") + e.what() + "; the shipped house-ad settings stay");
            }
        }
        ads = HouseAdService::ParseSettings(settings);
    } catch (const std::exception& e) {
        ReportError(std::string("The game cannot start: ") + e.what());
        return 1;
    }

    // The game lives as long as the page; main returns and the browser calls its frames from then on.
    static WebGame game(options, ads);
    game.SetFixedRate(launch.fixedFps);
    try {
        game.Start();
    } catch (const std::exception& e) {
        ReportError(e.what());
        return 1;
    }
    busker_publish_game(&game);
    emscripten_set_main_loop_arg(RunFrame, &game, 0, EM_FALSE);
    return 0;
}
