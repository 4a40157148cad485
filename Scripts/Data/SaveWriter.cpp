#include "Scripts/Data/SaveWriter.h"

#include <nlohmann/json.hpp>

namespace {
using Json = nlohmann::ordered_json;

// The tree's shape, keys in field order; the values are filled in at every write.
Json Shape() {
    Json worlds = Json::array();
    for (int i = 0; i < SaveData::kWorldCount; ++i) {
        worlds.push_back(
            {{"Money", 0.0}, {"Upgrades", {{"LevelCountObjects", 0}, {"LevelSpeed", 0}, {"LevelFans", 0}}}});
    }
    Json j = Json::object();
    j["Player"] = {{"HideTutor1", false}, {"HideTutor2", false}, {"HideTutor3", false}};
    j["CurrentWorld"] = 0;
    j["Worlds"] = std::move(worlds);
    j["Settings"] = {{"Vibro", false}, {"Music", 0.0}};
    j["LastTimePlay"] = "";
    j["Experience"] = 0.0;
    j["PlayerLevel"] = 0;
    j["Version"] = "";
    return j;
}
}  // namespace

// The tree is built once and only its leaves change, so a write allocates no node, and strings keep
// their capacity. The library's serializer is kept too: made per text it allocates its own buffers.
struct SaveWriter::Kept {
    Json tree = Shape();
    struct World {
        Json *money, *objects, *speed, *fans;
    };
    Json *tutor1 = &tree["Player"]["HideTutor1"], *tutor2 = &tree["Player"]["HideTutor2"],
         *tutor3 = &tree["Player"]["HideTutor3"], *currentWorld = &tree["CurrentWorld"],
         *vibro = &tree["Settings"]["Vibro"], *music = &tree["Settings"]["Music"],
         *lastTimePlay = &tree["LastTimePlay"], *experience = &tree["Experience"], *playerLevel = &tree["PlayerLevel"],
         *version = &tree["Version"];
    World worlds[SaveData::kWorldCount];
    std::string text;
    // A text that is not UTF-8 must not stop the save from being written.
    nlohmann::detail::serializer<Json> serializer{nlohmann::detail::output_adapter<char>(text), ' ',
                                                  Json::error_handler_t::replace};

    Kept() {
        for (int i = 0; i < SaveData::kWorldCount; ++i) {
            Json& w = tree["Worlds"][i];
            Json& u = w["Upgrades"];
            worlds[i] = {&w["Money"], &u["LevelCountObjects"], &u["LevelSpeed"], &u["LevelFans"]};
        }
    }
};

SaveWriter::SaveWriter() : kept_(std::make_unique<Kept>()) {}
SaveWriter::~SaveWriter() = default;

const std::string& SaveWriter::Write(const SaveData& save) {
    Kept& k = *kept_;
    *k.tutor1 = save.Player.HideTutor1;
    *k.tutor2 = save.Player.HideTutor2;
    *k.tutor3 = save.Player.HideTutor3;
    *k.currentWorld = save.CurrentWorld;
    for (int i = 0; i < SaveData::kWorldCount; ++i) {
        const WorldData& from = save.Worlds[i];
        *k.worlds[i].money = from.Money;
        *k.worlds[i].objects = from.Upgrades.LevelCountObjects;
        *k.worlds[i].speed = from.Upgrades.LevelSpeed;
        *k.worlds[i].fans = from.Upgrades.LevelFans;
    }
    *k.vibro = save.Settings.Vibro;
    // The float widened to a double is written exactly, so it reads back as the same float.
    *k.music = static_cast<double>(save.Settings.Music);
    k.lastTimePlay->get_ref<std::string&>() = save.LastTimePlay;
    *k.experience = save.Experience;
    *k.playerLevel = save.PlayerLevel;
    k.version->get_ref<std::string&>() = save.Version;
    k.text.clear();
    k.serializer.dump(k.tree, false, false, 0);
    return k.text;
}
