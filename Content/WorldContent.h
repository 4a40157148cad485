#pragma once
// The worlds of play, built in code in the template store: "World<w>" for each row of Content/Worlds.h, their fans
// "Fan<w>_<k>", juggled objects "Obj<w>_0".."Obj<w>_9" and the "Coin".
#include <string>
#include <vector>

#include "Engine/App.h"

void RegisterWorldTemplates(App& app);
// The names RegisterWorldTemplates registers, known without building anything.
std::vector<std::string> WorldTemplateNames();

// Layout shared with tests: segment length, spot row and recycling line.
namespace WorldLayout {
constexpr float kSegmentLength = 30;  // also the RoadSpawn offset
constexpr float kSpotRowZ = 14;
constexpr int kObjectsPerWorld = 10;
constexpr int kCoinsPrewarm = 24;
}  // namespace WorldLayout
