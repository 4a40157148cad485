#pragma once
// The game in an SDL2 window, or one frame of it written to a PNG (--screenshot), which needs no display.
#include <string>
#include <vector>

#include "Engine/App.h"

// `args` are what the app's own options left: --fps 30|60, --no-vsync, --script FILE,
// --screenshot FILE.png --after SECONDS. Returns the process's exit status.
int RunDesktop(const AppOptions& options, const std::vector<std::string>& args);
