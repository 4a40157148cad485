#pragma once
// The floating money text's own animation: each spawn starts a little aside from the last, pops,
// rises and fades, so texts of coins caught close together stay apart and readable.
#include "Engine/Scene.h"
#include "Engine/UI.h"

class RisingText : public Component {
public:
    float lifetime = 0.7f;
    float rise = 150;    // canvas units over the lifetime
    float spread = 170;  // the furthest a start lies left or right of the template's place
    float lift = 60;     // and above it

    void OnEnable() override;
    void Update() override;

private:
    void Pose();

    // Its own rectangle and label, looked up once a spawn.
    Ref<RectTransform> _rect;
    Ref<Text> _text;
    float _age = 0;
    Vec2 _start;
    Color _color, _shadow;
    bool _colorsKept = false;
};
