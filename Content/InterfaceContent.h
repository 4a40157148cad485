#pragma once
// The main scene's interface, built for a portrait phone (1080 x 1920 reference, any size working):
// the main window with its controls, the options and debug panels, the pop-up windows, the bonus
// offers, the tap marks and the floating money texts. Every field of the interface classes is wired
// to a node named after it.
#include "Engine/ObjectPool.h"
#include "Engine/Scene.h"
#include "Scripts/UI/MainWindow.h"

struct InterfaceRefs {
    MainWindow* mainWindow = nullptr;
    ObjectPool* moneyTextPool = nullptr;
    Toggle* toggleEffects = nullptr;
};

// Needs the sprites of RegisterSprites. The debug panel is off for players (EnableDebugUI false).
InterfaceRefs BuildInterface(Scene& scene);
