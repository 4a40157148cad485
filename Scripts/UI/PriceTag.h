#pragma once
// How a buy button shows its price: with a coin while it can be bought; "MAX" on a look of its own,
// without the coin, at the cap; and for a moment after a refused press, the price in red with what
// is missing ("Need 12.4K more"), so a player with the sound off sees why nothing happened. Below the
// cap a mark tells in a shape, not only in the button's colour, whether the money covers the price.
#include "Engine/UI.h"

class PriceTag : public Component {
public:
    Ref<Text> Price;
    Ref<GameObject> Coin;
    Ref<GameObject> MaxBadge;  // behind "MAX", in the coin's stead
    Ref<GameObject> Need;      // the "Need ... more" bubble
    Ref<Text> NeedText;
    Ref<GameObject> Affordable;  // the mark while the money covers the price
    Ref<GameObject> TooDear;     // the mark while it does not
    Color PriceColor{1, 1, 1, 1};
    Color RefusedColor{1, 0.33f, 0.33f, 1};
    float RefusedTime = 1.6f;  // seconds of game time

    // Whether the label holds a price or "MAX".
    void SetMaxed(bool maxed);
    // Whether the money covers the price now.
    void SetAffordable(bool affordable);
    // A press the money did not cover: `missing` is what it lacked.
    void Refuse(double missing);
    void Update() override;

    bool maxed() const { return _maxed; }
    bool refusing() const { return _refusedLeft > 0; }

private:
    void Show();

    bool _maxed = false;
    bool _affordable = false;
    bool _shownOnce = false;
    float _refusedLeft = 0;
    float _priceX = 0;
    bool _placeKept = false;
};
