#pragma once
// The game in an SDL2 window, or one frame of it written to a PNG (--screenshot), which needs no display.
#include <string>

#include "Engine/App.h"

// The window's own options; the command line fills them in.
struct DesktopArgs {
    int fps = 60;  // 30 or 60
    bool vsync = true;
    std::string script;      // driver commands run before the window's loop
    std::string screenshot;  // a PNG of one frame instead of a window
    float after = 0;         // seconds of play before the screenshot
};

// Returns the process's exit status.
int RunDesktop(const AppOptions& options, const DesktopArgs& args);
