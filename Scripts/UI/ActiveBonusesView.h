#pragma once
// Which x2 bonuses run, each with a minutes:seconds countdown refreshed once a second.
#include <string>

#include "Engine/UI.h"

class ActiveBonusesView : public Component {
public:
    Ref<GameObject> BonusSpeed;
    Ref<GameObject> BonusFans;
    Ref<GameObject> BonusMoney;
    Ref<Text> TimeSpeed;
    Ref<Text> TimeFans;
    Ref<Text> TimeMoney;
    const float colldown = 1;  // seconds of game time between refreshes

    void Init();
    void OnChangeBonus();
    void UpdateTimers();
    void ManualUpdateTimers();

    // "MM:SS" of a running timer: whole minutes and the remainder's whole seconds, two digits at least.
    static std::string CountdownText(float seconds);
};
