#include "Host/InputQueue.h"

#include <algorithm>

InputQueue::Finger* InputQueue::Live(int fingerId) {
    for (Finger& f : fingers_)
        if (f.id == fingerId && !f.up) return &f;
    return nullptr;
}

void InputQueue::TouchDown(int fingerId, Vec2 position) {
    // A second down for a finger we think is still down: its up was lost, so the old touch is canceled.
    if (Finger* old = Live(fingerId)) {
        old->up = true;
        old->canceled = true;
    }
    Finger f{fingerId, position};
    f.taken = overlayTakes && overlayTakes(position);
    fingers_.push_back(f);
}

void InputQueue::TouchMove(int fingerId, Vec2 position) {
    if (Finger* f = Live(fingerId)) {
        f->position = position;
        f->moved = true;
    }
}

void InputQueue::TouchUp(int fingerId, Vec2 position, bool canceled) {
    if (Finger* f = Live(fingerId)) {
        f->position = position;
        f->up = true;
        f->canceled = canceled;
    }
}

void InputQueue::MouseDown(Vec2 position) {
    mousePosition_ = position;
    if (mouseTaken_) return;
    if (overlayTakes && overlayTakes(position)) {
        mouseTaken_ = true;
        return;
    }
    mouseEvents_.push_back(true);
}

void InputQueue::MouseMove(Vec2 position) { mousePosition_ = position; }

void InputQueue::MouseUp(Vec2 position) {
    mousePosition_ = position;
    if (mouseTaken_) {
        mouseTaken_ = false;
        return;
    }
    mouseEvents_.push_back(false);
}

void InputQueue::CancelAll() {
    for (Finger& f : fingers_) {
        if (f.up) continue;
        f.up = true;
        f.canceled = true;
    }
    mouseTaken_ = false;
    mouseEvents_.push_back(false);
}

void InputQueue::NextFrame(Input& input) {
    input.touches.clear();
    // A finger id appears once per frame: a finger that comes back with the same id waits for its
    // predecessor's Ended frame.
    seen_.clear();
    for (Finger& f : fingers_) {
        if (std::find(seen_.begin(), seen_.end(), f.id) != seen_.end()) continue;
        seen_.push_back(f.id);
        if (f.taken) {
            f.done = f.up;
            continue;
        }
        TouchPhase phase;
        if (!f.reported) {
            phase = TouchPhase::Began;
            f.reported = true;
        } else if (f.up) {
            phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
            f.done = true;
        } else {
            phase = f.moved ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        f.moved = false;
        input.touches.push_back(Touch{f.id, f.position, phase});
    }
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.done; }),
                   fingers_.end());

    // At most one change of the button per frame, in the order they came; a press while held (or a
    // release while up) changes nothing and is skipped.
    input.mousePosition = mousePosition_;
    input.mouseDown = false;
    input.mouseUp = false;
    size_t used = 0;
    while (used < mouseEvents_.size()) {
        const bool down = mouseEvents_[used++];
        if (down == mouseHeld_) continue;
        mouseHeld_ = down;
        (down ? input.mouseDown : input.mouseUp) = true;
        break;
    }
    mouseEvents_.erase(mouseEvents_.begin(), mouseEvents_.begin() + static_cast<std::ptrdiff_t>(used));
    input.mouseHeld = mouseHeld_;
}
