#pragma once
// A thrown coin: flies straight at the hat's target and pays once it crosses the target's x.
#include "Engine/ObjectPool.h"
#include "Engine/Scene.h"

class MainManager;

class Coin : public Component {
public:
    Ref<GameObject> Target;
    Vec3 direction;
    Ref<ObjectPool> SourcePool;

    void Init();
    void Update() override;

private:
    Ref<MainManager> _manager;
};
