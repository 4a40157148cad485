#pragma once
// The designers' side, built in code: pictures, templates, the main scene.
#include "Engine/App.h"

// Registers every picture and template the game uses and checks the configuration against them;
// a broken configuration throws StaticDataError with one message naming the field and the rule.
void RegisterContent(App& app);

// The configuration's template and picture names against what RegisterContent registers, before
// anything is built: a start refused for a name makes nothing on disk. Throws as RegisterContent does.
void CheckContentNames(const struct StaticData& data);

// The main scene: storage, ad controller, interface and game manager, in that order of creation.
void BuildMainScene(Scene& scene);
