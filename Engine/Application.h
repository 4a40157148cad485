#pragma once
// Who the running app is, as the stores and the ad networks know it (the Android package name).
#include <string_view>

inline constexpr std::string_view kApplicationIdentifier = "game.busker";
