/*
 * Shows or hides the button by asking whether a rewarded ad is ready, once at start and again on
 * each ad-loaded event, and pays the money from the callback given to the ad call.
 */
#include "Scripts/AdsButton.h"

#include "Engine/App.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"

namespace {
bool RewardedReady() { return AdsController::Instance && AdsController::Instance->IsRewardedReady(); }
}  // namespace

void AdsButton::Start() {
    // Click listeners can only be removed all at once, so ours ends with this component instead.
    Ref<AdsButton> self(this);
    _skipLvl->onClick.AddListener([self] {
        if (self) self->ShowAds();
    });
    _skipLvl->gameObject().SetActive(RewardedReady());
    if (app().hasAds()) {
        // This lambda holds a raw `this`, so OnDestroy must remove it by the saved handle.
        loadedHandle_ = app().ads().Rewarded.OnAdLoadedEvent.AddListener(
            [this](const std::string&, const AdInfo&) { UpdateBtn(); });
        listening_ = true;
    }
}

void AdsButton::OnDestroy() {
    // Without ads, or before Start, nothing was registered and the handle means nothing.
    if (listening_) app().ads().Rewarded.OnAdLoadedEvent.RemoveListener(loadedHandle_);
    listening_ = false;
}

void AdsButton::UpdateBtn() {
    if (_skipLvl) _skipLvl->gameObject().SetActive(RewardedReady());
}

void AdsButton::ShowAds() {
    if (!AdsController::Instance) return;
    AdsController::Instance->ShowRewardedAd([] {
        // Captures nothing of the button, so paying doesn't need it alive; a reward of 50 pays
        // 100.
        if (MainManager* mm = MainManager::Instance()) mm->ChangeMoney(mm->GetNextPlayerLevelReward() * 2);
    });
}
