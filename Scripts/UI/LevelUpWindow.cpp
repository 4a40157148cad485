#include "Scripts/UI/LevelUpWindow.h"

#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"

void LevelUpWindow::OnShow() {
    RewardAmount->text = MyUtils::MoneyToString(MainManager::Instance()->GetNextPlayerLevelReward());
    AdsWindowButton->Refresh();
    RebuildRewardAmount(true);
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
