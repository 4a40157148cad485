#pragma once
// The flying bonus's reward: R = the level reward curve one level below the player's, once on
// closing, three times after a watched video.
#include "Scripts/UI/RewardWindow.h"

class FlyRewardWindow : public RewardWindow {
public:
    void OnShow() override;
    void ClaimReward(float factor) override;
    // R, computed anew each time.
    double Reward() const;
};
