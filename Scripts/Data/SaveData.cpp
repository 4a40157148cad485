/*
 * Turns the save tree into JSON and back, and pulls stray numbers into their limits. FromJson
 * starts from the CreateEmpty values and lets a Reader overwrite those whose keys are present; a
 * refusal travels as ReadError to the one catch there, which drops the half-filled save. Reading
 * judges type and, for CurrentWorld alone, range, so a negative balance parses and is left to
 * ClampToRanges, and upgrade caps, which need the configuration, to ClampToCaps.
 */
#include "Scripts/Data/SaveData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Scripts/Data/SaveWriter.h"
#include "Scripts/Data/StaticData.h"
#include "Scripts/Data/StoredJson.h"

namespace {

using stored::Json;
using stored::ReadError;
using stored::Refuse;

class Reader : public stored::Reader {
public:
    using stored::Reader::Reader;
    using stored::Reader::Refuse;

    // A missing key leaves `out` alone. The parser holds non-negative whole numbers as unsigned
    // and negative ones as signed, so each kind is compared in its own type. 2147483648 is refused
    // for size, and 3.0 because it was parsed as floating point.
    void Int(const char* key, int32_t& out) const {
        if (const Json* v = Find(key)) {
            bool fits = (v->is_number_unsigned() && v->get<uint64_t>() <= std::numeric_limits<int32_t>::max()) ||
                        (v->is_number_integer() && !v->is_number_unsigned() &&
                         v->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                         v->get<int64_t>() <= std::numeric_limits<int32_t>::max());
            if (!fits) Refuse(key, *v, "a 32-bit integer");
            out = static_cast<int32_t>(v->get<int64_t>());
        }
    }

    void Double(const char* key, double& out) const {
        if (const Json* v = Find(key)) {
            // The writer puts null where a value was not finite; that one value starts again from its
            // default rather than the whole save being thrown away.
            if (v->is_null()) return;
            if (!v->is_number() || !std::isfinite(v->get<double>())) Refuse(key, *v, "a finite number");
            out = v->get<double>();
        }
    }

    void Float(const char* key, float& out) const {
        double d = out;
        Double(key, d);
        // A value such as 1e39 is a finite double but beyond any float, and the cast below would
        // be undefined for it. Dereferencing Find is sound because `d` began as the float already
        // in `out`: as long as that one is finite, only a key that is present can bring `d` here.
        if (!(std::fabs(d) <= std::numeric_limits<float>::max())) Refuse(key, *Find(key), "a finite 32-bit number");
        out = static_cast<float>(d);
    }

    void String(const char* key, std::string& out) const {
        if (const Json* v = Find(key)) {
            if (!v->is_string()) Refuse(key, *v, "a string");
            out = v->get<std::string>();
        }
    }

    // The nested record's reader, or none when the key is absent.
    std::optional<Reader> Object(const char* key) const {
        const Json* v = Find(key);
        if (v == nullptr) return std::nullopt;
        if (!v->is_object()) Refuse(key, *v, "an object");
        return Reader(*v, PathOf(key));
    }
};

void ReadUpgrades(const Reader& r, UpgradesData& u) {
    r.Int("LevelCountObjects", u.LevelCountObjects);
    r.Int("LevelSpeed", u.LevelSpeed);
    r.Int("LevelFans", u.LevelFans);
}

void ReadWorlds(const Reader& r, std::array<WorldData, SaveData::kWorldCount>& worlds) {
    const Json* v = r.Find("Worlds");
    if (v == nullptr) return;
    // The count must match exactly, since worlds are matched by position alone. Inside a world
    // every key is optional: `{}` keeps the starting money and zero levels.
    if (!v->is_array() || v->size() != worlds.size())
        Refuse("Worlds", *v, "an array of " + std::to_string(SaveData::kWorldCount) + " worlds");
    for (size_t i = 0; i < worlds.size(); ++i) {
        const Json& world = (*v)[i];
        std::string path = "Worlds[" + std::to_string(i) + "]";
        if (!world.is_object()) Refuse(path, world, "an object");
        Reader w(world, path);
        w.Double("Money", worlds[i].Money);
        if (auto u = w.Object("Upgrades")) ReadUpgrades(*u, worlds[i].Upgrades);
    }
}

// Records the path only when the value really moved, so an empty list means nothing was changed.
// `low` must not exceed `high`, as std::clamp demands; caps accepted by Validate are at least 1,
// which keeps 0..cap a proper range.
template <typename T>
void Clamp(T& value, T low, T high, const std::string& path, std::vector<std::string>& clamped) {
    const T before = value;
    value = std::clamp(value, low, high);
    if (value != before) clamped.push_back(path);
}

}  // namespace

std::vector<std::string> SaveData::ClampToRanges() {
    SaveData& save = *this;
    std::vector<std::string> clamped;
    for (size_t i = 0; i < save.Worlds.size(); ++i) {
        WorldData& w = save.Worlds[i];
        const std::string path = "Worlds[" + std::to_string(i) + "]";
        Clamp(w.Money, 0.0, SaveData::kMaxMoney, path + ".Money", clamped);
        // With this upper bound only negative levels change here; the real ceilings differ by
        // world and come from ClampToCaps.
        const int32_t most = std::numeric_limits<int32_t>::max();
        Clamp(w.Upgrades.LevelCountObjects, 0, most, path + ".Upgrades.LevelCountObjects", clamped);
        Clamp(w.Upgrades.LevelSpeed, 0, most, path + ".Upgrades.LevelSpeed", clamped);
        Clamp(w.Upgrades.LevelFans, 0, most, path + ".Upgrades.LevelFans", clamped);
    }
    Clamp(save.Experience, 0.0, std::numeric_limits<double>::max(), "Experience", clamped);
    Clamp(save.PlayerLevel, 0, SaveData::kMaxPlayerLevel, "PlayerLevel", clamped);
    Clamp(save.Settings.Music, 0.f, 1.f, "Settings.Music", clamped);
    return clamped;
}

bool SaveData::AllFinite() const {
    for (const WorldData& w : Worlds)
        if (!std::isfinite(w.Money)) return false;
    return std::isfinite(Experience) && std::isfinite(Settings.Music);
}

std::vector<std::string> SaveData::ClampToCaps(const StaticData& config) {
    std::vector<std::string> clamped;
    // Stops at the shorter of the two lists, as the configuration may describe more worlds than a
    // save holds.
    for (size_t i = 0; i < Worlds.size() && i < config.WorldsStatic.size(); ++i) {
        UpgradesData& u = Worlds[i].Upgrades;
        const UpgradeStaticData& caps = config.WorldsStatic[i].UpgradesStatic;
        const std::string path = "Worlds[" + std::to_string(i) + "].Upgrades.";
        Clamp(u.LevelCountObjects, 0, caps.MaxLevelObjects, path + "LevelCountObjects", clamped);
        Clamp(u.LevelSpeed, 0, caps.MaxLevelSpeed, path + "LevelSpeed", clamped);
        Clamp(u.LevelFans, 0, caps.MaxLevelFans, path + "LevelFans", clamped);
    }
    return clamped;
}

// These values also stand in for keys missing from a stored save, so changing one here changes how
// such saves load, not just how a new game starts.
SaveData SaveData::CreateEmpty() {
    SaveData save;
    save.Player = PlayerData{};
    save.Settings.Music = 1;
    save.Settings.Vibro = true;
    save.CurrentWorld = 0;
    for (WorldData& world : save.Worlds) {
        world.Upgrades = UpgradesData{};
        world.Money = 500;
    }
    save.Version = "1.0";
    return save;
}

// The writer is a temporary and its text dies with it, so the result is returned as a copy.
// Frequent saving is cheaper through a SaveWriter that is kept.
std::string SaveData::ToJson() const { return SaveWriter().Write(*this); }

std::optional<SaveData> SaveData::FromJson(std::string_view text, std::string* error) {
    try {
        const Json j = stored::ParseObject(text, "the save");

        SaveData save = CreateEmpty();
        Reader r(j, "");
        if (auto p = r.Object("Player")) {
            p->Bool("HideTutor1", save.Player.HideTutor1);
            p->Bool("HideTutor2", save.Player.HideTutor2);
            p->Bool("HideTutor3", save.Player.HideTutor3);
        }
        r.Int("CurrentWorld", save.CurrentWorld);
        // The default 0 passes this test, so a failing index was read from the text and Find has a
        // value to show.
        if (save.CurrentWorld < 0 || save.CurrentWorld >= kWorldCount)
            Refuse("CurrentWorld", *r.Find("CurrentWorld"), "a world index from 0 to 2");
        ReadWorlds(r, save.Worlds);
        if (auto s = r.Object("Settings")) {
            s->Bool("Vibro", save.Settings.Vibro);
            s->Float("Music", save.Settings.Music);
        }
        r.String("LastTimePlay", save.LastTimePlay);
        r.Double("Experience", save.Experience);
        r.Int("PlayerLevel", save.PlayerLevel);
        r.String("Version", save.Version);
        return save;
    } catch (const ReadError& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
}
