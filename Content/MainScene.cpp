#include "Content/Content.h"
#include "Scripts/Data/StaticData.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#if __has_include("Content/WorldContent.h")
#include "Content/WorldContent.h"
#define BUSKER_HAS_WORLD_CONTENT 1
#endif
#if __has_include("Content/InterfaceContent.h")
#include "Content/InterfaceContent.h"
#include "Content/Sprites.h"
#define BUSKER_HAS_INTERFACE_CONTENT 1
#endif

void RegisterContent(App& app) {
#ifdef BUSKER_HAS_INTERFACE_CONTENT
    RegisterSprites(app);
#endif
#ifdef BUSKER_HAS_WORLD_CONTENT
    RegisterWorldTemplates(app);
#endif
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

    MainManager* manager = nullptr;
#ifdef BUSKER_HAS_INTERFACE_CONTENT
    InterfaceRefs ui = BuildInterface(scene);
    manager = scene.CreateObject("MainManager")->AddComponent<MainManager>();
    manager->MainWindow = ui.mainWindow;
    manager->MoneyTextPool = ui.moneyTextPool;
#else
    manager = scene.CreateObject("MainManager")->AddComponent<MainManager>();
#endif
    (void)manager;
}
