/*
 * Settles a reward window's offer. Both buttons call OnTaken before anything is paid, so a derived
 * window can drop what it stored, and then hide the window. Closing pays at once; the ad path pays
 * from the ad's callback, so without that callback nothing is paid although the offer is already
 * taken.
 */
#include "Scripts/UI/RewardWindow.h"

#include "Scripts/Managers/AdsController.h"

void RewardWindow::OnAwake() {
    BaseWindow::OnAwake();
    ClaimAdsButton->onClick.AddListener([this] { ClickClaimAds(); });
    CloseButton->onClick.AddListener([this] { ClickCloseButton(); });
}

void RewardWindow::RebuildRewardAmount(bool cycleObject) {
    RewardAmount->ForceMeshUpdate();
    RewardAmount->SetAllDirty();
    if (cycleObject) {
        RewardAmount->gameObject().SetActive(false);
        RewardAmount->gameObject().SetActive(true);
    }
    Canvas::ForceUpdateCanvases();
}

void RewardWindow::FlyCoins() {
    // The coin flight is optional; a window without one still pays.
    if (Animator* flight = CoinFlight.get()) flight->SetTrigger("fly");
}

void RewardWindow::ClickCloseButton() {
    OnTaken();
    ClaimReward(1);
    FlyCoins();
    HideWindow();
}

void RewardWindow::ClickClaimAds() {
    // The video may outlive the window: the reward is claimed only if it is still there.
    OnTaken();
    Ref<RewardWindow> self(this);
    AdsController::Instance->ShowRewardedAd([self] {
        if (RewardWindow* w = self.get()) {
            w->ClaimReward(3);
            w->FlyCoins();
        }
    });
    HideWindow();
}
