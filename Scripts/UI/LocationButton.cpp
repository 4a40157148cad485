/*
 * Fills one world entry from the save and the world's static data, first as locked or open, then
 * as current or not. It reads the state once, so a later change shows only after another Init.
 */
#include "Scripts/UI/LocationButton.h"

#include <string>

#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"

void LocationButton::Init(int worldIndex, std::function<void(int)> onClick) {
    const SaveData& save = Storage::Instance()->SaveData;
    const WorldStaticData& world = MainManager::Instance()->StaticData.WorldsStatic.at(worldIndex);
    const Strings& strings = app().strings();
    // The stored level is one below the displayed one: a world requiring level 5 opens at stored
    // level 4.
    if (save.PlayerLevel < world.WorldRequestLevel - 1) {
        LockInfo->SetActive(true);
        Lock->SetActive(true);
        LevelLockTText->text = strings.Format("worlds.level", {std::to_string(world.WorldRequestLevel)});
        NameText->text = strings.Get("worlds.locked");
        LocButton->interactable = false;
    } else {
        LockInfo->SetActive(false);
        Lock->SetActive(false);
        NameText->text =
            std::to_string(worldIndex + 1) + ". " + strings.GetOr("world." + world.WorldName, world.WorldName);
        LocButton->interactable = true;
    }
    Image* picture = LocButton->image();
    if (worldIndex == save.CurrentWorld) {
        if (picture) picture->sprite = ActiveLocation;
        // Must come after the lock test, which may have just made the button pressable; the
        // current world cannot be entered again.
        LocButton->interactable = false;
    } else if (picture) {
        picture->sprite = InactiveLocation;
    }
    if (CurrentMark) CurrentMark->SetActive(worldIndex == save.CurrentWorld);
    // The scene's own listeners stay; only the game's are replaced.
    LocButton->onClick.RemoveAllListeners();
    // The index is captured by value, so each entry reports its own world.
    LocButton->onClick.AddListener([onClick, worldIndex] { onClick(worldIndex); });
}
