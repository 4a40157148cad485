#pragma once
// The level-up reward: the close button takes it once, the ad-claim button three times after a
// watched video. Either way the player level rises by one and experience starts again from 0.
#include "Scripts/UI/RewardWindow.h"

class LevelUpWindow : public RewardWindow {
public:
    Ref<Text> LevelReached;  // the level the claim brings

    void OnShow() override;
    void ClaimReward(float factor) override;
};
