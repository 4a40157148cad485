#include "Scripts/UI/PriceTag.h"

#include "Engine/App.h"
#include "Scripts/MyUtils.h"

void PriceTag::SetMaxed(bool maxed) {
    if (maxed) _refusedLeft = 0;
    _maxed = maxed;
    Show();
}

void PriceTag::SetAffordable(bool affordable) {
    if (affordable == _affordable && _shownOnce) return;
    _affordable = affordable;
    Show();
}

void PriceTag::Refuse(double missing) {
    // A maxed button is not short of money: the MAX says it all.
    if (_maxed || !(missing > 0)) return;
    NeedText->text = app().strings().Format("upgrade.need", {MyUtils::MoneyToString(missing)});
    _refusedLeft = RefusedTime;
    Show();
}

void PriceTag::Update() {
    if (_refusedLeft <= 0) return;
    _refusedLeft -= app().time().deltaTime;
    if (_refusedLeft <= 0) Show();
}

void PriceTag::Show() {
    RectTransform* place = Price->gameObject().GetComponent<RectTransform>();
    if (place && !_placeKept) {
        _priceX = place->anchoredPosition().x;
        _placeKept = true;
    }
    // "MAX" stands alone in the middle of its row; a price sits beside its coin.
    if (place) place->SetAnchoredPosition({_maxed ? 0 : _priceX, place->anchoredPosition().y});
    Coin->SetActive(!_maxed);
    MaxBadge->SetActive(_maxed);
    Price->color = _refusedLeft > 0 ? RefusedColor : PriceColor;
    Need->SetActive(_refusedLeft > 0);
    if (Affordable) Affordable->SetActive(!_maxed && _affordable);
    if (TooDear) TooDear->SetActive(!_maxed && !_affordable);
    _shownOnce = true;
}
