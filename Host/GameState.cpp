/*
 * Turns the running game into JSON. GameStateJson reads the save and the manager and makes the
 * base object; AddSceneCounts then adds what it finds in the scene to an object the caller passes
 * in. Neither changes the game.
 */
#include "Host/GameState.h"

#include <vector>

#include "Engine/Scene.h"
#include "Scripts/Gameplay/Character.h"
#include "Scripts/Gameplay/Coin.h"
#include "Scripts/Gameplay/Fan.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/BaseWindow.h"

nlohmann::ordered_json GameStateJson(const SaveData& save, const MainManager& mm) {
    using json = nlohmann::ordered_json;
    // Ordered JSON keeps the keys in the order they are assigned below.
    json s;
    s["world"] = save.CurrentWorld;
    s["level"] = save.PlayerLevel;
    s["experience"] = save.Experience;
    // Made as arrays at once, so a save without worlds gives [] and not null.
    json money = json::array(), upgrades = json::array();
    for (const WorldData& w : save.Worlds) {
        money.push_back(w.Money);
        // One inner array per world, at the same index as its money: objects, speed, fans.
        upgrades.push_back({w.Upgrades.LevelCountObjects, w.Upgrades.LevelSpeed, w.Upgrades.LevelFans});
    }
    s["money"] = money;
    s["upgrades"] = upgrades;
    s["bonus"] = {{"money", mm.BonusMoneyLeftTime}, {"speed", mm.BonusSpeedLeftTime}, {"fans", mm.BonusFansLeftTime}};
    s["tapSpeed"] = mm.CurrentTapSpeed;
    s["shareSpeed"] = mm.ShareSpeed();
    // Without a Storage instance the "tour" key is left out, so readers must allow for that.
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

void AddSceneCounts(nlohmann::ordered_json& state, const Scene& scene) {
    std::vector<Fan*> fans;
    std::vector<Coin*> coins;
    std::vector<Character*> performers;
    scene.FindObjectsOfType(fans);
    scene.FindObjectsOfType(coins);
    scene.FindObjectsOfType(performers);
    size_t objects = 0;
    // Empty references are skipped: a list of three with one empty adds 2.
    for (Character* c : performers)
        for (const Ref<GameObject>& o : c->Objects) objects += o ? 1 : 0;
    state["fans"] = fans.size();
    state["coins"] = coins.size();
    state["objects"] = objects;
    std::vector<BaseWindow*> windows;
    scene.FindObjectsOfType(windows);
    nlohmann::ordered_json open = nlohmann::ordered_json::array();
    for (BaseWindow* w : windows)
        if (w->isWindowActive()) open.push_back(w->gameObject().name());
    // Stays an empty array when no window is active.
    state["windows"] = open;
}
