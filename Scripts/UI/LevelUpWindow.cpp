#include "Scripts/UI/LevelUpWindow.h"

#include <string>

#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"

void LevelUpWindow::OnShow() {
    RewardAmount->text = MyUtils::MoneyToString(MainManager::Instance()->GetNextPlayerLevelReward());
    // Shown as the level display shows levels: the stored level plus 1, after this claim.
    if (LevelReached)
        LevelReached->text =
            app().strings().Format("levelUp.reached", {std::to_string(Storage::Instance()->SaveData.PlayerLevel + 2)});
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
