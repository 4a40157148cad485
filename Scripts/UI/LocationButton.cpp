/*
 * Sets one world's button to locked, open or current from the save; only an open one can be
 * pressed. The state is taken once, so a new level or world shows only after another Init.
 */
#include "Scripts/UI/LocationButton.h"

#include <string>

#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"

void LocationButton::Init(int worldIndex, std::function<void(int)> onClick) {
    const SaveData& save = Storage::Instance()->SaveData;
    const WorldStaticData& world = MainManager::Instance()->StaticData.WorldsStatic.at(worldIndex);
    // The stored level counts from 0: a world requiring level 5 opens at a stored 4.
    if (save.PlayerLevel < world.WorldRequestLevel - 1) {
        LockInfo->SetActive(true);
        Lock->SetActive(true);
        LevelLockTText->text = "Lv. " + std::to_string(world.WorldRequestLevel);
        NameText->text = "Locked";
        LocButton->interactable = false;
    } else {
        LockInfo->SetActive(false);
        Lock->SetActive(false);
        NameText->text = std::to_string(worldIndex + 1) + ". " + world.WorldName;
        LocButton->interactable = true;
    }
    Image* picture = LocButton->image();
    if (worldIndex == save.CurrentWorld) {
        if (picture) picture->sprite = ActiveLocation;
        // Must follow the lock test, which has just made an unlocked button pressable.
        LocButton->interactable = false;
    } else if (picture) {
        picture->sprite = InactiveLocation;
    }
    // The scene's own listeners stay; only the game's are replaced.
    LocButton->onClick.RemoveAllListeners();
    // The callback gets the index from 0, not the number in the name.
    LocButton->onClick.AddListener([onClick, worldIndex] { onClick(worldIndex); });
}
