#pragma once
// The level-up reward: the close button takes it once, the ad-claim button three times after a
// watched video. Either way the player level rises by one and experience starts again from 0.
#include "Platform/UI.h"
#include "Scripts/UI/AdsWindowButton.h"
#include "Scripts/UI/BaseWindow.h"

class LevelUpWindow : public BaseWindow {
public:
    Ref<Button> ClaimAdsButton;
    Ref<Button> CloseButton;
    Ref<::AdsWindowButton> AdsWindowButton;
    Ref<Text> RewardAmount;

    void OnAwake() override;
    void OnShow() override;
    void ClaimReward(float factor);

private:
    void ClickCloseButton();
    void ClickClaimAds();
};
