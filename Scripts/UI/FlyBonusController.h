#pragma once
// The flying bonus: at intervals a button flies along a random curve across its parent rectangle;
// a tap on it opens the reward window.
#include "Engine/SplinePath.h"
#include "Engine/UI.h"
#include "Scripts/UI/FlyRewardWindow.h"

class MainManager;
struct StaticData;

class FlyBonusController : public Component {
public:
    Ref<SplinePath> Spline;  // local coordinates are fractions of the button's parent rectangle
    Ref<Button> FlyButton;
    Ref<::FlyRewardWindow> FlyRewardWindow;

    void Init();
    void Update() override;
    void StartShowBonus();
    void HideBonus();
    void OnClickBonus();
    void GenerateNewSpline();

    float showTimeLeft() const { return _showTimeLeft; }
    float coolDownTimeLeft() const { return _coolDownTimeLeft; }

private:
    const StaticData& Config();

    Ref<MainManager> _manager;
    Ref<RectTransform> _buttonRect;
    float _pathLength = 0;
    float _showTimeLeft = -1;
    float _coolDownTimeLeft = -1;
};
