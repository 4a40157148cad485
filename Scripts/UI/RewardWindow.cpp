#include "Scripts/UI/RewardWindow.h"

#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/Storage.h"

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
    // A game that may not write keeps the reward where it is, so it cannot be lost.
    if (!Storage::Instance()->MayWrite()) return;
    OnTaken();
    ClaimReward(1);
    FlyCoins();
    HideWindow();
}

void RewardWindow::ClickClaimAds() {
    // The video may outlive the window: the reward is claimed only if it is still there.
    if (!Storage::Instance()->MayWrite()) return;
    OnTaken();
    Ref<RewardWindow> self(this);
    AdsController::Instance->ShowRewardedAd([self] {
        if (RewardWindow* w = self.get(); w && Storage::Instance()->MayWrite()) {
            w->ClaimReward(3);
            w->FlyCoins();
        }
    });
    HideWindow();
}
