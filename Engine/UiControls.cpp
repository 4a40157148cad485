/*
 * Setters and state changes for the interface's rectangles, buttons, toggles and sliders. A
 * control writes its state into anchors, active flags or a tint, and the layout and drawing code
 * reads it from there.
 */
#include <algorithm>
#include <cmath>

#include "Engine/UI.h"

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot_) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
    pivot = pivot_;
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    // With left 10 and right 30 in a parent 200 wide, the size is 200 - 40 = 160 and the centre
    // moves by -10 to 90, so the rectangle runs from 10 to 170.
    sizeDelta = {-(left + right), -(bottom + top)};
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().GetComponent<Image>();
}

Color Selectable::CurrentTint() const {
    if (!IsInteractable()) return colors.disabledColor;
    if (isPressed()) return colors.pressedColor;
    return colors.normalColor;
}

Image* Button::image() const { return dynamic_cast<Image*>(graphic()); }

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Toggle::SetIsOn(bool value) {
    // Setting the same value again raises no event, so a listener that writes the value back does
    // not loop.
    if (isOn_ == value) return;
    isOn_ = value;
    SyncGraphics();
    onValueChanged.Invoke(value);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn_ = value;
    SyncGraphics();
}

void Toggle::SyncGraphics() {
    if (GameObject* on = onGraphic.get()) on->SetActive(isOn_);
    if (GameObject* off = offGraphic.get()) off->SetActive(!isOn_);
}

void Slider::SetValue(float v) {
    // std::clamp would let a NaN through, because its comparisons with it are false.
    if (std::isnan(v)) v = 0;
    value_ = std::clamp(v, 0.f, 1.f);
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = value_;
    }
}
