#pragma once
// Turns SDL's mouse and finger events into the game's Input for one frame: screen pixels of the
// drawable with the origin at the bottom left, every finger with a small id of its own, and the
// phases a frame loop expects (a touch that begins and ends between two frames still shows its
// beginning first).
#include <SDL2/SDL.h>

#include <functional>
#include <vector>

#include "Engine/Input.h"

class SdlInput {
public:
    // The drawable's size in pixels and the window's in SDL's coordinates (they differ on HiDPI).
    void SetSizes(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight);

    // Asked when a pointer goes down; true keeps that pointer away from the game until it is lifted
    // (an ad covering the screen takes it).
    std::function<bool(Vec2 screenPoint)> overlayTakes;

    // Before the frame's events: ended touches leave, began and moved ones rest, the mouse's
    // one-frame flags clear.
    void BeginFrame(Input& input);
    void Handle(const SDL_Event& event, Input& input);

private:
    struct Finger {
        SDL_FingerID sdlId;
        int id;
        bool taken;         // the overlay has it; the game never sees it
        bool pendingUp;     // lifted in the frame it came down: ends next frame
    };
    Vec2 FromWindow(int x, int y) const;
    Vec2 FromTouch(float x, float y) const;
    Finger* Find(SDL_FingerID id);
    int FreeId() const;
    static Touch* TouchOf(Input& input, int id);

    float width_ = 1, height_ = 1;
    float scaleX_ = 1, scaleY_ = 1;
    std::vector<Finger> fingers_;
    bool mouseTaken_ = false;
};
