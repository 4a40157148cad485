#pragma once
// The hub of the game: configuration, the eight events, the speed share, taps, bonus timers, passive
// experience, money and the player-level formulas.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Event.h"
#include "Engine/Input.h"
#include "Engine/ObjectPool.h"
#include "Scripts/Data/Progression.h"
#include "Scripts/Data/StaticData.h"
#include "Scripts/Managers/IBalanceLogic.h"
#include "Scripts/Managers/Singlton.h"
#include "Scripts/MyUtils.h"

class World;
class MainWindow;
class Storage;
struct SaveData;
struct ProgressData;

enum class GameVer { Version1 = 0, Version2 = 1 };

class MainManager : public Singleton<MainManager> {
public:
    Event<> OnChangeLevelObjects;
    Event<> OnChangeLevelSpeed;
    Event<> OnChangeLevelFans;
    Event<> OnChangeWorld;
    Event<> OnCatchCoin;
    Event<> OnChangeMoney;
    Event<> OnActivateBonus;
    Event<Vec2> OnTapOnScreen;
    Ref<ObjectPool> MoneyTextPool;
    GameVer TypeOfGame = GameVer::Version1;
    Vec3 MoveVector{0, 0, -1};
    float BonusMoneyLeftTime = 0;
    float BonusSpeedLeftTime = 0;
    float BonusFansLeftTime = 0;
    Ref<World> CurrentWorld;
    Ref<::MainWindow> MainWindow;
    float CurrentTapSpeed = 0;
    std::shared_ptr<IBalanceLogic> BalanceLogic;
    bool Harry = false;
    ::StaticData StaticData;
    // The long game's numbers: tours, fame and milestones.
    ::Progression Progression;

    void Init() override;
    void AfterInit() override;
    void ReCreateWorld();
    void Update() override;
    float ShareSpeed() const;

    double GetCurrentMoney() const;
    void ChangeMoney(double changeValue);
    double GetNextPlayerLevelPrice() const;
    double GetNextPlayerLevelReward() const;
    double GetPlayerLevelReward(int level) const;

    // Tours: open once the last world is; they start every world again for fame that lifts every coin.
    bool CanTour() const;
    // The stars a tour would give now: the money of this tour's and the banked milestones', to the cap.
    int32_t TourGain() const;
    // What every coin pays times; exactly 1 before the first tour.
    double CoinFactor() const;
    void GoOnTour();
    // The figure a milestone counts, as it stands now.
    double MilestoneValue(MilestoneStat stat) const;

    // Test access to the private steps.
    void HandleTouchForTest(int fingerId, Vec3 position, TouchPhase phase) { HandleTouch(fingerId, position, phase); }
    float timeToAddExp() const { return _timeToAddExp; }

private:
    void HandleTouch(int touchFingerId, Vec3 touchPosition, TouchPhase touchPhase);
    void CatchCoinCallback();
    // The save, through a held storage: fans and coins ask for the speed share every frame.
    ::SaveData& Save() const;
    ProgressData& Progress() const;
    // Time played, income a minute and milestones; none of it touches the game's own rules.
    void CountPlay(float dt);
    void CheckMilestones();

    mutable Ref<Storage> _storage;
    // Worked out once a level: every caught coin and every refresh of the level bar asks for it.
    mutable int _priceLevel = -1;
    mutable double _nextLevelPrice = 0;
    mutable int32_t _factorFame = 0;
    mutable double _factorStarBonus = 0;
    mutable double _coinFactor = 1;
    MoneyTextCache _coinText{"$ "};
    // The milestones reached, by their place in the designers' list, and the names they were found from.
    std::vector<bool> _reachedFlags;
    std::vector<std::string> _reachedNames;

    float _timeToAddExp = 1;
    float _timeToCheckMilestones = 1;
    float _playFraction = 0;
    float _minuteTime = 0;
    double _minuteEarned = 0;
};
