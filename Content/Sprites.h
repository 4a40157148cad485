#pragma once
// The interface's pictures, drawn in code with signed distances and registered by name: panels,
// buttons (nine-slice), upgrade, bonus and world icons, lock, ad, tap mark, star, gear, close.
#include <string>
#include <vector>

#include "Engine/App.h"

void RegisterSprites(App& app);

// The names RegisterSprites registers, for checks and the debug panel.
const std::vector<std::string>& SpriteNames();
