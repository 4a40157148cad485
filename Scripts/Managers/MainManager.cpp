#include "Scripts/Managers/MainManager.h"

#include <algorithm>
#include <cmath>

#include "Engine/App.h"
#include "Engine/ExactMath.h"
#include "Engine/Log.h"
#include "Scripts/Managers/CommonWorldBalance.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"
#include "Engine/UI.h"
#include "Scripts/Gameplay/World.h"
#include "Scripts/UI/MainWindow.h"

namespace {
// The tuning constants are 32-bit floats used in 64-bit formulas: their widened values are part of
// the results.
constexpr double kLevelPriceBase = static_cast<double>(1.6f);
constexpr double kLevelRewardBase = static_cast<double>(1.45f);
constexpr double kRewardCurveBase = static_cast<double>(1.4f);
}  // namespace

float SpeedFactorInfo::GetValueByShare(float share, bool useTapSpeed) const {
    return GetValueByShare(share, useTapSpeed, MainManager::Instance()->CurrentTapSpeed);
}

void MainManager::Init() {
    Singleton::Init();
    StaticData = ::StaticData::LoadForApp(app());
    // Levels beyond the caps would overrun the fan plan and the upgrade tables.
    Storage::Instance()->FitToConfiguration(StaticData);
    Progression = ::Progression::LoadForApp(app());
    Storage::Instance()->FitToProgression(Progression);
    app().screen().neverSleep = true;
}

void MainManager::AfterInit() {
    Singleton::AfterInit();
    // The balance gets a way to fetch the save, not a copy, so its prices follow each upgrade and
    // change of world.
    BalanceLogic = std::make_shared<CommonWorldBalance>([this]() -> const ::SaveData& { return Save(); });
    ReCreateWorld();
}

void MainManager::ReCreateWorld() {
    // Drops the listeners of the old world before it is destroyed. Clearing must precede the two
    // Init calls below, or whatever they register would be lost.
    OnChangeLevelObjects.Clear();
    OnChangeLevelSpeed.Clear();
    OnChangeLevelFans.Clear();
    OnChangeWorld.Clear();
    OnCatchCoin.Clear();
    OnChangeMoney.Clear();
    OnActivateBonus.Clear();
    OnTapOnScreen.Clear();

    if (World* old = CurrentWorld.get()) scene().Destroy(&old->gameObject());
    MainWindow->Init();
    const GameObject* tpl = StaticData.WorldsStatic[Save().CurrentWorld].World.object;
    GameObject* world = scene().Instantiate(*tpl, Vec3{0, 0, 0}, Quat::Identity(), nullptr);
    CurrentWorld = world->GetComponent<World>();
    CurrentWorld->Init();
    // Clear removed this callback as well, so each rebuild adds it again, exactly once; a second
    // registration would pay every coin twice.
    OnCatchCoin += [this] { CatchCoinCallback(); };
}

void MainManager::Update() {
    Input& input = app().input();
    for (const Touch& touch : input.touches)
        HandleTouch(touch.fingerId, Vec3{touch.position.x, touch.position.y, 0}, touch.phase);
    if (input.touches.empty()) {
        Vec3 mouse{input.mousePosition.x, input.mousePosition.y, 0};
        if (input.mouseDown) HandleTouch(-1, mouse, TouchPhase::Began);
        if (input.mouseHeld) HandleTouch(-1, mouse, TouchPhase::Moved);
        if (input.mouseUp) HandleTouch(-1, mouse, TouchPhase::Ended);
    }

    const float dt = app().time().deltaTime;
    if (CurrentTapSpeed > 0) {
        float t = CurrentTapSpeed - dt * StaticData.MaxTapSpeed / StaticData.TimeToZeroTapSpeed;
        CurrentTapSpeed = t < 0 ? 0.f : std::min(t, 1.f);
    }

    for (float* timer : {&BonusMoneyLeftTime, &BonusSpeedLeftTime, &BonusFansLeftTime}) {
        if (*timer > 0) *timer -= dt;
        else *timer = 0;
    }

    CountPlay(dt);

    _timeToAddExp -= dt;
    if (_timeToAddExp >= 0) return;
    _timeToAddExp = 1;
    ::SaveData& save = Save();
    for (int i = 0; i < ::SaveData::kWorldCount; ++i) {
        if (i == save.CurrentWorld) break;
        if (save.PlayerLevel >= StaticData.WorldsStatic[i].WorldRequestLevel - 1) {
            const UpgradesData& u = save.Worlds[i].Upgrades;
            double coin = BalanceLogic->GetFansGiveMoney(-1);
            // Fame lifts this experience as it lifts the coins, or the levels it carries would be a wait
            // no tour shortens; before the first tour nothing is multiplied.
            if (Progress().Fame > 0) coin *= CoinFactor();
            save.Experience += coin * (u.LevelFans + u.LevelSpeed + 2) / 60;
        }
    }
}

void MainManager::HandleTouch(int touchFingerId, Vec3 touchPosition, TouchPhase touchPhase) {
    if (touchPhase != TouchPhase::Began) return;
    UiSystem* ui = app().ui();
    // One look for the mouse too: its id is -1, so the touch's test is the mouse's test.
    if (ui && ui->IsPointerOverGameObject(touchFingerId)) return;
    if (OnTapOnScreen.HasListeners()) OnTapOnScreen.Invoke(Vec2{touchPosition.x, touchPosition.y});
    CurrentTapSpeed = StaticData.MaxTapSpeed;
    ++Progress().Statistics.Taps;
    if (Save().Settings.Vibro) app().haptics().LightImpact();
}

::SaveData& MainManager::Save() const { return Storage::Instance(_storage)->SaveData; }

ProgressData& MainManager::Progress() const { return Storage::Instance(_storage)->Progress; }

float MainManager::ShareSpeed() const {
    if (Harry) return 2;
    const ::SaveData& save = Save();
    // Both sides are cast first, since whole-number division would give 0 for each level below the
    // cap; level 5 of 10 gives 0.5.
    return static_cast<float>(save.Worlds[save.CurrentWorld].Upgrades.LevelSpeed) /
           static_cast<float>(StaticData.WorldsStatic[save.CurrentWorld].UpgradesStatic.MaxLevelSpeed);
}

double MainManager::GetCurrentMoney() const {
    const ::SaveData& save = Save();
    return save.Worlds[save.CurrentWorld].Money;
}

void MainManager::ChangeMoney(double changeValue) {
    ::SaveData& save = Save();
    double& money = save.Worlds[save.CurrentWorld].Money;
    const double before = money;
    const double changed = money + changeValue;
    // Money stays a number the save can hold: past the largest either way it stops there, and a change
    // that is no number at all is refused.
    if (std::isnan(changed)) {
        Log::Error("a change of money that is not a number was refused");
        return;
    }
    money = std::clamp(changed, -::SaveData::kMaxMoney, ::SaveData::kMaxMoney);
    // What was earned, as the purse took it.
    if (const double earned = money - before; earned > 0) {
        StatisticsData& stats = Progress().Statistics;
        stats.MoneyThisTour += earned;
        stats.MoneyAllTime += earned;
        _minuteEarned += earned;
    }
    if (OnChangeMoney.HasListeners()) OnChangeMoney.Invoke();
}

double MainManager::GetNextPlayerLevelPrice() const {
    const int level = Save().PlayerLevel;
    if (level != _priceLevel) {
        _nextLevelPrice = exact::Pow(kLevelPriceBase, level + 1) * 150;
        _priceLevel = level;
    }
    return _nextLevelPrice;
}

double MainManager::GetNextPlayerLevelReward() const {
    return exact::Pow(kLevelRewardBase, Save().PlayerLevel + 1) * 150 + 600;
}

double MainManager::GetPlayerLevelReward(int level) const {
    return exact::Pow(kRewardCurveBase, level + 1) * 150 + 600;
}

void MainManager::CatchCoinCallback() {
    double v = BalanceLogic->GetFansGiveMoney(-1);
    // Before the first tour a coin is not multiplied at all, so it pays exactly what it always did.
    if (Progress().Fame > 0) v *= CoinFactor();
    if (BonusMoneyLeftTime > 0) v = v + v;
    ++Progress().Statistics.CoinsCaught;
    ::SaveData& save = Save();
    if (save.PlayerLevel < StaticData.WorldsStatic[::SaveData::kWorldCount - 1].WorldRequestLevel - 2 &&
        save.Experience < GetNextPlayerLevelPrice())
        save.Experience += v;
    ChangeMoney(v);
    if (!MoneyTextPool) return;
    GameObject& poolNode = MoneyTextPool->gameObject();
    if (poolNode.childCount() == 0) return;
    GameObject* text = MoneyTextPool->Spawn(*poolNode.child(0), &poolNode);
    if (!text) return;
    if (Text* label = text->GetComponentInChildren<Text>()) label->text = _coinText.Get(v);
    text->SetAsLastSibling();
}
