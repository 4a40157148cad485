#pragma once
// The strip that tells the player their progress is not being kept: shown while the settings store
// reports anything but Ok, so every target that draws the interface shows it.
#include "Engine/Scene.h"

class SaveStatusBanner : public Component {
public:
    Ref<GameObject> Banner;

    void Update() override;
};
