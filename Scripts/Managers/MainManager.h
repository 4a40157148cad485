#pragma once
// The hub of the game: configuration, the eight events, the speed share, taps, bonus timers, passive
// experience, money and the player-level formulas.
#include <memory>

#include "Engine/Event.h"
#include "Engine/Input.h"
#include "Engine/ObjectPool.h"
#include "Scripts/Data/StaticData.h"
#include "Scripts/Managers/IBalanceLogic.h"
#include "Scripts/Managers/Singlton.h"

class World;
class MainWindow;
class Storage;
struct SaveData;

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

    // Test access to the private steps.
    void HandleTouchForTest(int fingerId, Vec3 position, TouchPhase phase) { HandleTouch(fingerId, position, phase); }
    float timeToAddExp() const { return _timeToAddExp; }

private:
    void HandleTouch(int touchFingerId, Vec3 touchPosition, TouchPhase touchPhase);
    void CatchCoinCallback();
    // The save, through a held storage: fans and coins ask for the speed share every frame.
    ::SaveData& Save() const;

    mutable Ref<Storage> _storage;

    float _timeToAddExp = 1;
};
