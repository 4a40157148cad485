#pragma once
// One entry of the world selection: locked below the world's level, marked when it is the current
// world, and pressing an open one enters it.
#include <functional>

#include "Engine/Mesh.h"
#include "Engine/UI.h"

class LocationButton : public Component {
public:
    Ref<GameObject> Lock;
    Ref<GameObject> LockInfo;
    Ref<Text> LevelLockTText;
    Ref<Text> LevelText;  // not written by the game
    Ref<Text> NameText;
    Ref<Button> LocButton;
    SpriteRef ActiveLocation;
    SpriteRef InactiveLocation;
    Ref<GameObject> CurrentMark;  // shown on the current world's entry, beside its own look

    void Init(int worldIndex, std::function<void(int)> onClick);
};
