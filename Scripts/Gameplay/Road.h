#pragma once
// One road segment: keeps the fans that ride on it and hands them back to the pool when recycled.
#include <vector>

#include "Engine/ObjectPool.h"
#include "Engine/Scene.h"

class Fan;
class World;

class Road : public Component {
public:
    Ref<ObjectPool> FansPool;
    std::vector<Ref<GameObject>> Fans;
    Ref<::World> World;

    void Awake() override;
    void AddFan(GameObject& fan);
    void ReCreate();

    // A landed fan that has still to throw only waits for the road to carry it past z = 0; it waits
    // here, out of the frame's update walk, and the world wakes it in the frame it gets there.
    void WaitForPlane(Fan& fan);
    // Called by the world once the segments have moved this frame, before any fan's step.
    void WakeFansPastPlane();

private:
    std::vector<Ref<Fan>> _waiting;
};
