/*
 * Checks the prices and coin payout of CommonWorldBalance against hand-worked numbers. Most tests
 * build a fresh save, set upgrade levels in one world and call the static functions on it
 * directly. The last one goes through the IBalanceLogic interface instead, changing a save between
 * calls to show that results follow it. Prices are compared exactly, so a change in rounding or
 * float width fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

#include "Scripts/Managers/CommonWorldBalance.h"

namespace {

SaveData SaveIn(int world) {
    SaveData s = SaveData::CreateEmpty();
    s.CurrentWorld = world;
    return s;
}

TEST(Balance, FirstPurchasesCostTheSameInEveryWorld) {
    // At level 0 the base is 1, and 1 to any power is 1, so the world's exponent drops out: 200 +
    // 400 = 600 and 200 + 300 = 500.
    for (int w = 0; w < 3; ++w) {
        SaveData s = SaveIn(w);
        EXPECT_EQ(CommonWorldBalance::PriceObject(s), 600) << w;
        EXPECT_EQ(CommonWorldBalance::PriceSpeed(s), 500) << w;
        EXPECT_EQ(CommonWorldBalance::PriceFans(s), 500) << w;
    }
}

TEST(Balance, PricesGrowWithLevelAndWorld) {
    SaveData s = SaveIn(1);
    s.Worlds[1].Upgrades.LevelCountObjects = 1;
    EXPECT_EQ(CommonWorldBalance::PriceObject(s), 3600);  // 2^4 * 200 + 400
    // A new save clears the levels set for world 1.
    s = SaveIn(2);
    s.Worlds[2].Upgrades.LevelCountObjects = 1;
    EXPECT_EQ(CommonWorldBalance::PriceObject(s), 6800);  // 2^5 * 200 + 400
    s = SaveIn(0);
    s.Worlds[0].Upgrades.LevelFans = 3;
    EXPECT_EQ(CommonWorldBalance::PriceFans(s), 6700);  // 4^2.5 * 200 + 300
    // Only the current world's levels count.
    s.Worlds[1].Upgrades.LevelCountObjects = 5;
    EXPECT_EQ(CommonWorldBalance::PriceObject(s), 600);
}

TEST(Balance, SpeedExponentIsSummedIn32Bits) {
    SaveData s = SaveIn(0);
    s.Worlds[0].Upgrades.LevelSpeed = 1;
    double price = CommonWorldBalance::PriceSpeed(s);
    // The float sum is widened only afterwards; 2.6f is slightly below 2.6, which lowers the price
    // by about 0.00008.
    EXPECT_EQ(price, std::pow(2.0, static_cast<double>(0.0f + 2.6f)) * 200 + 300);
    double withExactExponent = std::pow(2.0, 2.6) * 200 + 300;
    EXPECT_LT(price, withExactExponent);
    EXPECT_NEAR(withExactExponent - price, 0.00008, 0.00001);

    // These are the float sums of world index and 2.6f, written as doubles.
    const double exponents[] = {2.5999999046325684, 3.5999999046325684, 4.599999904632568};
    for (int w = 0; w < 3; ++w) {
        s = SaveIn(w);
        s.Worlds[w].Upgrades.LevelSpeed = 2;
        EXPECT_EQ(CommonWorldBalance::PriceSpeed(s), std::pow(3.0, exponents[w]) * 200 + 300) << w;
    }
}

TEST(Balance, CoinPaysFiftyPerObjectsLevel) {
    SaveData s = SaveIn(1);
    for (int level : {0, 1, 5, 9, 1000}) {
        // The 7 and 3 are nonzero to show that the other two levels don't affect the payout.
        s.Worlds[1].Upgrades = {level, 7, 3};
        EXPECT_EQ(CommonWorldBalance::FansGiveMoney(s, -1), 50.0 * (level + 1)) << level;
    }
    // Any negative index is the current world; others name their world.
    s.Worlds[1].Upgrades.LevelCountObjects = 2;
    s.Worlds[2].Upgrades.LevelCountObjects = 4;
    for (int index : {-1, -5, std::numeric_limits<int>::min()})
        EXPECT_EQ(CommonWorldBalance::FansGiveMoney(s, index), 150);
    EXPECT_EQ(CommonWorldBalance::FansGiveMoney(s, 0), 50);
    EXPECT_EQ(CommonWorldBalance::FansGiveMoney(s, 2), 250);
    // There are three worlds, so 3 is the first index past the end.
    EXPECT_THROW(CommonWorldBalance::FansGiveMoney(s, 3), std::out_of_range);
}

TEST(Balance, OperationsFollowTheLiveSave) {
    SaveData live = SaveData::CreateEmpty();
    // The explicit reference return type matters: without it the lambda would return a copy. It
    // captures live by reference, so live must outlive logic.
    std::unique_ptr<IBalanceLogic> logic =
        std::make_unique<CommonWorldBalance>([&live]() -> const SaveData& { return live; });
    EXPECT_EQ(logic->GetCurrentPriceObject(), 600);
    EXPECT_EQ(logic->GetFansGiveMoney(-1), 50);
    live.Worlds[0].Upgrades = {1, 1, 1};
    // 2^3 * 200 + 400 in world 0.
    EXPECT_EQ(logic->GetCurrentPriceObject(), 2000);
    EXPECT_EQ(logic->GetCurrentPriceSpeed(), std::pow(2.0, static_cast<double>(2.6f)) * 200 + 300);
    EXPECT_EQ(logic->GetCurrentPriceFans(), std::pow(2.0, 2.5) * 200 + 300);
    EXPECT_EQ(logic->GetFansGiveMoney(-1), 100);
    live.CurrentWorld = 2;
    EXPECT_EQ(logic->GetCurrentPriceObject(), 600);
    EXPECT_EQ(logic->GetFansGiveMoney(-3), 50);
    // The same levels in another world: each price is the new world's.
    live.Worlds[2].Upgrades = {1, 1, 1};
    EXPECT_EQ(logic->GetCurrentPriceObject(), CommonWorldBalance::PriceObject(live));
    EXPECT_EQ(logic->GetCurrentPriceSpeed(), CommonWorldBalance::PriceSpeed(live));
    EXPECT_EQ(logic->GetCurrentPriceFans(), CommonWorldBalance::PriceFans(live));
    // Proves the world matters, since world 0's price at these same levels would be a stale
    // result.
    EXPECT_NE(logic->GetCurrentPriceSpeed(), std::pow(2.0, static_cast<double>(2.6f)) * 200 + 300);

    EXPECT_THROW(CommonWorldBalance(nullptr), std::invalid_argument);
}

}  // namespace
