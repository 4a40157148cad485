#pragma once
// The game's state as the scripted driver and the browser tests read it: the save's world, level,
// money and upgrades, the manager's bonus timers and speeds, and the tours. Each target adds its own fields.
#include <nlohmann/json.hpp>

#include "Scripts/Data/SaveData.h"
#include "Scripts/Managers/MainManager.h"

nlohmann::ordered_json GameStateJson(const SaveData& save, const MainManager& mm);
