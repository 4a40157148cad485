#pragma once
// The world selection: one entry per world, rebuilt each time the window is shown; entering a world
// saves it as the current one and rebuilds the scene around it.
#include <vector>

#include "Engine/UI.h"
#include "Scripts/UI/BaseWindow.h"
#include "Scripts/UI/LocationButton.h"

class WorldSelectionWindow : public BaseWindow {
public:
    Ref<Button> CloseButton;
    std::vector<Ref<LocationButton>> LocationButtons;  // entry i stands for world i

    void Init() override {}
    void OnAwake() override;
    void OnShow() override;
    void OnClickWorldIndex(int worldIndex);

private:
    void ClickCloseButton() { HideWindow(); }
};
