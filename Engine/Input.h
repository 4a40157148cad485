#pragma once
// What the pointer devices did this frame. Screen pixels have their origin at the bottom left, y up.
#include <vector>

#include "Engine/Math.h"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    TouchPhase phase = TouchPhase::Began;
};

struct Input {
    std::vector<Touch> touches;
    Vec2 mousePosition;
    bool mouseDown = false;  // went down this frame
    bool mouseHeld = false;  // is down
    bool mouseUp = false;    // went up this frame

    int touchCount() const { return static_cast<int>(touches.size()); }
};

struct Screen {
    int width = 1080;
    int height = 1920;
    bool neverSleep = false;
    // The player's: frames a second the target draws (60 or 30), and no shaking, bursts or pulsing
    // rays for those whom motion troubles (built into the scene, so a change rebuilds it).
    int frameRate = 60;
    bool reducedMotion = false;
    // Every label drawn this much larger, still shrinking to fit its box; a change needs a new layout.
    bool largerText = false;
    static constexpr float kLargerText = 1.25f;
    float textScale() const { return largerText ? kLargerText : 1.f; }
};
