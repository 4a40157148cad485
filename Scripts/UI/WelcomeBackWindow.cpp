#include "Scripts/UI/WelcomeBackWindow.h"

#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"

void WelcomeBackWindow::OnShow() { AdsWindowButton->Refresh(); }

void WelcomeBackWindow::SetReward(double moneyReward) {
    _reward = moneyReward;
    RewardAmount->text = MyUtils::MoneyToString(moneyReward);
    RebuildRewardAmount(false);
}

void WelcomeBackWindow::ClaimReward(float factor) {
    MainManager::Instance()->ChangeMoney(_reward * static_cast<double>(factor));
    Storage* storage = Storage::Instance();
    storage->Save_Internal(storage->SaveData);
}
