#include "Scripts/UI/LevelUpWindow.h"

#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"

void LevelUpWindow::OnAwake() {
    BaseWindow::OnAwake();
    ClaimAdsButton->onClick.AddListener([this] { ClickClaimAds(); });
    CloseButton->onClick.AddListener([this] { ClickCloseButton(); });
}

void LevelUpWindow::OnShow() {
    RewardAmount->text = MyUtils::MoneyToString(MainManager::Instance()->GetNextPlayerLevelReward());
    AdsWindowButton->Refresh();
    // The new amount is laid out in the frame the window opens.
    RewardAmount->ForceMeshUpdate();
    RewardAmount->SetAllDirty();
    RewardAmount->gameObject().SetActive(false);
    RewardAmount->gameObject().SetActive(true);
    Canvas::ForceUpdateCanvases();
}

void LevelUpWindow::ClickCloseButton() {
    ClaimReward(1);
    HideWindow();
}

void LevelUpWindow::ClickClaimAds() {
    Ref<LevelUpWindow> self(this);
    AdsController::Instance->ShowRewardedAd([self] {
        if (LevelUpWindow* w = self.get()) w->ClaimReward(3);
    });
    HideWindow();
}

void LevelUpWindow::ClaimReward(float factor) {
    MainManager* mm = MainManager::Instance();
    // The reward is that of the level the window showed: computed before the level changes.
    mm->ChangeMoney(mm->GetNextPlayerLevelReward() * static_cast<double>(factor));
    Storage* storage = Storage::Instance();
    storage->SaveData.PlayerLevel += 1;
    storage->SaveData.Experience = 0;
    storage->Save_Internal(storage->SaveData);
}
