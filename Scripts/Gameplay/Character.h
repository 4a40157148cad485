#pragma once
// The performer: juggles objects along its path, the hands throwing as objects leave them, legs and
// an optional vehicle keeping pace with the speed upgrade, speed effects while the player hurries.
#include <vector>

#include "Engine/Animator.h"
#include "Engine/ParticleSystem.h"
#include "Engine/Scene.h"
#include "Engine/SplinePath.h"

class MainManager;

class Character : public Component {
public:
    Ref<Animator> Legs;
    Ref<Animator> LeftHand;
    Ref<Animator> RightHand;
    Ref<Animator> Venichle;
    Ref<SplinePath> Spline;
    std::vector<Ref<GameObject>> Objects;
    std::vector<float> tfs;
    std::vector<Ref<ParticleSystem>> SpeedEffect;

    void Init();
    void UpdateObjects();
    void UpdateSpeeds();
    void Update() override;

private:
    Ref<MainManager> _manager;
    // The segment each object stood in at the end of its last step, for the path length it was found on.
    struct Segment {
        float at;  // the object's tfs then
        int index;
    };
    std::vector<Segment> _segments;
    float _segmentsLength = -1;
};
