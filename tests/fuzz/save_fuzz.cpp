// The save loader on any bytes: it never crashes, and whatever it accepts, once brought into range
// as the storage does, is in range and writes out as a text that reads back the same.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Scripts/Data/SaveData.h"
#include "Scripts/Data/StaticData.h"
#include "tests/fuzz/FuzzCaps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<SaveData> save = SaveData::FromJson(text);
    if (!save) return 0;
    save->ClampToRanges();
    save->ClampToCaps(FuzzCaps());
    if (save->CurrentWorld < 0 || save->CurrentWorld >= SaveData::kWorldCount) Broken("save", "world index");
    for (size_t i = 0; i < save->Worlds.size(); ++i) {
        const WorldData& w = save->Worlds[i];
        const UpgradeStaticData& caps = FuzzCaps().WorldsStatic[i].UpgradesStatic;
        if (!(w.Money >= 0 && w.Money <= SaveData::kMaxMoney)) Broken("save", "money");
        if (w.Upgrades.LevelCountObjects < 0 || w.Upgrades.LevelCountObjects > caps.MaxLevelObjects ||
            w.Upgrades.LevelSpeed < 0 || w.Upgrades.LevelSpeed > caps.MaxLevelSpeed || w.Upgrades.LevelFans < 0 ||
            w.Upgrades.LevelFans > caps.MaxLevelFans)
            Broken("save", "upgrade level");
    }
    if (!(save->Experience >= 0 && std::isfinite(save->Experience))) Broken("save", "experience");
    if (save->PlayerLevel < 0 || save->PlayerLevel > SaveData::kMaxPlayerLevel) Broken("save", "player level");
    if (!(save->Settings.Music >= 0 && save->Settings.Music <= 1)) Broken("save", "music");
    std::optional<SaveData> back = SaveData::FromJson(save->ToJson());
    if (!back || !(*back == *save)) Broken("save", "round trip");
    return 0;
}
