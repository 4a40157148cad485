/*
 * Holds one game instance together and drives its frames. The constructor builds a template store
 * and a live scene, then makes the app current; LoadScene, Step, SetFocus and Quit make it current
 * again, so lookups through Current() find the app being run. A frame goes through input, starts,
 * updates, poses, routines, layout and HTTP polling, then the frame-end hook, and a requested
 * reload waits until after that. Services are borrowed pointers, and the named accessors throw
 * when theirs was not supplied.
 */
#include "Engine/App.h"

#include <stdexcept>

#include "Engine/Log.h"

namespace {
App* g_current = nullptr;
constexpr std::chrono::milliseconds kStoreWait{1500};

template <class T>
T& Need(T* service, const char* what) {
    if (!service) throw std::logic_error(std::string("this app has no ") + what);
    return *service;
}
}  // namespace

App::App(AppOptions options, AppServices services)
    : options_(std::move(options)),
      services_(services),
      random_(std::make_unique<Random>(options_.seed)),
      culture_(&Culture::Get(options_.culture)),
      previous_(g_current) {
    screen_.width = options_.screenWidth;
    screen_.height = options_.screenHeight;
    if (!options_.assetsDir.empty()) SetLanguage(options_.language);
    templates_ = std::make_unique<Scene>(*this, true);
    scene_ = std::make_unique<Scene>(*this);
    // Set last, so Current() still gives the earlier app while the two scenes are constructed;
    // previous_ keeps that app for the destructor.
    g_current = this;
}

App::~App() {
    // Both go while the other members still exist, the live scene first so that the templates
    // outlast it.
    scene_.reset();
    templates_.reset();
    if (g_current == this) g_current = previous_;
}

App* App::Current() { return g_current; }

void App::SetCulture(const Culture& culture) { culture_ = &culture; }

void App::SetLanguage(std::string_view code) { strings_ = Strings::Load(options_.assetsDir + "/Strings", code); }

SettingsStore& App::store() { return Need(services_.store, "settings store"); }
HttpClient& App::http() { return Need(services_.http, "HTTP client"); }
AdService& App::ads() { return Need(services_.ads, "ad service"); }
Haptics& App::haptics() { return Need(services_.haptics, "haptics"); }
AdvertisingId& App::advertisingId() { return Need(services_.advertisingId, "advertising id"); }
LocalClock& App::clock() { return Need(services_.clock, "clock"); }

void App::RegisterTemplate(const std::string& name, GameObject* root) {
    if (!root || &root->scene() != templates_.get())
        throw std::logic_error("template " + name + " must live in the template store");
    if (!templateNames_.emplace(name, root).second) throw std::logic_error("template " + name + " registered twice");
}

const GameObject* App::FindTemplate(std::string_view name) const {
    auto it = templateNames_.find(name);
    return it == templateNames_.end() ? nullptr : it->second;
}

void App::RegisterSprite(SpriteRef sprite) {
    // Copied before the sprite is moved into the map, since the error message below still needs
    // the name.
    std::string name = sprite->name;
    if (!sprites_.emplace(name, std::move(sprite)).second)
        throw std::logic_error("sprite " + name + " registered twice");
}

SpriteRef App::FindSprite(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second;
}

void App::LoadScene(std::function<void(Scene&)> builder) {
    g_current = this;
    builder_ = std::move(builder);
    scene_->BeginLoad();
    builder_(*scene_);
    scene_->EndLoad();
}

void App::Step(float dt) {
    g_current = this;
    time_.unscaledDeltaTime = dt;
    // With dt 0.02 and a time scale of 0.5, game time advances by 0.01 and realtime by 0.02.
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.realtime += dt;
    ++time_.frameCount;

    if (ui_) ui_->ProcessInput();
    scene_->RunStarts();
    scene_->RunUpdates();
    poses_.Step(time_.deltaTime, time_.frameCount);
    scene_->RunRoutines(time_.deltaTime);
    if (ui_) ui_->Layout();
    if (services_.http) services_.http->Poll();
    if (onFrameEnd) onFrameEnd(dt);

    if (reloadRequested_) {
        // Cleared before the builder runs, so a reload requested during the rebuild is kept for
        // the end of the next frame.
        reloadRequested_ = false;
        scene_->Unload();
        scene_->CollectGarbage();
        scene_->BeginLoad();
        builder_(*scene_);
        scene_->EndLoad();
    }
    scene_->CollectGarbage();
}

void App::SetFocus(bool hasFocus) {
    g_current = this;
    if (hasFocus_ == hasFocus) return;
    hasFocus_ = hasFocus;
    scene_->BroadcastFocus(hasFocus);
    // A phone may end an app in the background at any moment: what the focus loss saved must be on disk.
    if (!hasFocus && services_.store) services_.store->WaitUntilStored(kStoreWait);
}

void App::Quit() {
    g_current = this;
    scene_->BroadcastQuit();
    if (services_.store) services_.store->WaitUntilStored(kStoreWait);
}
