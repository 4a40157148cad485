#include "Content/Content.h"

#include <algorithm>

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
    // Aimed at (1.5, -0.7, 3.5): yaw atan2(6, 12.5) and pitch atan2(6.7, sqrt(192.25)), in degrees.
    // Written out, because a compiler folds them at -O2 and a library computes them at -O0, each its
    // own way.
    const Vec3 eye{-4.5f, 6.f, -9.f};
    constexpr float kYaw = 25.6410046f, kPitch = 25.7905922f;
    GameObject* node = scene.CreateObject("Main Camera");
    node->SetLocalPosition(eye);
    node->SetLocalEulerAngles({kPitch, kYaw, 0});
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
