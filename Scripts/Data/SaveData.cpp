#include "Scripts/Data/SaveData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Scripts/Data/SaveWriter.h"
#include "Scripts/Data/StaticData.h"

namespace {

using Json = nlohmann::ordered_json;

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Shown(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

[[noreturn]] void Refuse(const std::string& path, const Json& value, const std::string& rule) {
    throw ReadError(path + " is " + Shown(value) + "; it must be " + rule);
}

std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

// Each reader leaves `out` as it is when the key is absent.
class Reader {
public:
    Reader(const Json& object, std::string path) : object_(object), path_(std::move(path)) {}

    const Json* Find(const char* key) const {
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }

    void Bool(const char* key, bool& out) const {
        if (const Json* v = Find(key)) {
            if (!v->is_boolean()) Refuse(Join(path_, key), *v, "true or false");
            out = v->get<bool>();
        }
    }

    void Int(const char* key, int32_t& out) const {
        if (const Json* v = Find(key)) {
            bool fits = (v->is_number_unsigned() && v->get<uint64_t>() <= std::numeric_limits<int32_t>::max()) ||
                        (v->is_number_integer() && !v->is_number_unsigned() &&
                         v->get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                         v->get<int64_t>() <= std::numeric_limits<int32_t>::max());
            if (!fits) Refuse(Join(path_, key), *v, "a 32-bit integer");
            out = static_cast<int32_t>(v->get<int64_t>());
        }
    }

    void Double(const char* key, double& out) const {
        if (const Json* v = Find(key)) {
            // The writer puts null where a value was not finite; that one value starts again from its
            // default rather than the whole save being thrown away.
            if (v->is_null()) return;
            if (!v->is_number() || !std::isfinite(v->get<double>())) Refuse(Join(path_, key), *v, "a finite number");
            out = v->get<double>();
        }
    }

    void Float(const char* key, float& out) const {
        double d = out;
        Double(key, d);
        if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
            Refuse(Join(path_, key), *Find(key), "a finite 32-bit number");
        out = static_cast<float>(d);
    }

    void String(const char* key, std::string& out) const {
        if (const Json* v = Find(key)) {
            if (!v->is_string()) Refuse(Join(path_, key), *v, "a string");
            out = v->get<std::string>();
        }
    }

    // The nested record's reader, or none when the key is absent.
    std::optional<Reader> Object(const char* key) const {
        const Json* v = Find(key);
        if (v == nullptr) return std::nullopt;
        if (!v->is_object()) Refuse(Join(path_, key), *v, "an object");
        return Reader(*v, Join(path_, key));
    }

private:
    const Json& object_;
    std::string path_;
};

void ReadUpgrades(const Reader& r, UpgradesData& u) {
    r.Int("LevelCountObjects", u.LevelCountObjects);
    r.Int("LevelSpeed", u.LevelSpeed);
    r.Int("LevelFans", u.LevelFans);
}

void ReadWorlds(const Reader& r, std::array<WorldData, SaveData::kWorldCount>& worlds) {
    const Json* v = r.Find("Worlds");
    if (v == nullptr) return;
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

std::string SaveData::ToJson() const { return SaveWriter().Write(*this); }

std::optional<SaveData> SaveData::FromJson(std::string_view text, std::string* error) {
    try {
        // The parser takes a NUL for the end of the text, so a good save followed by anything would
        // read as good, and the rest would be lost at the next write.
        if (text.find('\0') != std::string_view::npos)
            throw ReadError("the save is not JSON: it holds a NUL character");
        // A save nests four levels; a text nested thousands deep would take as deep a stack to copy,
        // write out or take apart, so it is refused while it is read.
        constexpr int kMaxDepth = 64;
        auto shallow = [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth)
                throw ReadError("the save is not JSON: it nests more than " + std::to_string(kMaxDepth) +
                                " levels deep");
            return true;
        };
        Json j;
        try {
            j = Json::parse(text.begin(), text.end(), shallow);
        } catch (const Json::exception& e) { throw ReadError(std::string("the save is not JSON: ") + e.what()); }
        if (!j.is_object()) Refuse("the save", j, "a JSON object");

        SaveData save = CreateEmpty();
        Reader r(j, "");
        if (auto p = r.Object("Player")) {
            p->Bool("HideTutor1", save.Player.HideTutor1);
            p->Bool("HideTutor2", save.Player.HideTutor2);
            p->Bool("HideTutor3", save.Player.HideTutor3);
        }
        r.Int("CurrentWorld", save.CurrentWorld);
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
