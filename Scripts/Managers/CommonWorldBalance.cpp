/*
 * Works out upgrade prices and the value of a coin from the save. The static functions hold the
 * formulas and take any save; the getters fetch the live save and, for the three prices, keep the
 * last result so the power is computed again only when the level or world changes.
 */
#include "Scripts/Managers/CommonWorldBalance.h"

#include <stdexcept>
#include <utility>

#include "Engine/ExactMath.h"

namespace {

// Both lookups rest on CurrentWorld being a valid index; at() throws on one outside the list.
const UpgradesData& CurrentUpgrades(const SaveData& save) { return save.Worlds.at(save.CurrentWorld).Upgrades; }

// The exponent is summed in 32-bit floats and only then widened, as the tuned prices expect: in world 0
// the speed exponent is 2.5999999046325684, not 2.6.
double Price(int32_t level, int32_t world, float exponentBase, double scale, double offset) {
    float exponent = static_cast<float>(world) + exponentBase;
    // Level 1 in world 0 with base 3 gives 2 to the power 3, 8; times 200 plus 400 that is an
    // objects price of 2000.
    double grown = exact::Pow(static_cast<double>(level) + 1.0, static_cast<double>(exponent));
    double scaled = grown * scale;
    return scaled + offset;
}

}  // namespace

CommonWorldBalance::CommonWorldBalance(SaveSource save) : _save(std::move(save)) {
    if (!_save) throw std::invalid_argument("CommonWorldBalance needs a source of the save");
}

const SaveData& CommonWorldBalance::Save() const { return _save(); }

// Each upgrade passes its own slot and the level its price depends on. A slot starts at world and
// level -1, so the first request computes. A price that depended on anything else in the save
// would go stale here.
template <class Price>
double CommonWorldBalance::Remembered(Known& known, const SaveData& save, int32_t level, Price price) {
    if (known.level != level || known.world != save.CurrentWorld) known = {save.CurrentWorld, level, price(save)};
    return known.price;
}

double CommonWorldBalance::GetCurrentPriceObject() const {
    const SaveData& save = Save();
    return Remembered(_known[0], save, CurrentUpgrades(save).LevelCountObjects, PriceObject);
}
double CommonWorldBalance::GetCurrentPriceSpeed() const {
    const SaveData& save = Save();
    return Remembered(_known[1], save, CurrentUpgrades(save).LevelSpeed, PriceSpeed);
}
double CommonWorldBalance::GetCurrentPriceFans() const {
    const SaveData& save = Save();
    return Remembered(_known[2], save, CurrentUpgrades(save).LevelFans, PriceFans);
}
double CommonWorldBalance::GetFansGiveMoney(int worldIndex) const { return FansGiveMoney(Save(), worldIndex); }

double CommonWorldBalance::PriceObject(const SaveData& save) {
    return Price(CurrentUpgrades(save).LevelCountObjects, save.CurrentWorld, 3.0f, 200, 400);
}

double CommonWorldBalance::PriceSpeed(const SaveData& save) {
    return Price(CurrentUpgrades(save).LevelSpeed, save.CurrentWorld, 2.6f, 200, 300);
}

double CommonWorldBalance::PriceFans(const SaveData& save) {
    return Price(CurrentUpgrades(save).LevelFans, save.CurrentWorld, 2.5f, 200, 300);
}

// Objects level 2 pays (2 + 1) * 50 = 150. An index past the last world throws.
double CommonWorldBalance::FansGiveMoney(const SaveData& save, int worldIndex) {
    int world = worldIndex < 0 ? save.CurrentWorld : worldIndex;
    int32_t level = save.Worlds.at(static_cast<size_t>(world)).Upgrades.LevelCountObjects;
    float coin = (static_cast<float>(level) + 1.0f) * 50.0f;
    return static_cast<double>(coin);
}
