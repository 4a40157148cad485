#pragma once
// Base of every pop-up window: opens by switching its object on and triggering "show", closes by
// triggering "hide"; the hide clip ends by calling EndHideWindow, which switches the object off.
#include <string_view>

#include "Engine/Animator.h"
#include "Engine/Scene.h"

class BaseWindow : public Component {
public:
    virtual void Init() {}
    // Creation: the first time the window's object is active.
    virtual void OnAwake();
    // At the end of every successful ShowWindow.
    virtual void OnShow() {}

    void ShowWindow();
    void HideWindow();
    void EndHideWindow();

    // True from a successful ShowWindow until the next HideWindow.
    bool isWindowActive() const { return _isWindowActive; }

    void Awake() final { OnAwake(); }
    bool CallByName(std::string_view method) override;

private:
    bool _isWindowActive = false;
    Ref<Animator> _windowAnimator;
};
