#pragma once
// Keeps an icon just before the text of a centred label, whatever its length: the coin before a
// reward's amount. The width is the bold face's advances, which is all an amount holds.
#include <string>

#include "Engine/UI.h"

class LeadingIcon : public Component {
public:
    Ref<Text> Label;
    Ref<RectTransform> Icon;
    float gap = 14;

    void Update() override;
    // The label's text width in canvas units, drawn `textScale` times its size, at most its box's
    // width (a longer line shrinks to fit).
    static float TextWidth(const Text& label, float boxWidth, float textScale = 1);

private:
    std::string _placedFor;
    float _placedScale = 0;
    bool _placed = false;
    float _centre = 0;  // the label's own place
};
