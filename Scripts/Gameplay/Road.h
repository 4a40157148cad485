#pragma once
// One road segment: keeps the fans that ride on it and hands them back to the pool when recycled.
#include <vector>

#include "Engine/ObjectPool.h"
#include "Engine/Scene.h"

class World;

class Road : public Component {
public:
    Ref<ObjectPool> FansPool;
    std::vector<Ref<GameObject>> Fans;
    Ref<::World> World;

    void Awake() override;
    void AddFan(GameObject& fan);
    void ReCreate();
};
