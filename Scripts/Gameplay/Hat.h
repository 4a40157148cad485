#pragma once
// The hat that catches the coins: the coins' target, and an animation at random pauses, running
// while the player hurries and faster with the speed upgrade.
#include <functional>
#include <optional>

#include "Engine/Animator.h"
#include "Engine/Scene.h"

class MainManager;

class Hat : public Component {
public:
    Ref<Animator> HatAnimator;

    void Init();
    GameObject* GetTarget();
    std::function<float()> RepeatAnimation();
    void Update() override;
    void OnChangeSpeed();

private:
    Ref<MainManager> _manager;
    std::optional<bool> _run;  // what "run" was last set to
};
