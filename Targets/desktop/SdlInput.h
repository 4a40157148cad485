#pragma once
// Hands SDL's mouse and finger events to the game's input queue: screen pixels of the drawable with the
// origin at the bottom left, and every finger with a small id of its own, as phones number them.
#include <SDL2/SDL.h>

#include <vector>

#include "Host/InputQueue.h"

class SdlInput {
public:
    // The drawable's size in pixels and the window's in SDL's coordinates (they differ on HiDPI).
    void SetSizes(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight);
    void Handle(const SDL_Event& event, InputQueue& queue);

private:
    struct Finger {
        SDL_FingerID sdlId;
        int id;
    };
    Vec2 FromWindow(int x, int y) const;
    Vec2 FromTouch(float x, float y) const;
    const Finger* Find(SDL_FingerID id) const;
    int FreeId() const;

    float width_ = 1, height_ = 1;
    float scaleX_ = 1, scaleY_ = 1;
    std::vector<Finger> fingers_;  // on the glass now
};
