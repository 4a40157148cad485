#pragma once
// The heads-up interface: money, level and its bar or the level-up button, the three upgrades, the
// world and options buttons, hints, tap marks, and the pop-up windows it opens. It keeps no game state
// of its own beyond one refresh flag and what its labels last showed: everything shown comes from the
// save and the configuration.
#include <string_view>
#include <vector>

#include "Engine/Mesh.h"
#include "Engine/ObjectPool.h"
#include "Engine/ParticleSystem.h"
#include "Engine/UI.h"
#include "Scripts/MyUtils.h"

class LevelUpWindow;
class WorldSelectionWindow;
class WelcomeBackWindow;
class BonusButtonView;
class ActiveBonusesView;
class FlyBonusController;
class TransferWindow;
class TourWindow;
class MilestonesWindow;
class StatisticsWindow;
class MainManager;
class Storage;
struct SaveData;
struct UpgradesData;
struct UpgradeStaticData;

class MainWindow : public Component {
public:
    // Left for the scene an option rebuilds, so the options stay open where the player was.
    static constexpr const char* kOptionsStayOpen = "options";
    Ref<Text> MoneyText;
    Ref<Button> LevelUp;
    Ref<GameObject> LevelInfo;
    Ref<Text> LevelText;
    Ref<Slider> LevelSlider;
    Ref<Button> ChangeWorldButton;
    Ref<Image> ChangeWorldButtonIcon;
    Ref<Button> LevelObjects, LevelSpeed, LevelFans;
    Ref<Image> LevelObjectsView, LevelSpeedView, LevelFansView;
    SpriteRef SpriteButtonGreen, SpriteButtonGray;
    Ref<Button> LevelObjectsD, LevelSpeedD, LevelFansD;
    Ref<Button> LevelObjectsI, LevelSpeedI, LevelFansI;
    Ref<Button> ResetButton;
    Ref<Text> LableLevelObjects, LableLevelOSpeed, LableLevelFans;
    Ref<Text> LevelObjectsPrice, LevelSpeedPrice, LevelFansPrice;
    Ref<Button> OptionsButton;
    Ref<GameObject> OptionsGo;
    Ref<Toggle> ToggleMusic;                 // on = music off
    Ref<Toggle> ToggleVibro;                 // on = vibration off
    Ref<Button> ExportButton, ImportButton;  // in the options panel
    Ref<::TransferWindow> TransferWindow;
    // Shown once a tour can be taken, and for good after the first.
    Ref<Button> TourButton;
    Ref<::TourWindow> TourWindow;
    Ref<Button> MilestonesButton, StatisticsButton;  // in the options panel
    Ref<::MilestonesWindow> MilestonesWindow;
    Ref<::StatisticsWindow> StatisticsWindow;
    Ref<ObjectPool> TapPool;  // its node's first child is the tap-mark template
    Ref<::LevelUpWindow> LevelUpWindow;
    Ref<::WorldSelectionWindow> WorldSelectionWindow;
    Ref<::WelcomeBackWindow> WelcomeBackWindow;
    Ref<ParticleSystem> SfxObject, SfxOSpeed, SfxFans;
    Ref<::BonusButtonView> BonusButtonView;
    Ref<::ActiveBonusesView> ActiveBonusesView;
    Ref<::FlyBonusController> FlyBonusController;
    Ref<GameObject> Tutor1, Tutor2, Tutor3;
    Ref<ParticleSystem> ObjectUpSfx;
    Ref<GameObject> DebugUI;
    bool EnableDebugUI = false;
    // The glass panels of the top bar and the tray take the current world's colour, so that they
    // stand out of each world's backdrop; a world without one keeps the panels as they are.
    std::vector<Ref<Image>> HudPanels;
    std::vector<Color> HudPanelColors;

    // Creation: the control listeners, once for the window's life.
    void Awake() override;
    // The first welcome-back check: after the save is loaded, before anything of this run saves.
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    // Developer commands by name: "AddMoney", "ChangeType", "CheckWelcomeBack".
    bool CallByName(std::string_view method) override;

    void Init();
    void UpdateMoney();
    void UpdateLables();
    void MoneyUpdateHandler() { _needUpdateMoney = true; }
    void TapCallback(Vec2 posTap);
    void ClickOptions();
    void MusicChange(bool isOn);
    void VibroChange(bool isOn);
    void ClickReset();
    void ClickExport();
    void ClickImport();
    void ChangeType(int type);
    void AddMoney();

    // Upgrades.
    void UpdatePrices();
    void CheckEnoughPrices();
    void SetButtonView(Image* buttonView, bool isActive);
    // A press on a buy button that cannot be pressed: it shakes its head and says what is missing.
    void RefusePurchase(Button& button);
    void ClickLevelObjects();
    void ClickLevelSpeed();
    void ClickLevelFans();
    void ClickLevelObjectsI();
    void ClickLevelSpeedI();
    void ClickLevelFansI();
    void ClickLevelObjectsD();
    void ClickLevelSpeedD();
    void ClickLevelFansD();

    void ClickLevelUp();
    void CheckWelcomeBack();
    void ClickChangeWorld();

    bool needUpdateMoney() const { return _needUpdateMoney; }

private:
    static SaveData& Save();
    // The managers, kept: for what runs every frame that money changes.
    MainManager& Manager();
    SaveData& LiveSave();
    static UpgradesData& Upgrades();
    static const UpgradeStaticData& Caps();
    static void SaveNow();
    void Vibrate();
    // The seconds of the last save, from its text in this culture or else from the stamp beside it.
    bool LastPlaySeconds(double& seconds);

    Ref<MainManager> _manager;
    Ref<::Storage> _storage;
    bool _needUpdateMoney = false;
    bool _lostFocus = false;
    // What the labels show, so that a refresh writes only what changed.
    MoneyTextCache _moneyText;
    int _levelShown = -1;
};
