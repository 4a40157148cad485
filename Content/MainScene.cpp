#include "Content/Content.h"

#include <algorithm>
#include <cmath>

#include "Content/InterfaceContent.h"
#include "Content/Meshes.h"
#include "Content/Scenery.h"
#include "Content/SoundDirector.h"
#include "Content/Sprites.h"
#include "Content/WorldContent.h"
#include "Engine/Camera.h"
#include "Scripts/Data/StaticData.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/LanguageButton.h"

void RegisterContent(App& app) {
    RegisterSprites(app);
    {
        // Nothing headless draws: its meshes have names but no geometry, as its pictures have no pixels.
        Meshes::NoGeometry bare(app.options().headless);
        RegisterWorldTemplates(app);
        AddScenery(app);
    }
    // Fail at start-up, never in the middle of a frame.
    StaticData::LoadForApp(app);
}

void CheckContentNames(const StaticData& data) {
    const std::vector<std::string> templates = WorldTemplateNames();
    const std::vector<std::string>& sprites = SpriteNames();
    auto among = [](const std::vector<std::string>& names) {
        return [&names](std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    };
    CheckNames(data, among(templates), among(sprites));
}

namespace {
// Above the street, a little to the performer's side, looking up the road at the fans riding in. The
// aim sits low so the street fills the upper two thirds of a portrait screen; the interface has the rest.
void AddCamera(Scene& scene) {
    const Vec3 eye{-4.5f, 6.f, -9.f};
    const Vec3 target{1.5f, -0.7f, 3.5f};
    const Vec3 d = target - eye;
    constexpr float kDegrees = 180.f / 3.14159265f;
    const float yaw = std::atan2(d.x, d.z) * kDegrees;
    const float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kDegrees;
    GameObject* node = scene.CreateObject("Main Camera");
    node->SetLocalPosition(eye);
    node->SetLocalEulerAngles({pitch, yaw, 0});
    Camera* camera = node->AddComponent<Camera>();
    camera->fieldOfView = 55;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 200;
}
}  // namespace

void BuildMainScene(Scene& scene) {
    App& app = scene.app();
    // The player's language wins over the device's.
    const std::string chosen = LanguageButton::ChosenLanguage(app.store());
    if (!chosen.empty() && chosen != app.strings().language()) app.SetLanguage(chosen);
    // Creation order matters: the storage first, so the save is there for every later Awake and
    // Start; the interface before the game manager, so the welcome-back check precedes any save.
    scene.CreateObject("Storage")->AddComponent<Storage>();

    // The controller survives scene loads; a reset must not start a second one beside it.
    if (!scene.FindObjectOfType<AdsController>()) {
        AdsController* ads = scene.CreateObject("AdsController")->AddComponent<AdsController>();
        ads->AdSdkKey = "busker-house-ads";
        ads->BannerAdUnitId = "busker-banner";
        ads->RewardAdUnitId = "busker-rewarded";
        if (!app.options().revenueUrl.empty()) ads->_url = app.options().revenueUrl;
    }

    InterfaceRefs ui = BuildInterface(scene);
    MainManager* manager = scene.CreateObject("MainManager")->AddComponent<MainManager>();
    manager->MainWindow = ui.mainWindow;
    manager->MoneyTextPool = ui.moneyTextPool;
    SoundDirector* sounds = scene.CreateObject("SoundDirector")->AddComponent<SoundDirector>();
    sounds->Window = ui.mainWindow;
    sounds->ToggleEffects = ui.toggleEffects;
    AddCamera(scene);
}
