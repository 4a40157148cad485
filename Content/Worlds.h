#pragma once
// Everything the designers' side makes for each world, found from one table: the colours of its road,
// fans, performer and juggled objects; its street and scenery; its icon; its music; its line in the
// world selection. The save holds SaveData::kWorldCount worlds: the table has at least as many rows, and
// a further row is content (templates, scenery, icon, music) that no save reaches until the rules allow it.
#include <span>
#include <string>

#include "Engine/Math.h"

// The kind of street a world is built as; each kind has its own road decor, pavement pieces, surroundings
// and icon, and any number of worlds can share one in colours of their own.
enum class StreetKind { Town, Harbour, Neon };

// What rides the road: the road itself, the performer, the hat, the fans and the juggled objects.
struct WorldPalette {
    Color road, stripe, curb, accent, decor, skin, torso, trousers, hat, hatBand;
    Color fans[4];
    Color objects[10];
};

// What lines the road and stays put around it.
struct SceneryLook {
    Color sky, horizon, ground, pavement, paving;
    Color walls[5];
    Color roof, window, frame, door;
    Color skyline;
    float heights[5];
    float endHeight;     // the front across the street's end
    float skylineScale;  // of the far towers' heights
};

struct WorldRow {
    StreetKind street;
    const char* tagline;  // under its name in the world selection
    const char* music;    // a track of Sounds.json
    Color hudGlass;       // the main window's panels over this world
    int fanTemplates;     // "Fan<w>_0".. of the designers' FansPool, at most 4
    // Idle fans made with the world, per template. A fan rides until its segment is recycled, so at the
    // shipped caps with the fans bonus up to about 200 are out at once (measured: 166, 185 and 204 in the
    // three worlds, 87 of one template at most); with these no fan is made during play.
    int fansPrewarm;
    WorldPalette palette;
    SceneryLook look;
};

std::span<const WorldRow> WorldRows();
const WorldRow& WorldRowOf(int world);

// The names the templates and pictures of world `w` are registered by.
std::string WorldTemplateName(int w);  // "World<w>"
std::string WorldIconName(int w);      // "IconWorld<w>"
