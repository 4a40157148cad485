#include "Scripts/UI/FlyRewardWindow.h"

#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"

void FlyRewardWindow::OnAwake() {
    BaseWindow::OnAwake();
    ClaimAdsButton->onClick.AddListener([this] { ClickClaimAds(); });
    CloseButton->onClick.AddListener([this] { ClickCloseButton(); });
}

double FlyRewardWindow::Reward() const {
    return MainManager::Instance()->GetPlayerLevelReward(Storage::Instance()->SaveData.PlayerLevel - 1);
}

void FlyRewardWindow::OnShow() {
    RewardAmount->text = MyUtils::MoneyToString(Reward());
    AdsWindowButton->Refresh();
    RewardAmount->ForceMeshUpdate();
    RewardAmount->SetAllDirty();
    Canvas::ForceUpdateCanvases();
}

void FlyRewardWindow::ClickCloseButton() {
    ClaimReward(1);
    HideWindow();
}

void FlyRewardWindow::ClickClaimAds() {
    Ref<FlyRewardWindow> self(this);
    AdsController::Instance->ShowRewardedAd([self] {
        if (FlyRewardWindow* w = self.get()) w->ClaimReward(3);
    });
    HideWindow();
}

void FlyRewardWindow::ClaimReward(float factor) {
    MainManager::Instance()->ChangeMoney(Reward() * static_cast<double>(factor));
    Storage* storage = Storage::Instance();
    storage->Save_Internal(storage->SaveData);
}
