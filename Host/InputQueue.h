#pragma once
// Pointer events as a window or a page delivers them, between frames, turned into one frame's Input.
// A press and its release that arrive within the same frame still show as a Began frame and then an
// Ended frame, so a quick tap is never lost; every finger keeps its own id.
#include <functional>
#include <vector>

#include "Engine/Input.h"

class InputQueue {
public:
    // Asked when a pointer goes down; true keeps that pointer away from the game until it is lifted
    // (an ad covering the screen takes it).
    std::function<bool(Vec2 screenPoint)> overlayTakes;

    // Positions in screen pixels, origin at the bottom left.
    void TouchDown(int fingerId, Vec2 position);
    void TouchMove(int fingerId, Vec2 position);
    void TouchUp(int fingerId, Vec2 position, bool canceled = false);
    void MouseDown(Vec2 position);
    void MouseMove(Vec2 position);
    void MouseUp(Vec2 position);
    // Every finger and the mouse button let go, as when the page is hidden mid-touch.
    void CancelAll();

    // Writes this frame's touches and mouse state into `input` and moves on to the next frame.
    void NextFrame(Input& input);

    int fingersDown() const { return static_cast<int>(fingers_.size()); }

private:
    struct Finger {
        int id = 0;
        Vec2 position;
        bool reported = false;  // its Began has been in a frame
        bool moved = false;
        bool up = false;
        bool canceled = false;
        bool done = false;   // its Ended frame has been reported
        bool taken = false;  // the overlay has it; the game never sees it
    };
    // The finger with this id that is still down (not yet released), if any.
    Finger* Live(int fingerId);

    std::vector<Finger> fingers_;  // in order of touching; an id may return once its old finger is up
    std::vector<int> seen_;        // scratch of NextFrame, kept so frames allocate nothing
    Vec2 mousePosition_;
    bool mouseHeld_ = false;         // as last reported
    bool mouseTaken_ = false;        // the overlay has the button until it is let go
    std::vector<bool> mouseEvents_;  // presses (true) and releases (false) not yet reported
};
