#include "Content/RisingText.h"

#include <algorithm>
#include <cmath>

#include "Engine/App.h"
#include "Engine/UI.h"

namespace {
// A low-discrepancy sequence over the frames: texts spawned in nearby frames land far apart, and
// seeded runs are not moved, as the engine's random numbers would be.
float Spread(long long frame, float step) {
    const double v = static_cast<double>(frame) * step;
    return static_cast<float>(v - std::floor(v)) * 2 - 1;
}
}  // namespace

void RisingText::OnEnable() {
    _rect = gameObject().GetComponent<RectTransform>();
    _text = gameObject().GetComponent<Text>();
    Text* text = _text.get();
    if (text && !_colorsKept) {
        _color = text->color;
        _shadow = text->shadowColor;
        _colorsKept = true;
    }
    const long long frame = app().time().frameCount;
    _start = {Spread(frame, 0.618034f) * spread, (Spread(frame, 0.754878f) + 1) * 0.5f * lift};
    _age = 0;
    Pose();
}

void RisingText::Update() {
    _age += app().time().deltaTime;
    if (app().options().looks) Pose();
}

void RisingText::Pose() {
    const float t = std::clamp(_age / lifetime, 0.f, 1.f);
    // Quick out of the hat, slowing as it goes.
    const float up = 1 - (1 - t) * (1 - t);
    if (RectTransform* rt = _rect.get()) rt->SetAnchoredPosition({_start.x, _start.y + rise * up});
    const float pop = t < 0.15f ? 0.7f + 0.45f * (t / 0.15f) : std::max(0.85f, 1.15f - (t - 0.15f) * 1.2f);
    gameObject().SetLocalScale({pop, pop, 1});
    if (Text* text = _text.get()) {
        // Full for the first half, then gone by the end.
        const float alpha = t < 0.5f ? 1 : 1 - (t - 0.5f) / 0.5f;
        text->color = Color{_color.r, _color.g, _color.b, _color.a * alpha};
        text->shadowColor = Color{_shadow.r, _shadow.g, _shadow.b, _shadow.a * alpha};
    }
}
