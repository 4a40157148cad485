/*
 * Switches the interface between its portrait and wide placements. Update compares the screen's
 * shape each frame with the layout in force and calls Apply when they differ, which moves the
 * nodes, resizes the canvas and then tells the listeners.
 */
#include "Content/WideLayout.h"

#include "Engine/App.h"

namespace {
WideLayout::Placement Of(const RectTransform& rt) {
    return {rt.anchorMin(), rt.anchorMax(), rt.anchoredPosition(), rt.sizeDelta(), rt.pivot()};
}
void Put(RectTransform& rt, const WideLayout::Placement& p) {
    rt.SetAnchors(p.anchorMin, p.anchorMax);
    rt.SetAnchoredPosition(p.anchoredPosition);
    rt.SetSizeDelta(p.sizeDelta);
    rt.SetPivot(p.pivot);
}
}  // namespace

WideLayout::Placement WideLayout::At(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
    return {anchor, anchor, position, size, pivot};
}

void WideLayout::Add(RectTransform* node, Placement wide) { entries.push_back(Entry{Ref<RectTransform>(node), wide}); }

void WideLayout::Update() {
    const Screen& screen = app().screen();
    const bool wide = screen.height > 0 && float(screen.width) > kWideAspect * float(screen.height);
    if (wide != _wide) Apply(wide);
}

void WideLayout::Apply(bool wide) {
    // The first switch is always to wide, so the nodes still stand as built here. Entries added
    // later keep a zeroed tall placement.
    if (!_kept) {
        for (Entry& e : entries)
            if (RectTransform* rt = e.node.get()) e.tall = Of(*rt);
        if (canvas) _tallReference = canvas->referenceResolution;
        _kept = true;
    }
    for (const Entry& e : entries)
        if (RectTransform* rt = e.node.get()) Put(*rt, wide ? e.wide : e.tall);
    if (canvas) canvas->referenceResolution = wide ? wideReference : _tallReference;
    // wide() still gives the old layout inside these calls.
    for (const auto& change : onChange) change(wide);
    _wide = wide;
}
