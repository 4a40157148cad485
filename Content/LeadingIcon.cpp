/*
 * Centres an icon and its label as one pair, estimating the text's width from per-character
 * advances and laying out again only when the text or the screen's text scale changes.
 */
#include "Content/LeadingIcon.h"

#include <algorithm>

#include "Engine/App.h"

namespace {
// Advances of DejaVu Sans Bold, in ems, for what amounts are made of.
float Advance(char c) {
    if (c >= '0' && c <= '9') return 0.696f;
    switch (c) {
        case '.':
        case ',': return 0.38f;
        case ' ': return 0.348f;
        case 'K': return 0.775f;
        case 'M': return 0.995f;
        case 'B': return 0.762f;
        case 'T': return 0.682f;
        case 'Q': return 0.85f;
        case 'a': return 0.675f;
        case 'i': return 0.343f;
        default: return 0.7f;
    }
}
}  // namespace

float LeadingIcon::TextWidth(const Text& label, float boxWidth, float textScale) {
    float ems = 0;
    // For example, "1.5K" adds up to 0.696 + 0.38 + 0.696 + 0.775 = 2.547 ems, about 102 units at
    // font size 40 and scale 1.
    for (char c : label.text) ems += Advance(c);
    return std::min(ems * label.fontSize * textScale, boxWidth);
}

void LeadingIcon::Update() {
    Text* label = Label.get();
    RectTransform* icon = Icon.get();
    const float scale = app().screen().textScale();
    if (!label || !icon || (_placed && label->text == _placedFor && scale == _placedScale)) return;
    RectTransform* box = label->gameObject().GetComponent<RectTransform>();
    if (!box) return;
    // Read once, before the label is first moved; reading it again later would push the pair
    // further right with every new text.
    if (!_placed) _centre = box->anchoredPosition().x;
    const float width = TextWidth(*label, box->sizeDelta().x, scale);
    const float iconWidth = icon->sizeDelta().x;
    // The pair is centred where the label's centre was: the text moves right by half the icon.
    const float left = _centre - (width + gap + iconWidth) * 0.5f;
    // With centre 0, width 100, gap 14 and icon 46, left is -80, the icon goes to -57 and the
    // label to 30.
    icon->SetAnchoredPosition({left + iconWidth * 0.5f, icon->anchoredPosition().y});
    box->SetAnchoredPosition({left + iconWidth + gap + width * 0.5f, box->anchoredPosition().y});
    _placedFor = label->text;
    _placedScale = scale;
    _placed = true;
}
