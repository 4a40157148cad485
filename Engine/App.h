#pragma once
// One running game: its scene, templates, time, input, random source, culture and services. Each target
// makes one and drives Step(); the services are the target's and outlive the App.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "Engine/Culture.h"
#include "Engine/Input.h"
#include "Engine/Mesh.h"
#include "Engine/PoseLoop.h"
#include "Engine/Random.h"
#include "Engine/Scene.h"
#include "Engine/Services.h"
#include "Engine/Strings.h"
#include "Engine/Time.h"

class AdService;

struct AppOptions {
    std::string dataDir;
    std::optional<uint64_t> seed;
    int screenWidth = 1080;
    int screenHeight = 1920;
    std::string culture = "en-US";
    std::string language = "en";  // of the texts: one of Strings::Languages()
    std::string configPath;       // another StaticData file; empty for the shipped one
    std::string progressionPath;  // another Progression file; empty for the shipped one
    std::string revenueUrl;       // overrides the ad controller's endpoint when set
    std::string assetsDir;        // where named assets such as "StaticData" are read from
    bool headless = false;
    bool lazyPictures = false;   // pictures painted when first drawn: a sooner first frame
    bool reducedMotion = false;  // the device asks for less motion; the player's option overrides it
    // false: what is only ever seen (particles, floating texts) keeps its timing and is not worked out,
    // for runs that nobody watches (the balance simulator).
    bool looks = true;
};

struct AppServices {
    SettingsStore* store = nullptr;
    HttpClient* http = nullptr;
    AdService* ads = nullptr;
    Haptics* haptics = nullptr;
    AdvertisingId* advertisingId = nullptr;
    LocalClock* clock = nullptr;

    // Any further service, by the interface the game reaches it through, so that a new one needs no
    // field here: `services.Add<Clipboard>(&clipboard)`, then `app.service<Clipboard>()`.
    template <class T>
    void Add(T* service) {
        added[std::type_index(typeid(T))] = service;
    }
    std::map<std::type_index, void*> added = {};
};

// The interface layer answers which pointer is over a control and turns pointer input into clicks.
class UiSystem {
public:
    virtual ~UiSystem() = default;
    virtual bool IsPointerOverGameObject(int pointerId) const = 0;
    // Runs before the components' Update with this frame's input.
    virtual void ProcessInput() = 0;
    // Runs after the components' Update.
    virtual void Layout() = 0;
};

class App {
public:
    App(AppOptions options, AppServices services);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The app whose frame is running (the most recently made one otherwise); managers find their scene
    // through it.
    static App* Current();

    Scene& scene() { return *scene_; }
    Scene& templates() { return *templates_; }
    Time& time() { return time_; }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Random& random() { return *random_; }
    PoseLoop& poses() { return poses_; }
    const AppOptions& options() const { return options_; }
    const Culture& culture() const { return *culture_; }
    void SetCulture(const Culture& culture);
    // The texts in the app's language; empty without an assets folder.
    const Strings& strings() const { return strings_; }
    // Loads the texts of `code` from the assets folder; throws as Strings::Load does. The scene built
    // next shows them.
    void SetLanguage(std::string_view code);

    SettingsStore& store();
    HttpClient& http();
    AdService& ads();
    Haptics& haptics();
    AdvertisingId& advertisingId();
    LocalClock& clock();
    bool hasAds() const { return services_.ads != nullptr; }
    // A service added by its interface; null when this target has none.
    template <class T>
    T* service() const {
        auto it = services_.added.find(std::type_index(typeid(T)));
        return it == services_.added.end() ? nullptr : static_cast<T*>(it->second);
    }

    UiSystem* ui() const { return ui_.get(); }
    void SetUiSystem(std::unique_ptr<UiSystem> ui) { ui_ = std::move(ui); }

    // Designer templates and pictures, by name.
    void RegisterTemplate(const std::string& name, GameObject* root);
    const GameObject* FindTemplate(std::string_view name) const;
    void RegisterSprite(SpriteRef sprite);
    SpriteRef FindSprite(std::string_view name) const;

    // Builds the scene: every Awake of it runs before any Start.
    void LoadScene(std::function<void(Scene&)> builder);
    // Reloads the active scene at the end of the current frame. `note` is left for the new scene to take
    // (which window stays open, say).
    void ReloadActiveScene(std::string note = {}) {
        reloadRequested_ = true;
        reloadNote_ = std::move(note);
    }
    std::string TakeReloadNote() { return std::exchange(reloadNote_, {}); }

    // One frame of `dt` real seconds; game time advances by dt times the time scale.
    void Step(float dt);
    void SetFocus(bool hasFocus);
    bool hasFocus() const { return hasFocus_; }
    // As a phone closes an app: the quit callbacks run.
    void Quit();

    // Called at the end of every frame, after the scene; the target hooks services that need ticking.
    std::function<void(float realDt)> onFrameEnd;

private:
    AppOptions options_;
    AppServices services_;
    Time time_;
    Input input_;
    Screen screen_;
    std::unique_ptr<Random> random_;
    const Culture* culture_;
    Strings strings_;
    std::unique_ptr<Scene> templates_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<UiSystem> ui_;
    PoseLoop poses_;
    std::map<std::string, GameObject*, std::less<>> templateNames_;
    std::map<std::string, SpriteRef, std::less<>> sprites_;
    std::function<void(Scene&)> builder_;
    bool reloadRequested_ = false;
    std::string reloadNote_;
    bool hasFocus_ = true;
    App* previous_;
};
