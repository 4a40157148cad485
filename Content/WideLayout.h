#pragma once
// The interface on a wide screen (a desktop window or a browser on its side): the street in the
// middle, the money, level and bonuses in a column at the left, the upgrades stacked at the right,
// all on a canvas sized to the screen's height. It switches between the portrait layout the interface
// is built with and its own whenever the screen's shape crosses over.
#include <functional>
#include <vector>

#include "Engine/UI.h"

class WideLayout : public Component {
public:
    // Wider than this (width over height) is wide.
    static constexpr float kWideAspect = 1.2f;

    struct Placement {
        Vec2 anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot;
    };
    struct Entry {
        Ref<RectTransform> node;
        Placement wide;
        Placement tall{};  // as built; kept at the first switch
    };

    Ref<Canvas> canvas;
    Vec2 wideReference{2000, 1500};
    std::vector<Entry> entries;
    // What else changes with the layout; called with true when it turns wide.
    std::vector<std::function<void(bool)>> onChange;

    // A point anchor, as the builder's Place gives it.
    static Placement At(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
    void Add(RectTransform* node, Placement wide);

    void Update() override;
    bool wide() const { return _wide; }

private:
    void Apply(bool wide);

    bool _wide = false;
    bool _kept = false;
    Vec2 _tallReference;
};
