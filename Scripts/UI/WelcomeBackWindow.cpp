#include "Scripts/UI/WelcomeBackWindow.h"

#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"

void WelcomeBackWindow::OnAwake() {
    BaseWindow::OnAwake();
    ClaimAdsButton->onClick.AddListener([this] { ClickClaimAds(); });
    CloseButton->onClick.AddListener([this] { ClickCloseButton(); });
}

void WelcomeBackWindow::OnShow() { AdsWindowButton->Refresh(); }

void WelcomeBackWindow::SetReward(double moneyReward) {
    _reward = moneyReward;
    RewardAmount->text = MyUtils::MoneyToString(moneyReward);
    RewardAmount->ForceMeshUpdate();
    RewardAmount->SetAllDirty();
    Canvas::ForceUpdateCanvases();
}

void WelcomeBackWindow::ClickCloseButton() {
    ClaimReward(1);
    HideWindow();
}

void WelcomeBackWindow::ClickClaimAds() {
    Ref<WelcomeBackWindow> self(this);
    AdsController::Instance->ShowRewardedAd([self] {
        if (WelcomeBackWindow* w = self.get()) w->ClaimReward(3);
    });
    HideWindow();
}

void WelcomeBackWindow::ClaimReward(float factor) {
    MainManager::Instance()->ChangeMoney(_reward * static_cast<double>(factor));
    Storage* storage = Storage::Instance();
    storage->Save_Internal(storage->SaveData);
}
