#pragma once
// The welcome-back reward for the time away: once through the close button, three times after a
// watched video. The amount is kept, so a late video reward pays what was shown.
#include "Scripts/UI/RewardWindow.h"

class WelcomeBackWindow : public RewardWindow {
public:
    void OnShow() override;
    void SetReward(double moneyReward);
    void ClaimReward(float factor) override;
    double reward() const { return _reward; }

private:
    double _reward = 0;
};
