/*
 * Turns SDL mouse and finger events into calls on the input queue. SetSizes must have the current
 * sizes before Handle runs, as both conversions to bottom-left drawable pixels depend on them.
 * fingers_ maps SDL's finger ids to small ones from finger down to finger up.
 */
#include "Targets/desktop/SdlInput.h"

#include <algorithm>

void SdlInput::SetSizes(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight) {
    width_ = float(std::max(drawableWidth, 1));
    height_ = float(std::max(drawableHeight, 1));
    // Sizes below 1 count as 1, so this can't divide by zero. A 1600-pixel drawable in an 800-wide
    // window gives 2.
    scaleX_ = width_ / float(std::max(windowWidth, 1));
    scaleY_ = height_ / float(std::max(windowHeight, 1));
}

Vec2 SdlInput::FromWindow(int x, int y) const {
    // The centre of the pixel under the pointer, counted from the bottom.
    return {(float(x) + 0.5f) * scaleX_, height_ - (float(y) + 0.5f) * scaleY_};
}

Vec2 SdlInput::FromTouch(float x, float y) const { return {x * width_, (1.f - y) * height_}; }

const SdlInput::Finger* SdlInput::Find(SDL_FingerID id) const {
    for (const Finger& f : fingers_)
        if (f.sdlId == id) return &f;
    return nullptr;
}

int SdlInput::FreeId() const {
    // The lowest id no finger on the glass holds.
    for (int id = 0;; ++id) {
        bool used = false;
        for (const Finger& f : fingers_) used = used || f.id == id;
        if (!used) return id;
    }
}

void SdlInput::Handle(const SDL_Event& e, InputQueue& queue) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            // SDL can also report a touch as a mouse event with this id; passing it on would send
            // one finger twice.
            if (e.motion.which != SDL_TOUCH_MOUSEID) queue.MouseMove(FromWindow(e.motion.x, e.motion.y));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            const Vec2 p = FromWindow(e.button.x, e.button.y);
            if (e.type == SDL_MOUSEBUTTONDOWN) queue.MouseDown(p);
            else queue.MouseUp(p);
            return;
        }
        case SDL_FINGERDOWN: {
            // A finger SDL still has down lost its lift: the queue cancels that touch on the same id.
            const Finger* old = Find(e.tfinger.fingerId);
            // With ids 0 and 2 held, a new finger gets 1.
            const int id = old ? old->id : FreeId();
            if (!old) fingers_.push_back(Finger{e.tfinger.fingerId, id});
            queue.TouchDown(id, FromTouch(e.tfinger.x, e.tfinger.y));
            return;
        }
        case SDL_FINGERMOTION:
            if (const Finger* f = Find(e.tfinger.fingerId)) queue.TouchMove(f->id, FromTouch(e.tfinger.x, e.tfinger.y));
            return;
        case SDL_FINGERUP: {
            const Finger* f = Find(e.tfinger.fingerId);
            // A lift for a finger that isn't in the list has no id to release.
            if (!f) return;
            queue.TouchUp(f->id, FromTouch(e.tfinger.x, e.tfinger.y));
            // Copied out first, since f points into the vector that remove_if is about to shuffle.
            const SDL_FingerID gone = f->sdlId;
            fingers_.erase(
                std::remove_if(fingers_.begin(), fingers_.end(), [gone](const Finger& g) { return g.sdlId == gone; }),
                fingers_.end());
            return;
        }
        default: return;
    }
}
