#pragma once
// The game's state as the scripted driver and the browser tests read it: the save's world, level,
// money and upgrades, the manager's bonus timers and speeds, and the tours. Each target adds its own fields.
#include <nlohmann/json.hpp>

#include "Scripts/Data/SaveData.h"
#include "Scripts/Managers/MainManager.h"

class Scene;

nlohmann::ordered_json GameStateJson(const SaveData& save, const MainManager& mm);
// Adds the active fans and coins, the objects in the air and the open windows' names.
void AddSceneCounts(nlohmann::ordered_json& state, const Scene& scene);
