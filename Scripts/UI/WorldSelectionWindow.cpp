/*
 * Sets up the world entries with a shared click handler and, on a click, stores the chosen world
 * and has the main manager recreate it.
 */
#include "Scripts/UI/WorldSelectionWindow.h"

#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"

void WorldSelectionWindow::OnAwake() {
    BaseWindow::OnAwake();
    CloseButton->onClick.AddListener([this] { ClickCloseButton(); });
}

void WorldSelectionWindow::OnShow() {
    for (size_t i = 0; i < LocationButtons.size(); ++i)
        LocationButtons[i]->Init(static_cast<int>(i), [this](int worldIndex) { OnClickWorldIndex(worldIndex); });
}

void WorldSelectionWindow::OnClickWorldIndex(int worldIndex) {
    Storage* storage = Storage::Instance();
    // Checked before anything changes: when writing isn't allowed, the click leaves both the
    // current world and the scene alone.
    if (!storage->MayWrite()) return;
    storage->SaveData.CurrentWorld = worldIndex;
    storage->Save_Internal(storage->SaveData);
    MainManager::Instance()->ReCreateWorld();
}
