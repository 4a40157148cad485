/*
 * Keeps the content of the worlds in one constant table and gives it out as a whole, a row at a
 * time, or as the names built from a world's number. A world's number is its row's position, and
 * the same number goes into its template and icon names and selects its colours when the templates
 * are built. Reordering rows therefore gives existing numbers different content; a new world
 * belongs at the end. WorldRowOf checks the number it is given, while the name functions do not.
 */
#include "Content/Worlds.h"

#include <stdexcept>

#include "Scripts/Data/SaveData.h"

namespace {

// Values are matched to the fields of WorldRow by position. Most are plain colours, so two swapped
// entries still compile and show up just as wrong colours on screen. The palette is ten single
// colours, then four for fans and ten for objects. The number after the glass colour is the count
// of fan templates, which may not pass the four fan colours; the third world uses 3, so its last
// fan colour goes unused by the fan builder.
const WorldRow kRows[] = {
    // Old Town: warm brick and cobbles.
    {StreetKind::Town,
     "Cobbles, brick and a warm crowd",
     "OldTown",
     Color{0.07f, 0.09f, 0.2f, 0.62f},
     4,
     80,
     // the road and who rides it
     {Color::Hex(0x5b5b60),
      Color::Hex(0xf2e9d0),
      Color::Hex(0xa89f91),
      Color::Hex(0xb5523b),
      Color::Hex(0x2f3e46),
      Color::Hex(0xf1c27d),
      Color::Hex(0x8d5a97),
      Color::Hex(0x3d3d3d),
      Color::Hex(0x2b2d42),
      Color::Hex(0xd90429),
      {Color::Hex(0xe07a5f), Color::Hex(0x3d405b), Color::Hex(0x81b29a), Color::Hex(0x4f86c6)},
      {Color::Hex(0xe63946), Color::Hex(0xf4a261), Color::Hex(0xe9c46a), Color::Hex(0x2a9d8f), Color::Hex(0x8ab17d),
       Color::Hex(0xd62828), Color::Hex(0xf77f00), Color::Hex(0xfcbf49), Color::Hex(0x6a4c93), Color::Hex(0x1982c4)}},
     // Old Town on a clear day: pastel town houses, plane trees.
     {Color::Hex(0x3f9be6),
      Color::Hex(0xcdeeff),
      Color::Hex(0x7fb55a),
      Color::Hex(0xd8cdbb),
      Color::Hex(0xc4b8a5),
      {Color::Hex(0xe9a178), Color::Hex(0xf3dfb8), Color::Hex(0x9cc5a1), Color::Hex(0xe7c36b), Color::Hex(0x9fb7d9)},
      Color::Hex(0x8a4b3a),
      Color::Hex(0x35516e),
      Color::Hex(0xfaf5eb),
      Color::Hex(0x6b3f2a),
      Color::Hex(0x9cb8d6),
      {5.5f, 7.5f, 6.2f, 8.4f, 5.8f},
      12.f,
      0.8f}},
    // Harbour: sea blues and rope.
    {StreetKind::Harbour,
     "Sea air, ropes and sailors' tips",
     "Harbour",
     Color{0.07f, 0.09f, 0.2f, 0.62f},
     4,
     85,
     // the road and who rides it
     {Color::Hex(0x4a5a6a),
      Color::Hex(0xffffff),
      Color::Hex(0x8fa3b0),
      Color::Hex(0x1d7874),
      Color::Hex(0xc9a66b),
      Color::Hex(0xe0ac69),
      Color::Hex(0x355070),
      Color::Hex(0x22333b),
      Color::Hex(0x6d597a),
      Color::Hex(0xe56b6f),
      {Color::Hex(0x2a9d8f), Color::Hex(0xd1495b), Color::Hex(0xf4a261), Color::Hex(0x264653)},
      {Color::Hex(0x00b4d8), Color::Hex(0x0077b6), Color::Hex(0x90e0ef), Color::Hex(0xffb703), Color::Hex(0xfb8500),
       Color::Hex(0x023e8a), Color::Hex(0xade8f4), Color::Hex(0xe76f51), Color::Hex(0x2ec4b6), Color::Hex(0xff006e)}},
     // Harbour in the late afternoon: warehouses on the quay, the sea beyond the bollards.
     {Color::Hex(0x5d86cf),
      Color::Hex(0xffd29c),
      Color::Hex(0x2f7fa8),
      Color::Hex(0xb9a27f),
      Color::Hex(0xa48c69),
      {Color::Hex(0xb5653f), Color::Hex(0x6f93a8), Color::Hex(0xd8c6a2), Color::Hex(0x8f5a48), Color::Hex(0x5c7c70)},
      Color::Hex(0x3d4a52),
      Color::Hex(0x2a3942),
      Color::Hex(0xe8dcc4),
      Color::Hex(0x4a3328),
      Color::Hex(0x8e88b0),
      {4.2f, 5.4f, 4.8f, 6.0f, 4.5f},
      9.f,
      0.6f}},
    // Neon Boulevard: night and glow.
    {StreetKind::Neon,
     "Night lights and the biggest tips",
     "NeonBoulevard",
     Color{0.5f, 0.43f, 0.76f, 0.92f},
     3,
     110,
     // the road and who rides it
     {Color::Hex(0x1b1b2f),
      Color::Hex(0xff2e97),
      Color::Hex(0x3a0ca3),
      Color::Hex(0x4cc9f0),
      Color::Hex(0x00f5d4),
      // The performer in light violet and a pink hat: a dark figure vanishes into the night.
      Color::Hex(0xc68642),
      Color::Hex(0xc77dff),
      Color::Hex(0x7b8cff),
      Color::Hex(0xf72585),
      Color::Hex(0x00f5d4),
      {Color::Hex(0xf72585), Color::Hex(0x7209b7), Color::Hex(0x4cc9f0), Color::Hex(0xb5179e)},
      {Color::Hex(0xf72585), Color::Hex(0x4cc9f0), Color::Hex(0x7209b7), Color::Hex(0x00f5d4), Color::Hex(0xfee440),
       Color::Hex(0xff5400), Color::Hex(0x9b5de5), Color::Hex(0x00bbf9), Color::Hex(0xf15bb5), Color::Hex(0x06d6a0)}},
     // Neon Boulevard at night: dark towers with lit windows.
     {Color::Hex(0x0c0a24),
      Color::Hex(0x5a2378),
      Color::Hex(0x16122a),
      Color::Hex(0x2c2745),
      Color::Hex(0x3a3358),
      {Color::Hex(0x2d2452), Color::Hex(0x1f2b52), Color::Hex(0x3d2150), Color::Hex(0x262a40), Color::Hex(0x33204a)},
      Color::Hex(0x120e26),
      Color::Hex(0xffd166),
      Color::Hex(0x4cc9f0),
      Color::Hex(0xf72585),
      Color::Hex(0x2a1b4a),
      {9.0f, 12.5f, 10.5f, 14.0f, 11.0f},
      16.f,
      1.3f}},
};

// The array takes its length from the rows written above, so removing one a save can refer to
// stops the build here and does not wait to fail in play.
static_assert(std::size(kRows) >= SaveData::kWorldCount, "every world a save holds needs its content");

}  // namespace

// The view covers a table that lasts as long as the program, so callers may keep it.
std::span<const WorldRow> WorldRows() { return kRows; }

// With three rows, 0, 1 and 2 are accepted, while -1 and 3 throw. The reference points into the
// table and stays valid, so builders hold on to it without copying the row.
const WorldRow& WorldRowOf(int world) {
    // Negative numbers are ruled out before the cast to an unsigned type.
    if (world < 0 || static_cast<size_t>(world) >= std::size(kRows))
        throw std::out_of_range("no content for world " + std::to_string(world));
    return kRows[world];
}

// Used both when a world is built and when the names are listed, so the two cannot drift apart.
std::string WorldTemplateName(int w) { return "World" + std::to_string(w); }
std::string WorldIconName(int w) { return "IconWorld" + std::to_string(w); }
