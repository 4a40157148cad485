#pragma once
// A spectator on the road: drops into place, and once carried past z = 0 throws one coin.
#include <string_view>

#include "Engine/Animator.h"
#include "Engine/Scene.h"

class MainManager;
class Road;
class World;

class Fan : public Component {
public:
    Ref<::World> World;
    bool _throwCoin = false;
    Ref<GameObject> Hand;
    Ref<Animator> _animator;
    Ref<MainManager> _manager;
    Ref<::Road> _road;  // the segment it rides on, set at each placement

    void Start() override;
    void Init();
    void Update() override;
    void ThrowCoin();
    void ThrowCallback();
    bool CallByName(std::string_view method) override;
};
