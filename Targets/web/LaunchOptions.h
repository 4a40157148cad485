#pragma once
// What the page may change at launch. The page passes its query's few known switches on as arguments;
// each is checked here, because anyone can put anything in a link.
#include <optional>
#include <string>
#include <vector>

#include "Engine/App.h"

struct LaunchOptions {
    AppOptions app;
    // Keys of HouseAds.json to override, as a JSON object (tests shorten videos and loads with it).
    std::string houseAdOverrides;
    // Frames per second of game time in each animation frame, whatever the real time (0: real time).
    int fixedFps = 0;
    std::vector<std::string> warnings;  // switches that were refused, and why
};

// --revenue-url URL   only an http address on this machine (127.0.0.1, localhost, [::1]) with a port and
//                     no path, so a link cannot send a player's reports elsewhere
// --house-ads JSON    only the timing and chance keys; revenue, network, precision and country stay
// --seed N
// --fixed FPS         1 to 240: every animation frame steps 1/FPS s, so a seeded run repeats exactly
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& args);

// True for "http://127.0.0.1:PORT" and the like.
bool IsLocalHttpOrigin(const std::string& url);

// The shipped settings text with `overrides` applied; throws std::invalid_argument for a key that may
// not be changed, a value of the wrong type, or text that is no JSON object.
std::string ApplyHouseAdOverrides(const std::string& shipped, const std::string& overrides);
