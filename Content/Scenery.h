#pragma once
// The street around the road, per world: pavements, house fronts, trees or crates or neon signs that
// ride along with the road segments, and a ground, a skyline and a sky that stay put. Added to the
// world templates after they are registered; it changes nothing the game's code reads.
#include "Engine/App.h"

void AddScenery(App& app);
