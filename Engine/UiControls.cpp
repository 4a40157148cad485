/*
 * Turns control state into what layout and drawing read: a slider moves its fill's anchors, a
 * toggle switches its two nodes, a selectable's state picks a tint.
 */
#include <algorithm>
#include <cmath>

#include "Engine/UI.h"

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot) {
    SetAnchors(anchor, anchor);
    SetAnchoredPosition(position);
    SetSizeDelta(size);
    SetPivot(pivot);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    SetAnchors({0, 0}, {1, 1});
    SetPivot({0.5f, 0.5f});
    // Left 20 and right 60 narrow the width by 80 and shift the centre by -20, leaving exactly
    // those insets.
    SetSizeDelta({-(left + right), -(bottom + top)});
    SetAnchoredPosition({(left - right) * 0.5f, (bottom - top) * 0.5f});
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
    if (isOn_ == value) return;
    // Stored before the listeners run, so one that sets the same value again returns above instead
    // of recursing.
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
    // NaN would pass through std::clamp, whose comparisons with it are false, and reach the
    // anchors.
    if (std::isnan(v)) v = 0;
    value_ = std::clamp(v, 0.f, 1.f);
    if (RectTransform* fill = fillRect.get()) fill->SetAnchors({0, fill->anchorMin().y}, {value_, fill->anchorMax().y});
}
