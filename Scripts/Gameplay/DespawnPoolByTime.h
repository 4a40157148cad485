#pragma once
// Hands a pooled object back to its pool a set time after each spawn, or when an animation says so.
#include <string_view>

#include "Engine/ObjectPool.h"
#include "Engine/Scene.h"

class DespawnPoolByTime : public Component {
public:
    float time = 1;
    Ref<ObjectPool> Pool;
    float storeTime = 0;

    void OnEnable() override;
    void Update() override;
    void DespawnByAnim();
    bool CallByName(std::string_view method) override;
};
