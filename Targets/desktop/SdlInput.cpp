#include "Targets/desktop/SdlInput.h"

#include <algorithm>

void SdlInput::SetSizes(int drawableWidth, int drawableHeight, int windowWidth, int windowHeight) {
    width_ = float(std::max(drawableWidth, 1));
    height_ = float(std::max(drawableHeight, 1));
    scaleX_ = width_ / float(std::max(windowWidth, 1));
    scaleY_ = height_ / float(std::max(windowHeight, 1));
}

Vec2 SdlInput::FromWindow(int x, int y) const {
    // The centre of the pixel under the pointer, counted from the bottom.
    return {(float(x) + 0.5f) * scaleX_, height_ - (float(y) + 0.5f) * scaleY_};
}

Vec2 SdlInput::FromTouch(float x, float y) const { return {x * width_, (1.f - y) * height_}; }

SdlInput::Finger* SdlInput::Find(SDL_FingerID id) {
    for (Finger& f : fingers_)
        if (f.sdlId == id) return &f;
    return nullptr;
}

int SdlInput::FreeId() const {
    // As phones number them: the lowest id no finger on the glass holds.
    for (int id = 0;; ++id) {
        bool used = false;
        for (const Finger& f : fingers_) used = used || f.id == id;
        if (!used) return id;
    }
}

Touch* SdlInput::TouchOf(Input& input, int id) {
    for (Touch& t : input.touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

void SdlInput::BeginFrame(Input& input) {
    input.mouseDown = false;
    input.mouseUp = false;
    for (size_t i = 0; i < input.touches.size();) {
        Touch& t = input.touches[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            int id = t.fingerId;
            fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }),
                           fingers_.end());
            input.touches.erase(input.touches.begin() + long(i));
            continue;
        }
        t.phase = TouchPhase::Stationary;
        ++i;
    }
    for (Finger& f : fingers_) {
        if (!f.pendingUp) continue;
        f.pendingUp = false;
        if (Touch* t = TouchOf(input, f.id)) t->phase = TouchPhase::Ended;
    }
}

void SdlInput::Handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            input.mousePosition = FromWindow(e.motion.x, e.motion.y);
            return;
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            Vec2 p = FromWindow(e.button.x, e.button.y);
            input.mousePosition = p;
            if (overlayTakes && overlayTakes(p)) {
                mouseTaken_ = true;
                return;
            }
            input.mouseDown = true;
            input.mouseHeld = true;
            return;
        }
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            input.mousePosition = FromWindow(e.button.x, e.button.y);
            if (mouseTaken_) {
                mouseTaken_ = false;
            } else if (input.mouseHeld) {
                // Down and up within one frame are both seen: a quick click still clicks.
                input.mouseHeld = false;
                input.mouseUp = true;
            }
            return;
        case SDL_FINGERDOWN: {
            Vec2 p = FromTouch(e.tfinger.x, e.tfinger.y);
            if (Finger* old = Find(e.tfinger.fingerId)) {
                // Its lift was lost: that touch ends as it was.
                if (Touch* t = TouchOf(input, old->id)) t->phase = TouchPhase::Canceled;
                old->sdlId = -1;
            }
            Finger f{e.tfinger.fingerId, FreeId(), false, false};
            f.taken = overlayTakes && overlayTakes(p);
            fingers_.push_back(f);
            if (!f.taken) input.touches.push_back(Touch{f.id, p, TouchPhase::Began});
            return;
        }
        case SDL_FINGERMOTION: {
            Finger* f = Find(e.tfinger.fingerId);
            if (!f || f->taken) return;
            if (Touch* t = TouchOf(input, f->id)) {
                t->position = FromTouch(e.tfinger.x, e.tfinger.y);
                if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
            }
            return;
        }
        case SDL_FINGERUP: {
            Finger* f = Find(e.tfinger.fingerId);
            if (!f) return;
            if (f->taken) {
                SDL_FingerID id = f->sdlId;
                fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                              [id](const Finger& g) { return g.sdlId == id; }),
                               fingers_.end());
                return;
            }
            Touch* t = TouchOf(input, f->id);
            if (!t) return;
            t->position = FromTouch(e.tfinger.x, e.tfinger.y);
            if (t->phase == TouchPhase::Began) f->pendingUp = true;
            else t->phase = TouchPhase::Ended;
            return;
        }
        default: return;
    }
}
