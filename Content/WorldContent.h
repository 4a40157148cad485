#pragma once
// The worlds of play, built in code in the template store: "World0".."World2", their fans
// "Fan<w>_<k>", juggled objects "Obj<w>_0".."Obj<w>_9" and the "Coin".
#include "Engine/App.h"

void RegisterWorldTemplates(App& app);

// Layout shared with tests: segment length, spot row and recycling line.
namespace WorldLayout {
constexpr float kSegmentLength = 30;  // also the RoadSpawn offset
constexpr float kSpotRowZ = 14;
constexpr int kFansPerWorld[3] = {4, 4, 3};
constexpr int kObjectsPerWorld = 10;
// Idle fans made with each world, per fan template. A fan rides until its segment is recycled, so at
// the shipped caps with the fans bonus up to about 200 are out at once (measured: 166, 185 and 204 in
// the three worlds, 87 of one template at most); with these no fan is made during play.
constexpr int kFansPrewarm[3] = {80, 85, 110};
constexpr int kCoinsPrewarm = 24;
}  // namespace WorldLayout
