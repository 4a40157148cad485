#pragma once
// The welcome-back reward for the time away: once through the close button, three times after a
// watched video. The amount is kept, so a late video reward pays what was shown.
#include "Platform/UI.h"
#include "Scripts/UI/AdsWindowButton.h"
#include "Scripts/UI/BaseWindow.h"

class WelcomeBackWindow : public BaseWindow {
public:
    Ref<Button> ClaimAdsButton;
    Ref<Button> CloseButton;
    Ref<::AdsWindowButton> AdsWindowButton;
    Ref<Text> RewardAmount;

    void OnAwake() override;
    void OnShow() override;
    void SetReward(double moneyReward);
    void ClaimReward(float factor);
    double reward() const { return _reward; }

private:
    void ClickCloseButton();
    void ClickClaimAds();

    double _reward = 0;
};
