#pragma once
// A save as a code a player can carry between devices: "BSK" and then, in the URL-safe base64
// alphabet without padding, a format version, the lengths, the save's JSON compressed, and a CRC-32 of
// everything before it. A code copied through a chat message arrives intact or is refused.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/Data/ProgressData.h"
#include "Scripts/Data/SaveData.h"

struct Progression;
struct StaticData;

struct SaveCodeResult {
    std::optional<SaveData> save;  // set only when the code is whole, ours and holds a usable save
    // The tours, milestones and statistics beside it; none from a version 1 code (a game with no tour).
    std::optional<ProgressData> progress;
    // The version of the game that made the code ("0.9.0"); empty where the code does not say.
    std::string gameVersion;
    std::string error;  // otherwise the sentence, in English (the driver's answer)
    // The same sentence for the player's language: the key of its text and what fills its placeholders.
    std::string reason;
    std::vector<std::string> details;
};

class SaveCode {
public:
    // 2: the save's JSON, a line feed, the progress's JSON, and (from games that write it) a line feed and
    // the game's version. 1: the save's JSON alone.
    static constexpr int kVersion = 2;
    static constexpr const char* kPrefix = "BSK";
    // Far above any real save; a longer text is refused before it is looked at.
    static constexpr size_t kMaxCodeLength = 32 * 1024;
    static constexpr size_t kMaxSaveLength = 16 * 1024;

    // `gameVersion` is this game's own unless a test says otherwise.
    static std::string Encode(const SaveData& save, const ProgressData& progress, std::string_view gameVersion = {});
    // The code of any text under any format version, for tools and tests; version 1 holds a save's
    // JSON alone.
    static std::string EncodeJson(std::string_view json, int version = 1);
    // The code around any bytes that claim to be a save of `size` bytes compressed, with its checksum
    // right: for tests and fuzzing of the decompressor, which a wrong checksum never reaches.
    static std::string EncodeBody(std::string_view body, size_t size, int version = 1);
    // Checks everything and changes nothing. White space anywhere in the text is ignored, as chat
    // messages wrap long words. The save must also keep the limits of `config` (the world count, the
    // upgrade caps of each world), and its progress those of `progression` (the fame cap, the
    // milestones' names).
    static SaveCodeResult Decode(std::string_view code, const StaticData& config, const Progression& progression);
};
