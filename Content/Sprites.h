#pragma once
// The interface's pictures, drawn in code with signed distances and registered by name: panels,
// buttons (nine-slice), upgrade, bonus and world icons, lock, ad, tap mark, star, gear, close, and the
// marks of a buy button's state.
#include <string>
#include <vector>

#include "Engine/App.h"

// Every picture by name: painted at once, or with `lazyPictures` when first drawn; a headless app's
// have their names and sizes only.
void RegisterSprites(App& app);

// Paints the next of `app`'s lazy pictures not drawn yet, so that later windows open without making
// theirs; false once every one is made.
bool PaintNextPicture(const App& app);

// Every picture painted pixel by pixel, without the quick path that passes over empty tiles: for
// checking that both paint the same.
std::vector<SpriteRef> PaintEveryPixel();

// The game's icon (for the desktop entry and the installed page), `size` pixels square.
SpriteRef AppIcon(int size);

// The names RegisterSprites registers, for checks and the debug panel.
const std::vector<std::string>& SpriteNames();
