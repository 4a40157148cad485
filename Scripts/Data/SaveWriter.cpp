#include "Scripts/Data/SaveWriter.h"

#include "Scripts/Data/JsonPieces.h"

// Keys in field order, as the tree the text was first written from had them; once a save of about
// the same length was written, the next allocates nothing.
struct SaveWriter::Kept {
    JsonPieces out;
    JsonPieces::Number money[SaveData::kWorldCount], music, experience;
    JsonPieces::Text lastTimePlay, version;
};

SaveWriter::SaveWriter() : kept_(std::make_unique<Kept>()) {}
SaveWriter::~SaveWriter() = default;

const std::string& SaveWriter::Write(const SaveData& save) {
    Kept& k = *kept_;
    JsonPieces& o = k.out;
    o.Clear();
    o.Literal("{\"Player\":{\"HideTutor1\":");
    o.Bool(save.Player.HideTutor1);
    o.Literal(",\"HideTutor2\":");
    o.Bool(save.Player.HideTutor2);
    o.Literal(",\"HideTutor3\":");
    o.Bool(save.Player.HideTutor3);
    o.Literal("},\"CurrentWorld\":");
    o.Whole(save.CurrentWorld);
    o.Literal(",\"Worlds\":[");
    for (int i = 0; i < SaveData::kWorldCount; ++i) {
        const WorldData& w = save.Worlds[i];
        o.Literal(i == 0 ? "{\"Money\":" : ",{\"Money\":");
        o.Double(k.money[i], w.Money);
        o.Literal(",\"Upgrades\":{\"LevelCountObjects\":");
        o.Whole(w.Upgrades.LevelCountObjects);
        o.Literal(",\"LevelSpeed\":");
        o.Whole(w.Upgrades.LevelSpeed);
        o.Literal(",\"LevelFans\":");
        o.Whole(w.Upgrades.LevelFans);
        o.Literal("}}");
    }
    o.Literal("],\"Settings\":{\"Vibro\":");
    o.Bool(save.Settings.Vibro);
    o.Literal(",\"Music\":");
    // The float widened to a double is written exactly, so it reads back as the same float.
    o.Double(k.music, static_cast<double>(save.Settings.Music));
    o.Literal("},\"LastTimePlay\":");
    o.String(k.lastTimePlay, save.LastTimePlay);
    o.Literal(",\"Experience\":");
    o.Double(k.experience, save.Experience);
    o.Literal(",\"PlayerLevel\":");
    o.Whole(save.PlayerLevel);
    o.Literal(",\"Version\":");
    o.String(k.version, save.Version);
    o.Literal("}");
    return o.text();
}
