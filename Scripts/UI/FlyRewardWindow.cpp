/*
 * Computes the reward from the saved player level both when showing and when claiming, so the
 * level must not change in between.
 */
#include "Scripts/UI/FlyRewardWindow.h"

#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"

double FlyRewardWindow::Reward() const {
    return MainManager::Instance()->GetPlayerLevelReward(Storage::Instance()->SaveData.PlayerLevel - 1);
}

void FlyRewardWindow::OnShow() {
    RewardAmount->text = MyUtils::MoneyToString(Reward());
    AdsWindowButton->Refresh();
    RebuildRewardAmount(false);
}

void FlyRewardWindow::ClaimReward(float factor) {
    MainManager::Instance()->ChangeMoney(Reward() * static_cast<double>(factor));
    Storage* storage = Storage::Instance();
    // Saved at once, so the claim does not wait for the autosave.
    storage->Save_Internal(storage->SaveData);
}
