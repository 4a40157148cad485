#pragma once
// The player's whole persistent state: one record tree, stored as one line of JSON.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StaticData;

struct PlayerData {
    bool HideTutor1 = false;
    bool HideTutor2 = false;
    bool HideTutor3 = false;
    friend bool operator==(const PlayerData&, const PlayerData&) = default;
};

struct UpgradesData {
    int32_t LevelCountObjects = 0;
    int32_t LevelSpeed = 0;
    int32_t LevelFans = 0;
    friend bool operator==(const UpgradesData&, const UpgradesData&) = default;
};

struct WorldData {
    double Money = 0;
    UpgradesData Upgrades;
    friend bool operator==(const WorldData&, const WorldData&) = default;
};

struct SettingsData {
    bool Vibro = false;
    float Music = 0;
    friend bool operator==(const SettingsData&, const SettingsData&) = default;
};

struct SaveData {
    // How many worlds a game has: the save's layout fixes it, and everything else counts from here.
    static constexpr int kWorldCount = 3;

    PlayerData Player;
    int32_t CurrentWorld = 0;
    std::array<WorldData, kWorldCount> Worlds{};
    SettingsData Settings;
    std::string LastTimePlay;
    double Experience = 0;
    int32_t PlayerLevel = 0;
    std::string Version;

    // A new player's save; LastTimePlay stays empty until the first write stamps it.
    static SaveData CreateEmpty();

    // Past this level the next level's price nears the largest double; no play reaches it.
    static constexpr int32_t kMaxPlayerLevel = 1000;
    // 2^63: the money text has nothing above the 64-bit range but ever longer runs of digits.
    static constexpr double kMaxMoney = 9223372036854775807.0;

    // One line, keys in field order; every number reads back bit for bit.
    std::string ToJson() const;
    // Fills a new save by key name: a missing key keeps its CreateEmpty value, unknown keys are
    // ignored. Text that is not JSON, a value of the wrong type, a Worlds array not of three entries or
    // a CurrentWorld outside 0..2 give nullopt and, when `error` is given, a sentence naming the fault.
    static std::optional<SaveData> FromJson(std::string_view text, std::string* error = nullptr);

    // Brings the values that are out of range but still carry the player's progress into range: money
    // and experience below 0 to 0, money above kMaxMoney to it, levels below 0 to 0, the player level
    // above kMaxPlayerLevel to it, music into 0..1. Returns the path of each value changed.
    std::vector<std::string> ClampToRanges();
    // Every 64-bit and 32-bit float of the tree is a number: JSON has none for NaN or the infinities.
    bool AllFinite() const;
    // Upgrade levels above their world's caps come down to the caps; returns the paths changed.
    std::vector<std::string> ClampToCaps(const StaticData& config);

    friend bool operator==(const SaveData&, const SaveData&) = default;
};
