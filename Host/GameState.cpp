#include "Host/GameState.h"

#include "Scripts/Managers/Storage.h"

nlohmann::ordered_json GameStateJson(const SaveData& save, const MainManager& mm) {
    using json = nlohmann::ordered_json;
    json s;
    s["world"] = save.CurrentWorld;
    s["level"] = save.PlayerLevel;
    s["experience"] = save.Experience;
    json money = json::array(), upgrades = json::array();
    for (const WorldData& w : save.Worlds) {
        money.push_back(w.Money);
        upgrades.push_back({w.Upgrades.LevelCountObjects, w.Upgrades.LevelSpeed, w.Upgrades.LevelFans});
    }
    s["money"] = money;
    s["upgrades"] = upgrades;
    s["bonus"] = {{"money", mm.BonusMoneyLeftTime}, {"speed", mm.BonusSpeedLeftTime}, {"fans", mm.BonusFansLeftTime}};
    s["tapSpeed"] = mm.CurrentTapSpeed;
    s["shareSpeed"] = mm.ShareSpeed();
    if (const Storage* storage = Storage::m_Instance.get()) {
        const ProgressData& p = storage->Progress;
        s["tour"] = {{"tours", p.Tours},
                     {"fame", p.Fame},
                     {"factor", mm.CoinFactor()},
                     {"ready", mm.CanTour()},
                     {"gain", mm.TourGain()},
                     {"banked", p.Banked},
                     {"milestones", p.Milestones.size()},
                     {"earned", p.Statistics.MoneyThisTour}};
    }
    return s;
}
