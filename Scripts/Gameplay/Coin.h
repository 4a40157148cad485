#pragma once
// A thrown coin: flies straight at the hat's target and pays once it crosses the target's x.
#include "Platform/ObjectPool.h"
#include "Platform/Scene.h"

class Coin : public Component {
public:
    Ref<GameObject> Target;
    Vec3 direction;
    Ref<ObjectPool> SourcePool;

    void Init();
    void Update() override;
};
