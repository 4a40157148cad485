#pragma once
// The flying bonus's reward: R = the level reward curve one level below the player's, once on
// closing, three times after a watched video.
#include "Platform/UI.h"
#include "Scripts/UI/AdsWindowButton.h"
#include "Scripts/UI/BaseWindow.h"

class FlyRewardWindow : public BaseWindow {
public:
    Ref<Button> ClaimAdsButton;
    Ref<Button> CloseButton;
    Ref<::AdsWindowButton> AdsWindowButton;
    Ref<Text> RewardAmount;

    void OnAwake() override;
    void OnShow() override;
    void ClaimReward(float factor);
    // R, computed anew each time.
    double Reward() const;

private:
    void ClickCloseButton();
    void ClickClaimAds();
};
