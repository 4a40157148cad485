#pragma once
// The game in a browser page: localStorage, fetch, the browser's clock, vibration and language, the
// house ads on their own time, WebGL2 through the renderer, touch and mouse from the canvas, focus from
// the page's visibility. The browser calls Frame() once per animation frame.
#include <emscripten/html5.h>

#include <memory>
#include <string>

#include "Host/GameHost.h"
#include "Host/RunDigest.h"
#include "Host/LimitedAdvertisingId.h"
#include "Host/Web/FetchHttpClient.h"
#include "Host/Web/LocalStorageSettingsStore.h"
#include "Host/Web/WebClipboard.h"
#include "Host/Web/WebAudioOutput.h"
#include "Host/Web/WebClock.h"
#include "Host/Web/WebHaptics.h"
#include "Engine/App.h"

class Audio;
class HouseAdService;
struct SoundBank;
struct HouseAdSettings;
namespace render {
class Renderer;
}

class WebGame {
public:
    static constexpr const char* kCanvas = "#canvas";

    WebGame(AppOptions options, const HouseAdSettings& ads);
    ~WebGame();
    WebGame(const WebGame&) = delete;
    WebGame& operator=(const WebGame&) = delete;

    // WebGL2, the renderer, the game's content and scene, the page's events. Throws with a message for
    // the page when something is missing or the configuration is broken.
    void Start();
    // One animation frame: canvas size, input, the game's step, drawing.
    void Frame();

    // Every animation frame steps 1/fps s of game and real time, whatever the browser's clock says,
    // and the transforms are folded into a digest after each step: a seeded run with the same taps at
    // the same frames repeats exactly, here as in busker-replay. For tests; 0 is real time.
    void SetFixedRate(int fps) { fixedFps_ = fps; }
    bool fixedRate() const { return fixedFps_ > 0; }
    // At a fixed rate only: `count` steps at once, not drawn.
    void RunFrames(int count);
    // A touch at (x, y) screen pixels that ends a frame later, as the driver's tap.
    void Tap(float x, float y);
    // {"frame", "digest", "state"} as busker-replay prints it, and every node's transform.
    std::string DigestJson();
    std::string TransformsJson();

    // The page was hidden (another tab, the phone's home screen) or shown again.
    void SetPageVisible(bool visible);

    // For the page's tests: the game's numbers, and one node of the scene, as JSON.
    std::string StateJson();
    std::string NodeJson(const std::string& path);
    // For the page's hidden buttons: {"controls": [{"path", "name", "on" for a switch}], "windows": [names],
    // "language": code}, every button and switch that a touch on its middle would press now, the windows open
    // and the language they speak.
    std::string ControlsJson();
    // What the screen reader's news says, in the game's language: the "reader." texts without that
    // prefix, and the culture whose digits the numbers in them follow.
    std::string ReaderTextsJson();
    // Presses the control at `path` as the driver's click does; false when it cannot be pressed now.
    bool Click(const std::string& path);
    // Active nodes of this name in the scene (pooled effects, fans, coins).
    int CountActive(const std::string& name);
    // Another tab asked to play: the last save, then the store lets go.
    void HandOver();
    // Asks for a rewarded video as a reward button would; the reward only logs.
    void ShowRewardedVideo();

    App& app() { return host_.app(); }
    // Keeps an answer for the page until the next one, so a C string of it can be handed out.
    const char* Keep(std::string answer) {
        answer_ = std::move(answer);
        return answer_.c_str();
    }

private:
    void StepGame(float dt);
    void ResizeCanvas();
    void Draw();
    Vec2 ToScreen(long cssX, long cssY) const;
    void RegisterEvents();

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self);
    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self);
    static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static void OnPageLifecycle(void* self, int shown);

    LocalStorageSettingsStore store_;
    FetchHttpClient http_;
    std::unique_ptr<HouseAdService> ads_;
    WebHaptics haptics_;
    LimitedAdvertisingId advertisingId_;
    WebClock clock_;
    WebClipboard clipboard_;
    std::shared_ptr<SoundBank> sounds_;  // its effects rendered one a frame after the first
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<WebAudioOutput> sound_;
    GameHost host_;
    std::unique_ptr<render::Renderer> renderer_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl_ = 0;

    int width_ = 0, height_ = 0;           // canvas pixels
    double cssWidth_ = 1, cssHeight_ = 1;  // canvas size on the page
    double lastFrameMs_ = 0;
    bool firstFrameDrawn_ = false;
    bool allPainted_ = false;  // every picture painted, those not drawn yet included
    bool pageVisible_ = true;
    int fixedFps_ = 0;
    int drawnRate_ = 60;  // the frames a second the browser's loop runs at now
    RunDigest digest_;
    std::string answer_;
};
