#include "Scripts/UI/FlyBonusController.h"

#include "Scripts/Managers/MainManager.h"

// Held: asked every frame while the button flies.
const StaticData& FlyBonusController::Config() { return MainManager::Instance(_manager)->StaticData; }

void FlyBonusController::Init() {
    _coolDownTimeLeft = Config().CooldownBonus_fly;
    FlyButton->onClick.RemoveAllListeners();
    FlyButton->onClick.AddListener([this] { OnClickBonus(); });
    GenerateNewSpline();
}

void FlyBonusController::GenerateNewSpline() {
    // Drawn in this order: the sequence of the engine's random source is part of a seeded run.
    Random& r = app().random();
    const float y0 = r.Range(0.7f, 1.f);
    const float x1 = r.Range(0.25f, 1.f);
    const float y1 = r.Range(0.7f, 1.f);
    const float x2 = r.Range(0.8f, 1.f);
    const float y2 = r.Range(0.3f, 0.7f);
    const float x3 = r.Range(0.25f, 1.f);
    const float y3 = r.Range(0.f, 0.3f);
    const float y4 = r.Range(0.f, 0.3f);
    Spline->SetPoints({{-0.1f, y0, 0}, {x1, y1, 0}, {x2, y2, 0}, {x3, y3, 0}, {-0.1f, y4, 0}});
    // Only this moves the path's points: its length holds for the whole flight.
    _pathLength = Spline->PathLength();
}

void FlyBonusController::Update() {
    const float dt = app().time().deltaTime;
    if (_coolDownTimeLeft > 0) {
        _coolDownTimeLeft -= dt;
        // Exactly 0 ends the time too: it would pass neither test again and stop the flights for good.
        if (_coolDownTimeLeft <= 0) StartShowBonus();
    }
    if (_showTimeLeft > 0) {
        _showTimeLeft -= dt;
        if (_showTimeLeft <= 0) {
            HideBonus();
            return;
        }
        const Vec3 p = Spline->LocalPositionAt(_showTimeLeft / Config().ShowTimeBonus_fly * _pathLength);
        if (!_buttonRect) _buttonRect = FlyButton->gameObject().GetComponent<RectTransform>();
        RectTransform* rt = _buttonRect.get();
        rt->SetAnchoredPosition({0, 0});
        rt->SetAnchors({p.x, p.y}, {p.x, p.y});
    }
}

void FlyBonusController::StartShowBonus() {
    _showTimeLeft = Config().ShowTimeBonus_fly;
    FlyButton->gameObject().SetActive(true);
}

void FlyBonusController::HideBonus() {
    _showTimeLeft = -1;
    _coolDownTimeLeft = Config().CooldownBonus_fly;
    FlyButton->gameObject().SetActive(false);
    GenerateNewSpline();
}

void FlyBonusController::OnClickBonus() {
    _showTimeLeft = -1;
    FlyRewardWindow->ShowWindow();
    HideBonus();
}
