#include "Targets/web/WebGame.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "Content/Sprites.h"
#include "Engine/Log.h"
#include "Engine/Audio/Audio.h"
#include "Host/HouseAdService.h"
#include "Engine/UI.h"
#include "Render/Renderer.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/BaseWindow.h"
#include "Host/GameState.h"
#include "Targets/view/View.h"

namespace {
using json = nlohmann::ordered_json;

// A tab that comes back after a while must not replay the pause as one long frame.
constexpr double kMaxFrameSeconds = 0.25;

// pagehide and pageshow have no emscripten callback of their own; bfcache restores come as pageshow
// with `persisted`.
using PageCallback = void (*)(void*, int);
// clang-format off
EM_JS(void, busker_watch_page_lifecycle, (PageCallback callback, void* self), {
    var call = function(shown) { wasmTable.get(callback)(self, shown); };
    window.addEventListener("pagehide", function() { call(0); });
    window.addEventListener("pageshow", function(e) {
        if (e.persisted) call(1);
    });
});
// clang-format on

// clang-format off
EM_JS(void, busker_notify_first_frame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on
}  // namespace

WebGame::WebGame(AppOptions options, const HouseAdSettings& ads)
    : ads_(std::make_unique<HouseAdService>(ads, false, options.seed)), host_(std::move(options), [this] {
          HostServices s;
          s.app.store = &store_;
          s.app.http = &http_;
          s.ads = ads_.get();
          s.app.haptics = &haptics_;
          s.app.advertisingId = &advertisingId_;
          s.app.clock = &clock_;
          s.app.Add<Clipboard>(&clipboard_);
          // The browser's answers reach the game once a frame.
          s.ticks.push_back([this](float) { clipboard_.Poll(); });
          if (audio_) s.app.Add<Audio>(audio_.get());
          return s;
      }) {}

WebGame::~WebGame() {
    host_.Kill();
    renderer_.reset();
    if (gl_ > 0) emscripten_webgl_destroy_context(gl_);
}

void WebGame::Start() {
    // The page (loader.js) has made the canvas's context with these very attributes while it downloaded.
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_TRUE;
    // Sized first: a context made at the canvas's default size makes its buffers twice.
    ResizeCanvas();
    gl_ = emscripten_webgl_create_context(kCanvas, &attrs);
    if (gl_ <= 0) throw std::runtime_error("This browser cannot draw with WebGL 2.");
    emscripten_webgl_make_context_current(gl_);

    host_.options().screenWidth = width_;
    host_.options().screenHeight = height_;

    renderer_ = std::make_unique<render::Renderer>();
    if (!renderer_->Init()) throw std::runtime_error("The renderer could not start: " + renderer_->Error());

    // The effects are rendered after the first frame; until then the mixer leaves them out, and the
    // page plays no sound before the first touch anyway.
    sounds_ = std::make_shared<SoundBank>(LoadSoundBank(host_.options().assetsDir, {}, true));
    audio_ = std::make_unique<Audio>(sounds_);
    sound_ = std::make_unique<WebAudioOutput>(audio_->mixer());
    host_.Start();
    // A pointer going down over a full-screen ad belongs to the ad, not the game.
    host_.input().overlayTakes = [this](Vec2 p) { return OverlayTakesPointer(*ads_, p, width_, height_); };
    RegisterEvents();
    lastFrameMs_ = emscripten_get_now();
}

void WebGame::RegisterEvents() {
    emscripten_set_touchstart_callback(kCanvas, this, EM_FALSE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_FALSE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_FALSE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_FALSE, OnTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_FALSE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, this, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, this, EM_FALSE, OnMouse);
    emscripten_set_mouseleave_callback(kCanvas, this, EM_FALSE, OnMouse);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
    busker_watch_page_lifecycle(OnPageLifecycle, this);
}

void WebGame::ResizeCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    cssWidth_ = std::max(cssW, 1.0);
    cssHeight_ = std::max(cssH, 1.0);
    const int w = std::max(1, static_cast<int>(std::lround(cssWidth_ * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssHeight_ * ratio)));
    if (w == width_ && h == height_) return;
    width_ = w;
    height_ = h;
    // The page sizes the canvas as it makes the context: setting the same size again would make the
    // context's buffers anew.
    int canvasW = 0, canvasH = 0;
    emscripten_get_canvas_element_size(kCanvas, &canvasW, &canvasH);
    if (canvasW != w || canvasH != h) emscripten_set_canvas_element_size(kCanvas, w, h);
    if (host_.running()) {
        app().screen().width = w;
        app().screen().height = h;
    }
}

Vec2 WebGame::ToScreen(long cssX, long cssY) const {
    // Page coordinates run down from the top; ours run up from the bottom.
    const float x = static_cast<float>(cssX * width_ / cssWidth_);
    const float y = static_cast<float>(height_ - cssY * height_ / cssHeight_);
    return {x, y};
}

void WebGame::Frame() {
    try {
        const double now = emscripten_get_now();
        const float dt = fixedRate()
                             ? 1.f / static_cast<float>(fixedFps_)
                             : static_cast<float>(std::clamp((now - lastFrameMs_) / 1000.0, 0.0, kMaxFrameSeconds));
        lastFrameMs_ = now;
        ResizeCanvas();
        StepGame(dt);
        sound_->Pump(dt);
        Draw();
        // The player's frame rate: every second of the screen's refreshes draws at 30.
        if (!fixedRate() && app().screen().frameRate != drawnRate_) {
            drawnRate_ = app().screen().frameRate;
            emscripten_set_main_loop_timing(EM_TIMING_RAF, drawnRate_ == 30 ? 2 : 1);
        }
        if (!firstFrameDrawn_) {
            firstFrameDrawn_ = true;
            busker_notify_first_frame();
        } else if (!RenderPendingEffect(*sounds_) && !allPainted_) {
            // One piece of the start's left-over work a frame: the effects, then the pictures.
            allPainted_ = !PaintNextPicture(app());
        }
    } catch (const std::exception& e) {
        // A frame that throws would throw again in the next one: stop, and say so on the page.
        emscripten_cancel_main_loop();
        Log::Error(std::string("the game stopped: ") + e.what());
        // clang-format off
        EM_ASM({ if (Module.onGameError) Module.onGameError(UTF8ToString($0)); }, e.what());
        // clang-format on
    }
}

void WebGame::StepGame(float dt) {
    host_.Step(dt);
    if (fixedRate()) digest_.Add(app().scene());
}

void WebGame::RunFrames(int count) {
    if (!fixedRate()) throw std::logic_error("frames are run at once only at a fixed rate (?fixed=60)");
    for (int i = 0; i < count; ++i) StepGame(1.f / static_cast<float>(fixedFps_));
}

void WebGame::Tap(float x, float y) {
    host_.input().TouchDown(0, {x, y});
    host_.input().TouchUp(0, {x, y});
}

std::string WebGame::DigestJson() { return digest_.Checkpoint(app()).dump(); }

std::string WebGame::TransformsJson() { return ::TransformsJson(app().scene()).dump(); }

void WebGame::Draw() {
    emscripten_webgl_make_context_current(gl_);
    ViewOptions view;
    view.ads = ads_.get();
    view.realtime = app().time().realtime;
    DrawScene(app(), *renderer_, view);
}

void WebGame::SetPageVisible(bool visible) {
    if (visible == pageVisible_) return;
    pageVisible_ = visible;
    // Fingers on the glass when the page went away will never send their ends.
    if (!visible) host_.input().CancelAll();
    else lastFrameMs_ = emscripten_get_now();
    host_.focus().SetWindowFocus(visible);
    if (sound_) sound_->SetPageVisible(visible);
}

EM_BOOL WebGame::OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto& game = *static_cast<WebGame*>(self);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const int id = static_cast<int>(t.identifier);
        const Vec2 p = game.ToScreen(t.targetX, t.targetY);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: game.host_.input().TouchDown(id, p); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: game.host_.input().TouchMove(id, p); break;
            case EMSCRIPTEN_EVENT_TOUCHEND: game.host_.input().TouchUp(id, p); break;
            case EMSCRIPTEN_EVENT_TOUCHCANCEL: game.host_.input().TouchUp(id, p, true); break;
            default: break;
        }
    }
    // Ours alone: no scrolling, no zoom, no mouse events made up from the touches.
    return EM_TRUE;
}

EM_BOOL WebGame::OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto& game = *static_cast<WebGame*>(self);
    const Vec2 p = game.ToScreen(e->targetX, e->targetY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0) return EM_FALSE;
            game.host_.input().MouseDown(p);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0) return EM_FALSE;
            game.host_.input().MouseUp(p);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSELEAVE:
            // A button let go outside the canvas never comes back as an up.
            game.host_.input().MouseUp(p);
            return EM_FALSE;
        default: game.host_.input().MouseMove(p); return EM_FALSE;
    }
}

EM_BOOL WebGame::OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebGame*>(self)->SetPageVisible(!e->hidden);
    return EM_FALSE;
}

void WebGame::OnPageLifecycle(void* self, int shown) { static_cast<WebGame*>(self)->SetPageVisible(shown != 0); }

std::string WebGame::StateJson() {
    Storage* storage = Storage::Instance();
    MainManager* mm = MainManager::Instance();
    if (!storage || !mm) return "{}";
    json s = GameStateJson(storage->SaveData, *mm);
    s["focus"] = app().hasFocus();
    s["culture"] = app().culture().name;
    s["video"] = ads_->IsShowingVideo();
    s["music"] = audio_ ? audio_->musicPlaying() : std::string();
    s["videoSecondsLeft"] = ads_->SecondsLeft();
    s["rewardedReady"] = AdsController::Instance && AdsController::Instance->IsRewardedReady();
    s["screen"] = {width_, height_};
    s["frames"] = app().time().frameCount;
    s["time"] = app().time().time;
    s["realtime"] = app().time().realtime;
    s["storage"] = StoreHealthName(store_.Health());
    return s.dump();
}

std::string WebGame::NodeJson(const std::string& path) {
    json n;
    n["path"] = path;
    GameObject* node = host_.running() ? app().scene().Find(path) : nullptr;
    n["found"] = node != nullptr;
    if (!node) return n.dump();
    n["active"] = node->activeInHierarchy();
    if (auto* text = node->GetComponent<Text>()) n["text"] = text->text;
    if (auto* selectable = node->GetComponent<Selectable>()) n["interactable"] = selectable->IsInteractable();
    if (auto* toggle = node->GetComponent<Toggle>()) n["value"] = toggle->isOn();
    if (auto* image = node->GetComponent<Image>()) n["fill"] = image->fillAmount;
    if (auto* rect = node->GetComponent<RectTransform>()) {
        const Rect r = rect->ComputeScreenRect();
        n["rect"] = {r.x, r.y, r.width, r.height};
    }
    return n.dump();
}

namespace {
std::string PathOf(const GameObject& node) {
    std::string path = node.name();
    for (const GameObject* up = node.parent(); up; up = up->parent()) path = up->name() + "/" + path;
    return path;
}

// A picture-only control is named after its node: "ChangeWorldButton" reads "Change world".
std::string Words(std::string name) {
    constexpr std::string_view kSuffix = "Button";
    if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) name.resize(name.size() - kSuffix.size());
    std::string words;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        if (i > 0 && upper) words += ' ';
        words += i > 0 && upper ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
    }
    return words;
}

// What a screen reader says for a control: its texts, or else its node's name.
std::string CaptionOf(const GameObject& node) {
    std::string caption;
    std::vector<const GameObject*> open{&node};
    while (!open.empty()) {
        const GameObject* at = open.back();
        open.pop_back();
        if (!at->activeSelf()) continue;
        const auto* text = at->GetComponent<Text>();
        if (text && text->enabled() && !text->text.empty()) caption += (caption.empty() ? "" : ", ") + text->text;
        // Children in order, so the texts read as they stand.
        for (auto c = at->children().rbegin(); c != at->children().rend(); ++c) open.push_back(*c);
    }
    return caption.empty() ? Words(node.name()) : caption;
}
}  // namespace

std::string WebGame::ControlsJson() {
    json controls = json::array(), windows = json::array();
    if (host_.running()) {
        Scene& scene = app().scene();
        std::vector<Selectable*> selectables;
        scene.FindObjectsOfType(selectables);
        for (Selectable* control : selectables) {
            // One that can be seen but not pressed now (an upgrade too dear) is offered too, as
            // disabled, so that its name and price are heard.
            if (!control->isActiveAndEnabled()) continue;
            auto* rect = control->gameObject().GetComponent<RectTransform>();
            if (!rect) continue;
            const Rect r = rect->ComputeScreenRect();
            // Covered by a window or off screen: not pressable, so not offered.
            if (SelectableFor(RaycastUi(scene, {r.x + r.width / 2, r.y + r.height / 2})) != control) continue;
            const std::string path = PathOf(control->gameObject());
            if (scene.Find(path) != &control->gameObject()) continue;  // a namesake comes first
            json entry{{"path", path}, {"name", CaptionOf(control->gameObject())}};
            if (auto* toggle = dynamic_cast<Toggle*>(control)) entry["on"] = toggle->isOn();
            if (!control->interactable) entry["disabled"] = true;
            controls.push_back(entry);
        }
        std::vector<BaseWindow*> open;
        scene.FindObjectsOfType(open);
        for (BaseWindow* w : open)
            if (w->isWindowActive()) windows.push_back(w->gameObject().name());
    }
    // The page asks for the reader's texts again when this changes.
    const std::string language = host_.running() ? app().strings().language() : "";
    return json{{"controls", controls}, {"windows", windows}, {"language", language}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

std::string WebGame::ReaderTextsJson() {
    if (!host_.running()) return "null";
    constexpr std::string_view kPrefix = "reader.";
    json texts = json::object();
    for (const auto& [key, text] : app().strings().texts())
        if (std::string_view(key).substr(0, kPrefix.size()) == kPrefix) texts[key.substr(kPrefix.size())] = text;
    return json{{"language", app().strings().language()}, {"numbers", app().culture().name}, {"texts", texts}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

bool WebGame::Click(const std::string& path) {
    GameObject* node = host_.running() ? app().scene().Find(path) : nullptr;
    if (!node || !node->activeInHierarchy()) return false;
    if (auto* button = node->GetComponent<Button>()) return button->Press();
    auto* toggle = node->GetComponent<Toggle>();
    if (!toggle || !toggle->IsInteractable()) return false;
    toggle->SetIsOn(!toggle->isOn());
    return true;
}

int WebGame::CountActive(const std::string& name) {
    if (!host_.running()) return 0;
    int count = 0;
    std::vector<const GameObject*> open(app().scene().roots().begin(), app().scene().roots().end());
    while (!open.empty()) {
        const GameObject* node = open.back();
        open.pop_back();
        if (!node->activeSelf()) continue;  // nothing below an inactive node is active either
        if (node->name() == name) ++count;
        for (const GameObject* child : node->children()) open.push_back(child);
    }
    return count;
}

void WebGame::HandOver() {
    if (Storage* storage = host_.running() ? Storage::Instance() : nullptr) storage->HandOver();
    else store_.LetGo();
}

void WebGame::ShowRewardedVideo() {
    if (!AdsController::Instance) throw std::runtime_error("no ad controller");
    AdsController::Instance->ShowRewardedAd([] { Log::Trace(LogLevel::Info, "reward granted"); });
}
