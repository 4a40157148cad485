#pragma once
// Base of the reward windows: the close button claims the reward once, the ad-claim button three
// times after a watched video. What the reward is, and what else a claim does, is each window's own.
#include "Engine/Animator.h"
#include "Engine/UI.h"
#include "Scripts/UI/AdsWindowButton.h"
#include "Scripts/UI/BaseWindow.h"

class RewardWindow : public BaseWindow {
public:
    Ref<Button> ClaimAdsButton;
    Ref<Button> CloseButton;
    Ref<::AdsWindowButton> AdsWindowButton;
    Ref<Text> RewardAmount;
    Ref<Animator> CoinFlight;  // trigger "fly": coins fly into the money counter after a claim

    void OnAwake() override;
    // Pays the reward times factor and saves.
    virtual void ClaimReward(float factor) = 0;

protected:
    // The player took one of the two buttons; the claim itself may still wait for the video.
    virtual void OnTaken() {}
    // Brings a new RewardAmount on screen in the frame it is set; cycleObject also switches the
    // label's object off and on again.
    void RebuildRewardAmount(bool cycleObject);

private:
    void FlyCoins();
    void ClickCloseButton();
    void ClickClaimAds();
};
