/*
 * Takes the button and animator from its own object at first use, then sets everything the player
 * sees from a single readiness value, so the parts cannot disagree.
 */
#include "Scripts/UI/AdsWindowButton.h"

#include "Scripts/Managers/AdsController.h"

void AdsWindowButton::Refresh() {
    if (!_adsButton) _adsButton = gameObject().GetComponent<Button>();
    if (!_adsAnimator) _adsAnimator = gameObject().GetComponent<Animator>();
    // Without an ad controller no video can be ready.
    const bool ready = AdsController::Instance && AdsController::Instance->IsRewardedReady();
    // The button must exist; picture, animator and caption may each be absent.
    _adsButton->interactable = ready;
    if (Image* picture = _adsButton->image()) picture->sprite = ready ? ActiveAdsButton : InactiveAdsButton;
    if (Animator* animator = _adsAnimator.get()) animator->SetBool("active", ready);
    if (GameObject* caption = NoVideoCaption.get()) caption->SetActive(!ready);
}
