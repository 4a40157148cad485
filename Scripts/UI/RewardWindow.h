#pragma once
// Base of the reward windows: the close button claims the reward once, the ad-claim button three
// times after a watched video. What the reward is, and what else a claim does, is each window's own.
#include "Engine/UI.h"
#include "Scripts/UI/AdsWindowButton.h"
#include "Scripts/UI/BaseWindow.h"

class RewardWindow : public BaseWindow {
public:
    Ref<Button> ClaimAdsButton;
    Ref<Button> CloseButton;
    Ref<::AdsWindowButton> AdsWindowButton;
    Ref<Text> RewardAmount;

    void OnAwake() override;
    // Pays the reward times factor and saves.
    virtual void ClaimReward(float factor) = 0;

protected:
    // Brings a new RewardAmount on screen in the frame it is set; cycleObject also switches the
    // label's object off and on again.
    void RebuildRewardAmount(bool cycleObject);

private:
    void ClickCloseButton();
    void ClickClaimAds();
};
