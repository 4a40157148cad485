/*
 * Drives the main screen: money, player level, upgrade labels, hints, options and the way into the
 * other windows. Awake connects the controls, and Init draws the first state and subscribes to
 * MainManager's events, which later redraw the parts they concern. Money is redrawn from Update,
 * behind a flag. The save is shared with the rest of the game through Storage and changed in
 * place; SaveNow writes it out. Start and a return to focus both check for a welcome-back reward.
 */
#include "Scripts/UI/MainWindow.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "Engine/Animator.h"
#include "Engine/App.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"
#include "Scripts/UI/ActiveBonusesView.h"
#include "Scripts/UI/BonusButtonView.h"
#include "Scripts/UI/FlyBonusController.h"
#include "Scripts/UI/LevelUpWindow.h"
#include "Scripts/UI/MilestonesWindow.h"
#include "Scripts/UI/StatisticsWindow.h"
#include "Scripts/UI/TourWindow.h"
#include "Scripts/UI/TransferWindow.h"
#include "Scripts/UI/WelcomeBackWindow.h"
#include "Scripts/UI/WorldSelectionWindow.h"

namespace {
// The welcome-back reward: more than 3 minutes away pays, at most an hour counts, two level
// rewards an hour.
constexpr double kMinAbsence = 180;
constexpr double kMaxAbsence = WelcomeBackWindow::kLongestAbsence;
}  // namespace

SaveData& MainWindow::Save() { return Storage::Instance()->SaveData; }
MainManager& MainWindow::Manager() { return *MainManager::Instance(_manager); }
// Uses the held reference, as Manager does, for UpdateMoney, which runs again and again during
// play.
SaveData& MainWindow::LiveSave() { return Storage::Instance(_storage)->SaveData; }

// Returns a reference into the save for the current world, so a change through it changes the
// save. Caps gives the static data of the same world.
UpgradesData& MainWindow::Upgrades() {
    SaveData& save = Save();
    return save.Worlds.at(save.CurrentWorld).Upgrades;
}

const UpgradeStaticData& MainWindow::Caps() {
    return MainManager::Instance()->StaticData.WorldsStatic.at(Save().CurrentWorld).UpgradesStatic;
}

void MainWindow::SaveNow() {
    Storage* storage = Storage::Instance();
    storage->Save_Internal(storage->SaveData);
}

void MainWindow::Vibrate() {
    if (Save().Settings.Vibro) app().haptics().LightImpact();
}

void MainWindow::Awake() {
    LevelUp->onClick.AddListener([this] { ClickLevelUp(); });
    ChangeWorldButton->onClick.AddListener([this] { ClickChangeWorld(); });
    LevelObjects->onClick.AddListener([this] { ClickLevelObjects(); });
    LevelSpeed->onClick.AddListener([this] { ClickLevelSpeed(); });
    LevelFans->onClick.AddListener([this] { ClickLevelFans(); });
    LevelObjectsD->onClick.AddListener([this] { ClickLevelObjectsD(); });
    LevelSpeedD->onClick.AddListener([this] { ClickLevelSpeedD(); });
    LevelFansD->onClick.AddListener([this] { ClickLevelFansD(); });
    LevelObjectsI->onClick.AddListener([this] { ClickLevelObjectsI(); });
    LevelSpeedI->onClick.AddListener([this] { ClickLevelSpeedI(); });
    LevelFansI->onClick.AddListener([this] { ClickLevelFansI(); });
    ResetButton->onClick.AddListener([this] { ClickReset(); });
    OptionsButton->onClick.AddListener([this] { ClickOptions(); });
    ToggleVibro->onValueChanged.AddListener([this](bool isOn) { VibroChange(isOn); });
    ToggleMusic->onValueChanged.AddListener([this](bool isOn) { MusicChange(isOn); });
    ExportButton->onClick.AddListener([this] { ClickExport(); });
    ImportButton->onClick.AddListener([this] { ClickImport(); });
    TourButton->onClick.AddListener([this] { TourWindow->ShowWindow(); });
    MilestonesButton->onClick.AddListener([this] {
        OptionsGo->SetActive(false);
        MilestonesWindow->ShowWindow();
    });
    StatisticsButton->onClick.AddListener([this] {
        OptionsGo->SetActive(false);
        StatisticsWindow->ShowWindow();
    });
    for (Button* buy : {LevelObjects.get(), LevelSpeed.get(), LevelFans.get()}) {
        // The listener holds a Ref instead of the raw pointer, so a button that no longer exists
        // is skipped.
        Ref<Button> button(buy);
        buy->onRefused.AddListener([this, button] {
            if (Button* b = button.get()) RefusePurchase(*b);
        });
    }
    // Open within the rebuild itself: the page's reader never sees the options gone, and so keeps the
    // keyboard's place.
    if (app().TakeReloadNote() == kOptionsStayOpen) OptionsGo->SetActive(true);
}

void MainWindow::Start() { CheckWelcomeBack(); }

void MainWindow::Init() {
    SaveData& save = Save();
    MainManager* mm = MainManager::Instance();
    const StaticData& config = mm->StaticData;
    if (!save.Player.HideTutor1) Tutor1->SetActive(true);
    // The second world's required level is a displayed one, hence the minus 1: a requirement of 5
    // is met at stored level 4. UpdateMoney and ClickChangeWorld use the same test.
    if (!save.Player.HideTutor2 && save.PlayerLevel >= config.WorldsStatic.at(1).WorldRequestLevel - 1)
        Tutor2->SetActive(true);
    UpdateLables();
    UpdatePrices();
    CheckEnoughPrices();
    UpdateMoney();

    // Subscribed after the first draw above. An upgrade of any of the three kinds redraws all
    // labels and prices, and only the objects upgrade also plays this sound.
    mm->OnChangeLevelObjects += [this] { UpdateLables(); };
    mm->OnChangeLevelSpeed += [this] { UpdateLables(); };
    mm->OnChangeLevelFans += [this] { UpdateLables(); };
    mm->OnChangeLevelObjects += [this] { UpdatePrices(); };
    mm->OnChangeLevelSpeed += [this] { UpdatePrices(); };
    mm->OnChangeLevelFans += [this] { UpdatePrices(); };
    mm->OnChangeLevelObjects += [this] { ObjectUpSfx->Play(); };
    mm->OnChangeMoney += [this] { MoneyUpdateHandler(); };
    mm->OnTapOnScreen += [this](Vec2 posTap) { TapCallback(posTap); };

    // A stored setting that differs from the switch raises its handler, which writes it back in its
    // normal form and saves.
    ToggleMusic->SetIsOn(save.Settings.Music <= 0.01f);
    // Both switches mean "off" when on, so the stored values are turned round here and again in
    // their handlers.
    ToggleVibro->SetIsOn(!save.Settings.Vibro);

    ChangeWorldButtonIcon->sprite = config.WorldsStatic.at(save.CurrentWorld).WorldIcon.sprite;
    // A world without a colour of its own leaves the panels as the scene made them.
    if (save.CurrentWorld >= 0 && static_cast<size_t>(save.CurrentWorld) < HudPanelColors.size())
        for (const Ref<Image>& panel : HudPanels)
            if (Image* image = panel.get()) image->color = HudPanelColors[static_cast<size_t>(save.CurrentWorld)];

    BonusButtonView->Init();
    ActiveBonusesView->Init();
    FlyBonusController->Init();
}

void MainWindow::UpdateMoney() {
    SaveData& save = LiveSave();
    MainManager* mm = &Manager();
    MoneyText->text = _moneyText.Get(save.Worlds.at(save.CurrentWorld).Money);
    const double price = mm->GetNextPlayerLevelPrice();
    // The level-up button needs more experience than the price. At exactly the price the slider is
    // full, but the button is still hidden.
    if (save.Experience > price) {
        LevelUp->gameObject().SetActive(true);
        LevelInfo->SetActive(false);
        if (!save.Player.HideTutor3 && save.PlayerLevel <= 1 && !LevelUpWindow->gameObject().activeSelf())
            Tutor3->SetActive(true);
    } else {
        LevelUp->gameObject().SetActive(false);
        LevelInfo->SetActive(true);
        // The text is formatted again only when the level changes; the stored level 0 reads as 1.
        if (save.PlayerLevel != _levelShown) {
            LevelText->text = app().strings().Format("level.short", {std::to_string(save.PlayerLevel + 1)});
            _levelShown = save.PlayerLevel;
        }
        // The strict test above keeps this fraction at 1 or below: 50 of 200 gives 0.25.
        LevelSlider->SetValue(static_cast<float>(save.Experience / price));
    }
    if (!save.Player.HideTutor2 && save.PlayerLevel >= mm->StaticData.WorldsStatic.at(1).WorldRequestLevel - 1)
        Tutor2->SetActive(true);
    // Once a tour has been made the button stays, even while the next tour is not yet possible.
    TourButton->gameObject().SetActive(mm->CanTour() || Storage::Instance(_storage)->Progress.Tours > 0);
}

void MainWindow::UpdateLables() {
    const UpgradesData& up = Upgrades();
    const Strings& strings = app().strings();
    LableLevelObjects->text = strings.Format("level.short", {std::to_string(up.LevelCountObjects + 1)});
    LableLevelOSpeed->text = strings.Format("level.short", {std::to_string(up.LevelSpeed + 1)});
    LableLevelFans->text = strings.Format("level.short", {std::to_string(up.LevelFans + 1)});
}

void MainWindow::Update() {
    // However often the flag was raised since the last frame, prices and money are redrawn once.
    if (_needUpdateMoney) {
        CheckEnoughPrices();
        UpdateMoney();
        _needUpdateMoney = false;
    }
    // Every frame with three fingers down, not once per gesture.
    if (app().input().touchCount() == 3 && EnableDebugUI) DebugUI->SetActive(!DebugUI->activeSelf());
}

void MainWindow::TapCallback(Vec2 posTap) {
    GameObject& poolNode = TapPool->gameObject();
    // The pool's first child is the template for the marks. New marks are moved to the end of the
    // siblings, so it keeps its place.
    if (const GameObject* tpl = poolNode.child(0)) {
        if (GameObject* mark = TapPool->Spawn(*tpl, &poolNode)) {
            mark->SetAsLastSibling();
            if (RectTransform* rt = mark->GetComponent<RectTransform>()) {
                const Screen& screen = app().screen();
                rt->SetAnchoredPosition({0, 0});
                // The tap becomes a fraction of the screen: 540 of a width of 1080 gives 0.5. With
                // both anchors there and no offset, the mark sits on that point whatever the
                // canvas scale.
                const Vec2 at{posTap.x / screen.width, posTap.y / screen.height};
                rt->SetAnchors(at, at);
            }
        }
    }
    SaveData& save = Save();
    if (!save.Player.HideTutor1) {
        // Changed in memory only; the next save writes it out.
        save.Player.HideTutor1 = true;
        Tutor1->SetActive(false);
    }
    // A tap outside the small options panel closes it, as a player expects; a press on another
    // control only presses that control.
    OptionsGo->SetActive(false);
}

void MainWindow::ClickOptions() { OptionsGo->SetActive(!OptionsGo->activeSelf()); }

void MainWindow::MusicChange(bool isOn) {
    // On stores 0 and off stores 1, which Init reads back by testing against 0.01.
    Save().Settings.Music = isOn ? 0.f : 1.f;
    SaveNow();
}

void MainWindow::VibroChange(bool isOn) {
    Save().Settings.Vibro = !isOn;
    SaveNow();
}

void MainWindow::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus) {
        // The stamp of this save marks the end of play for the welcome-back reward.
        SaveNow();
        // Pays only for a return that follows a loss of focus. A first focus at launch is ignored,
        // since Start makes that check.
        _lostFocus = true;
    } else if (_lostFocus) {
        // A phone returning from the background: the time away pays as after a restart.
        _lostFocus = false;
        CheckWelcomeBack();
    }
}

void MainWindow::ClickReset() {
    // A game that may not write leaves the save alone and does not reload either.
    if (!Storage::Instance()->MayWrite()) return;
    // The storage writes nothing more after the erasure; the reloaded scene brings a new storage.
    Storage::Instance()->ClearSaveData();
    app().ReloadActiveScene();
}

// The save code's window takes the options' place: the panel would stick out beside it.
void MainWindow::ClickExport() {
    OptionsGo->SetActive(false);
    TransferWindow->ShowExport();
}

void MainWindow::ClickImport() {
    OptionsGo->SetActive(false);
    TransferWindow->ShowImport();
}

void MainWindow::ChangeType(int) {
    MainManager* mm = MainManager::Instance();
    mm->TypeOfGame = mm->TypeOfGame == GameVer::Version1 ? GameVer::Version2 : GameVer::Version1;
    // No level has changed; the event is raised so that its listeners redraw labels and prices for
    // the other game type. The upgrade sound plays with it.
    if (mm->OnChangeLevelObjects.HasListeners()) mm->OnChangeLevelObjects.Invoke();
}

void MainWindow::AddMoney() {
    MainManager* mm = MainManager::Instance();
    // The amount comes from the reward at level 30, whatever the player's own level.
    mm->ChangeMoney(10 * mm->GetPlayerLevelReward(30));
}

bool MainWindow::CallByName(std::string_view method) {
    if (method == "AddMoney") AddMoney();
    else if (method == "ChangeType") ChangeType(0);
    else if (method == "CheckWelcomeBack") CheckWelcomeBack();
    else return false;
    // The result tells the caller whether the name was known.
    return true;
}

void MainWindow::ClickLevelUp() {
    // Once the window's object is active, the test in UpdateMoney keeps this hint from coming back
    // behind it.
    Tutor3->SetActive(false);
    LevelUpWindow->ShowWindow();
    Vibrate();
}

// Gives the last moment of play in seconds, from the save's date text or, failing that, from the
// stored stamp. On false, seconds is left as it was and must not be used.
bool MainWindow::LastPlaySeconds(double& seconds) {
    if (std::optional<DateTime> last = app().culture().ParseG(Save().LastTimePlay)) {
        seconds = last->ToSeconds();
        return true;
    }
    // The stamp's text no longer reads in this culture (the device's language changed): the storage
    // keeps the same moment beside it as plain seconds.
    std::optional<std::string> stamp = app().store().GetString(Storage::kStampKey);
    if (!stamp || stamp->empty()) return false;
    long long value = 0;
    const char* end = stamp->data() + stamp->size();
    auto [ptr, ec] = std::from_chars(stamp->data(), end, value);
    // The whole text must be a number: digits followed by anything else are refused rather than
    // read in part.
    if (ec != std::errc() || ptr != end) return false;
    seconds = static_cast<double>(value);
    return true;
}

// Offers the larger of two rewards, the stored untaken one and the one for the present absence.
// Without either, no window opens.
void MainWindow::CheckWelcomeBack() {
    // A reward shown before and never taken comes back; a longer absence since then may pay more.
    std::optional<WelcomeBackWindow::Pending> best = WelcomeBackWindow->StoredPending();
    double last = 0;
    if (LastPlaySeconds(last)) {
        const double absence = app().clock().Now().ToSeconds() - last;
        // A clock set back gives a negative absence: nothing.
        if (absence > kMinAbsence) {
            const double counted = std::min(kMaxAbsence, absence);
            const double levelReward = MainManager::Instance()->GetPlayerLevelReward(Save().PlayerLevel + 1);
            // The reward grows evenly with the counted time up to two level rewards at the cap.
            // Half the cap gives 0.5 * 2 = 1 level reward, and a longer absence than the cap still
            // gives 2.
            const double reward = counted * (levelReward + levelReward) / kMaxAbsence;
            // An equal reward keeps the stored one with its own time away. The new one carries the
            // full absence, not the capped time it is paid for.
            if (!best || reward > best->reward) best = WelcomeBackWindow::Pending{reward, absence};
        }
    }
    if (!best) return;
    WelcomeBackWindow->ShowWindow();
    WelcomeBackWindow->SetReward(best->reward);
    WelcomeBackWindow->SetAway(best->away);
}

void MainWindow::ClickChangeWorld() {
    WorldSelectionWindow->ShowWindow();
    SaveData& save = Save();
    // A press before the second world is within reach does not use up the hint; it still appears
    // when the level is high enough.
    if (!save.Player.HideTutor2 &&
        save.PlayerLevel >= MainManager::Instance()->StaticData.WorldsStatic.at(1).WorldRequestLevel - 1) {
        save.Player.HideTutor2 = true;
        Tutor2->SetActive(false);
    }
}
