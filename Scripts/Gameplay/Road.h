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
    struct Waiting {
        Ref<Fan> fan;
        float localZ;  // its place along the segment, which stays as it is while it waits
    };
    // Farthest from the plane first, so the next to get there is the last.
    std::vector<Waiting> _waiting;
};
