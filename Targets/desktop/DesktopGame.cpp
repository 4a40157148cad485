#include "Targets/desktop/DesktopGame.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "Engine/Audio/Audio.h"
#include "Host/HouseAdService.h"
#include "Engine/Log.h"
#include "Render/Native/SdlGlWindow.h"
#include "Render/Renderer.h"
#include "Targets/desktop/SdlAudioOutput.h"
#include "Targets/desktop/SdlInput.h"
#include "Targets/headless/Driver.h"
#include "Targets/native/NativeGame.h"
#include "Targets/view/View.h"

namespace {

constexpr float kFixedFrame = 1.f / 60.f;
// A stall (a dragged window, a debugger) must not become one giant step of game time.
constexpr float kLongestFrame = 0.25f;

// A light buzz on the first device that can rumble (a gamepad, a phone); nothing where there is none.
class SdlHaptics final : public Haptics {
public:
    SdlHaptics() {
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
        initialised_ = true;
        for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (!h) continue;
            if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) haptic_ = h;
            else SDL_HapticClose(h);
        }
    }
    ~SdlHaptics() override {
        if (haptic_) SDL_HapticClose(haptic_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void LightImpact() override {
        if (haptic_) SDL_HapticRumblePlay(haptic_, 0.3f, 20);
    }

private:
    SDL_Haptic* haptic_ = nullptr;
    bool initialised_ = false;
};

// The desktop's clipboard through SDL; it answers at once.
class SdlClipboard final : public Clipboard {
public:
    void SetText(const std::string& text, std::function<void(bool copied)> done) override {
        done(SDL_SetClipboardText(text.c_str()) == 0);
    }
    void GetText(std::function<void(std::optional<std::string> text)> done) override {
        std::optional<std::string> text;
        if (SDL_HasClipboardText() == SDL_TRUE) {
            if (char* t = SDL_GetClipboardText()) {
                text = t;
                SDL_free(t);
            }
        }
        done(std::move(text));
    }
};

// Runs the driver's lines against the game; false when one failed or asked to quit.
bool RunScript(NativeGame& game, const std::string& path, bool& failed) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "busker: cannot read " << path << "\n";
        failed = true;
        return false;
    }
    Driver driver(game, std::cout);
    std::string line;
    while (std::getline(in, line)) {
        if (!driver.Execute(line)) failed = true;
        std::cout.flush();
        if (driver.quitRequested()) return false;
    }
    return true;
}

ViewOptions ViewFor(NativeGame& game) {
    ViewOptions v;
    v.ads = &game.ads();
    v.realtime = game.app().time().realtime;
    return v;
}

// Starts the game and runs the driver script if one is given; an exit status when the run is over.
std::optional<int> StartAndRunScript(NativeGame& game, const DesktopArgs& args, bool& failed) {
    try {
        game.Start();
    } catch (const std::exception& e) {
        std::cerr << "busker: cannot start: " << e.what() << "\n";
        return 1;
    }
    if (!args.script.empty() && !RunScript(game, args.script, failed)) {
        if (game.running()) game.Close();
        return failed ? 1 : 0;
    }
    return std::nullopt;
}

// A window with its GL context and the renderer drawing into it; the renderer goes first.
struct Display {
    std::unique_ptr<render::SdlGlWindow> window;
    render::Renderer renderer;
};

// Null, with the reason on standard error, where no window or renderer can be had.
std::unique_ptr<Display> OpenDisplay(const AppOptions& options, bool visible) {
    auto display = std::make_unique<Display>();
    std::string error;
    display->window = render::SdlGlWindow::Create("Busker", options.screenWidth, options.screenHeight, visible, error);
    if (!display->window) {
        std::cerr << "busker: " << error << "\n";
        return nullptr;
    }
    if (!display->renderer.Init()) {
        std::cerr << "busker: " << display->renderer.Error() << "\n";
        return nullptr;
    }
    return display;
}

int Screenshot(const AppOptions& options, const DesktopArgs& args) {
    // A photograph needs no display: SDL's offscreen driver gives a GL ES context anywhere.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::unique_ptr<Display> display = OpenDisplay(options, false);
    if (!display) return 1;
    // The ads wait for the script's decisions as in the headless game, so a photographed run repeats
    // frame for frame.
    SdlClipboard clipboard;
    GameSetup setup;
    setup.windowed = true;
    setup.clipboard = &clipboard;
    NativeGame game(options, setup);
    bool failed = false;
    if (std::optional<int> ended = StartAndRunScript(game, args, failed)) return *ended;
    if (!game.running()) return 1;
    int frames = int(std::ceil(args.after / kFixedFrame - 1e-4));
    for (int i = 0; i < frames; ++i) game.Step(kFixedFrame);

    DrawScene(game.app(), display->renderer, ViewFor(game));
    bool written = display->renderer.WritePng(args.screenshot);
    game.Close();
    if (!written) {
        std::cerr << "busker: cannot write " << args.screenshot << "\n";
        return 1;
    }
    return failed ? 1 : 0;
}

void UpdateSizes(SDL_Window* window, App& app, SdlInput& input) {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    SDL_GetWindowSize(window, &ww, &wh);
    app.screen().width = std::max(dw, 1);
    app.screen().height = std::max(dh, 1);
    input.SetSizes(dw, dh, ww, wh);
}

int Play(const AppOptions& options, const DesktopArgs& args) {
    // Touch screens report fingers; the game reads them as such, not as a second, made-up mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    std::unique_ptr<Display> display = OpenDisplay(options, true);
    if (!display) return 1;
    render::SdlGlWindow* window = display->window.get();
    render::Renderer& renderer = display->renderer;
    SDL_SetWindowResizable(window->Window(), SDL_TRUE);
    SDL_SetWindowMinimumSize(window->Window(), 240, 320);
    if (SDL_GL_SetSwapInterval(args.vsync ? 1 : 0) != 0 && args.vsync)
        Log::Trace(LogLevel::Info,
                   std::string("no vsync here (") + SDL_GetError() + "); the frame cap paces the frames");

    SdlHaptics haptics;
    GameSetup setup;
    setup.windowed = true;
    setup.scriptedAds = false;
    setup.haptics = &haptics;
    SdlClipboard clipboard;
    setup.clipboard = &clipboard;
    setup.sound = GameSetup::Sound::Device;
    NativeGame game(options, setup);
    bool failed = false;
    if (std::optional<int> ended = StartAndRunScript(game, args, failed)) return *ended;
    // Closed before the game goes: the device's thread reads the game's mixer.
    std::unique_ptr<SdlAudioOutput> sound;
    if (game.audio()) sound = std::make_unique<SdlAudioOutput>(game.audio()->mixer());

    SdlInput input;
    game.input().overlayTakes = [&game](Vec2 p) {
        return OverlayTakesPointer(game.ads(), p, game.app().screen().width, game.app().screen().height);
    };
    UpdateSizes(window->Window(), game.app(), input);

    const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
    const double framePeriod = 1.0 / args.fps;
    Uint64 last = SDL_GetPerformanceCounter();
    const Uint64 started = last;
    long long frames = 0;
    bool running = true;
    bool shown = false;
    while (running && game.running()) {
        App& app = game.app();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                running = false;
            } else if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateSizes(window->Window(), app, input); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED: game.focus().SetWindowFocus(false); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED: game.focus().SetWindowFocus(true); break;
                    default: break;
                }
            } else {
                input.Handle(e, game.input());
            }
        }
        // A quit still lets this frame take the input that came before it.
        Uint64 now = SDL_GetPerformanceCounter();
        float dt = std::min(float(double(now - last) / double(ticksPerSecond)), kLongestFrame);
        last = now;
        game.Step(dt);

        DrawScene(app, renderer, ViewFor(game));
        window->Swap();
        ++frames;
        if (!shown) {
            shown = true;
            Log::Trace(LogLevel::Info, "window open at " + std::to_string(app.screen().width) + "x" +
                                           std::to_string(app.screen().height));
        }

        // The cap holds even where vsync is missing or faster (a 144 Hz screen, a software context).
        double spent = double(SDL_GetPerformanceCounter() - now) / double(ticksPerSecond);
        if (running && spent < framePeriod) SDL_Delay(Uint32((framePeriod - spent) * 1000.0));
    }
    if (frames > 0) {
        const double seconds = double(SDL_GetPerformanceCounter() - started) / double(ticksPerSecond);
        char line[96];
        std::snprintf(line, sizeof line, "%lld frames in %.1f s, %.1f a second", frames, seconds,
                      double(frames) / seconds);
        Log::Trace(LogLevel::Info, line);
    }
    // As a phone closes an app: focus goes, then the quit callbacks run and the save reaches the disk.
    if (game.running()) game.Close();
    return failed ? 1 : 0;
}

}  // namespace

int RunDesktop(const AppOptions& options, const DesktopArgs& args) {
    if (!args.screenshot.empty()) return Screenshot(options, args);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        std::cerr
            << "busker: no display to open a window on; take a picture instead: --screenshot FILE.png --after SECONDS "
               "(bash tools/play.sh --screenshot shot.png --after 10)\n";
        return 1;
    }
    return Play(options, args);
}
