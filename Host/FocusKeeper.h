#pragma once
// What a phone does around a full-screen ad: the game loses focus and its time stands still until the
// ad is gone. The window's own focus (lost, minimised) counts as well. Shared by every target.
#include "Engine/App.h"

class HouseAdService;

class FocusKeeper {
public:
    // Follows this app and its ad service from now on (again after every start of the game).
    void Attach(App& app, HouseAdService& ads);
    // The app is gone: nothing to follow until the next Attach.
    void Detach() { app_ = nullptr; }
    void SetWindowFocus(bool focused);
    bool videoCovering() const { return video_; }

private:
    void Apply();

    App* app_ = nullptr;
    bool window_ = true;
    bool video_ = false;
    float savedScale_ = 1;
};
