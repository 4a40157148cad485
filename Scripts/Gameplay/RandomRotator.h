#pragma once
// A steady random tumble, drawn anew at each activation. The step is per frame, not per second.
#include "Engine/Scene.h"

class RandomRotator : public Component {
public:
    float tumble = 1;
    Quat random;

    void OnEnable() override;
    void Update() override;
};
