#include "Content/Content.h"
#include "Scripts/Data/StaticData.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Content/InterfaceContent.h"
#include "Content/Sprites.h"
#include "Content/WorldContent.h"

void RegisterContent(App& app) {
    RegisterSprites(app);
    RegisterWorldTemplates(app);
    // Fail at start-up, never in the middle of a frame.
    StaticData::LoadForApp(app);
}

void BuildMainScene(Scene& scene) {
    App& app = scene.app();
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
}
