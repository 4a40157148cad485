#include "Content/SoundDirector.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/App.h"
#include "Engine/Audio/Audio.h"
#include "Content/Worlds.h"
#include "Scripts/Gameplay/World.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/BonusButtonView.h"
#include "Scripts/UI/FlyBonusController.h"
#include "Scripts/UI/LevelUpWindow.h"
#include "Scripts/UI/MainWindow.h"
#include "Scripts/UI/RewardWindow.h"

namespace {
constexpr const char* kEffects[] = {"Coin",    "Tap",        "Purchase",    "Refused",    "LevelUp",
                                    "Reward",  "WindowOpen", "WindowClose", "BonusOffer", "FlyBonus",
                                    "AdStart", "AdVideo",    "AdEnd"};

int Level(const UpgradesData& u, int kind) {
    return kind == 0 ? u.LevelCountObjects : kind == 1 ? u.LevelSpeed : u.LevelFans;
}
}  // namespace

const char* SoundDirector::TrackOf(int world) {
    return WorldRowOf(std::clamp(world, 0, static_cast<int>(WorldRows().size()) - 1)).music;
}

void SoundDirector::Awake() {
    audio_ = app().service<Audio>();
    if (audio_) {
        // A sound the game asks for must be in the bank: found out at start, not when it first plays.
        for (const char* name : kEffects)
            if (audio_->bank().FindEffect(name) < 0) throw std::runtime_error(std::string("Sounds: no effect ") + name);
        for (const WorldRow& world : WorldRows())
            if (audio_->bank().FindMusic(world.music) < 0)
                throw std::runtime_error(std::string("Sounds: no music ") + world.music);
    }
    // A new start of the app begins in the foreground, whatever the last one ended in.
    if (audio_) audio_->SetPaused(!app().hasFocus());
    std::optional<std::string> stored = app().store().GetString(kEffectsKey);
    const bool on = !stored || *stored != "0";
    if (audio_) audio_->SetEffectsOn(on);
    if (ToggleEffects) {
        ToggleEffects->SetIsOnWithoutNotify(!on);
        ToggleEffects->onValueChanged.AddListener([this](bool isOn) { EffectsChange(isOn); });
    }
}

void SoundDirector::EffectsChange(bool isOn) {
    SettingsStore& store = app().store();
    store.SetString(kEffectsKey, isOn ? "0" : "1");
    store.Save();
    if (audio_) audio_->SetEffectsOn(!isOn);
}

void SoundDirector::Start() {
    if (!audio_ || !Window) return;
    MainWindow& w = *Window;
    // Added after the window's own listeners, so each runs once the purchase has happened or not.
    w.LevelObjects->onClick.AddListener([this] { ClickBuy(0); });
    w.LevelSpeed->onClick.AddListener([this] { ClickBuy(1); });
    w.LevelFans->onClick.AddListener([this] { ClickBuy(2); });

    // Any button pressed while it cannot be pressed: a locked world, an unaffordable upgrade.
    std::vector<Button*> buttons;
    scene().FindObjectsOfType(buttons, true);
    for (Button* b : buttons) b->onRefused.AddListener([this] { Play("Refused"); });

    // A reward is claimed by its close button at once, or by its ad button once the video paid.
    std::vector<RewardWindow*> rewards;
    scene().FindObjectsOfType(rewards, true);
    for (RewardWindow* r : rewards) {
        if (dynamic_cast<LevelUpWindow*>(r)) continue;  // the level-up has its fanfare instead
        r->CloseButton->onClick.AddListener([this] { Play("Reward"); });
        r->ClaimAdsButton->onClick.AddListener([this] { rewardVideo_ = true; });
    }
    std::vector<BaseWindow*> windows;
    scene().FindObjectsOfType(windows, true);
    for (BaseWindow* b : windows) {
        windows_.emplace_back(b);
        open_.push_back(b->isWindowActive());
    }

    if (app().hasAds()) {
        // The ad service outlives this scene (a reset reloads it): the listeners go in OnDestroy.
        RewardedEvents& ads = app().ads().Rewarded;
        displayed_ = ads.OnAdDisplayedEvent.AddListener([this](const std::string&, const AdInfo&) {
            Play("AdStart");
            Play("AdVideo");  // the house video is a silent overlay with a countdown: this is its own sound
        });
        hidden_ = ads.OnAdHiddenEvent.AddListener([this](const std::string&, const AdInfo&) {
            Play("AdEnd");
            rewardVideo_ = false;
        });
        rewarded_ = ads.OnAdReceivedRewardEvent.AddListener([this](const std::string&, const Reward&, const AdInfo&) {
            if (rewardVideo_) rewardDue_ = true;
        });
    }
    const SaveData& save = Storage::Instance()->SaveData;
    level_ = save.PlayerLevel;
    Update();
}

void SoundDirector::OnDestroy() {
    if (app().hasAds()) {
        RewardedEvents& ads = app().ads().Rewarded;
        if (displayed_) ads.OnAdDisplayedEvent.RemoveListener(displayed_);
        if (hidden_) ads.OnAdHiddenEvent.RemoveListener(hidden_);
        if (rewarded_) ads.OnAdReceivedRewardEvent.RemoveListener(rewarded_);
    }
}

void SoundDirector::OnApplicationFocus(bool hasFocus) {
    if (audio_) audio_->SetPaused(!hasFocus);
}

void SoundDirector::Play(const char* effect, float pan) {
    if (audio_) audio_->PlayEffect(effect, pan);
}

float SoundDirector::PanOf(float screenX) const {
    const float width = static_cast<float>(std::max(1, app().screen().width));
    return std::clamp(screenX / width * 2.f - 1.f, -1.f, 1.f) * 0.6f;
}

void SoundDirector::Listen() {
    MainManager* mm = MainManager::Instance();
    mm->OnCatchCoin += [this] { Play("Coin"); };
    mm->OnTapOnScreen += [this](Vec2 at) { Play("Tap", PanOf(at.x)); };
}

void SoundDirector::ClickBuy(int kind) {
    const SaveData& save = Storage::Instance()->SaveData;
    const UpgradesData& now = save.Worlds[static_cast<size_t>(save.CurrentWorld)].Upgrades;
    const bool bought = upgradeWorld_ == save.CurrentWorld && Level(now, kind) > upgrades_[kind];
    Play(bought ? "Purchase" : "Refused");
    upgrades_[kind] = Level(now, kind);
}

void SoundDirector::Update() {
    if (!audio_) return;
    MainManager* mm = MainManager::Instance();
    if (!mm) return;
    const SaveData& save = Storage::Instance()->SaveData;

    if (mm->CurrentWorld && mm->CurrentWorld.get() != world_.get()) {
        world_ = mm->CurrentWorld;
        Listen();
    }
    audio_->SetMusicVolume(save.Settings.Music);
    audio_->PlayMusic(TrackOf(save.CurrentWorld));

    // What happened under a video or in the background sounds once the game is heard again.
    if (audio_->paused()) return;
    if (rewardDue_) Play("Reward");
    rewardDue_ = false;

    upgradeWorld_ = save.CurrentWorld;
    const UpgradesData& u = save.Worlds[static_cast<size_t>(save.CurrentWorld)].Upgrades;
    for (int k = 0; k < 3; ++k) upgrades_[k] = Level(u, k);

    if (save.PlayerLevel > level_) Play("LevelUp");
    level_ = save.PlayerLevel;

    // Windows and panels by what is on screen, so every way of opening one sounds the same.
    bool opened = false, closed = false;
    for (size_t i = 0; i < windows_.size(); ++i) {
        const bool open = windows_[i] && windows_[i]->isWindowActive();
        if (open != static_cast<bool>(open_[i])) (open ? opened : closed) = true;
        open_[i] = open;
    }
    MainWindow& w = *Window;
    const bool options = w.OptionsGo && w.OptionsGo->activeSelf();
    if (options != optionsOpen_) (options ? opened : closed) = true;
    optionsOpen_ = options;
    if (opened) Play("WindowOpen");
    if (closed) Play("WindowClose");

    const bool offer = w.BonusButtonView && w.BonusButtonView->BonusButton &&
                       w.BonusButtonView->BonusButton->gameObject().activeInHierarchy();
    if (offer && !offerShown_) Play("BonusOffer");
    offerShown_ = offer;
    const bool fly = w.FlyBonusController && w.FlyBonusController->FlyButton &&
                     w.FlyBonusController->FlyButton->gameObject().activeInHierarchy();
    if (fly && !flyShown_) Play("FlyBonus");
    flyShown_ = fly;
}
