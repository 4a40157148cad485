/*
 * Checks the main manager's rules for levels, tap speed, bonuses, experience and money inside a
 * started headless game. A case calls StartGame first, some with a callback that changes
 * configuration values, then sets up the save or the manager's fields directly. It goes on by
 * stepping frames, raising the manager's events or sending driver commands, and reads the result
 * back from the manager, the save or the driver's state. Because much of the state lives in the
 * save, later steps of a case build on what earlier ones left there.
 */
#include <cmath>

#include "Engine/Log.h"
#include "tests/GameFixture.h"

namespace {

class MainManagerTest : public GameFixture {};

// The float 1.6f widened to double is slightly above 1.6, so 150 * 1.6f is 240.000004 and not 240.
// The tolerance of 5e-7 is tight enough to fail if the base became a double literal.
TEST_F(MainManagerTest, LevelFormulasUseTheWidenedSinglePrecisionBases) {
    StartGame();
    struct Row {
        int level;
        double price, reward, curve;
    } rows[] = {{0, 240.000004, 817.500007, 809.999996}, {1, 384.000011, 915.375021, 893.999990}};
    for (const Row& r : rows) {
        save().PlayerLevel = r.level;
        EXPECT_NEAR(mm().GetNextPlayerLevelPrice(), r.price, 5e-7) << r.level;
        EXPECT_NEAR(mm().GetNextPlayerLevelReward(), r.reward, 5e-7) << r.level;
        EXPECT_NEAR(mm().GetPlayerLevelReward(r.level), r.curve, 5e-7) << r.level;
    }
    // The last row left PlayerLevel at 1, and the price uses the level plus one as its exponent,
    // hence the power of 2.
    EXPECT_EQ(mm().GetNextPlayerLevelPrice(), std::pow(static_cast<double>(1.6f), 2) * 150);
}

TEST_F(MainManagerTest, TapSpeedIsSetByATapAndDecays) {
    StartGame([](auto& j) {
        j["MaxTapSpeed"] = 1;
        j["TimeToZeroTapSpeed"] = 2;
    });
    // A moving finger leaves the speed at zero; it takes a Began to set it.
    mm().HandleTouchForTest(3, {500, 900, 0}, TouchPhase::Moved);
    EXPECT_EQ(mm().CurrentTapSpeed, 0);
    mm().HandleTouchForTest(3, {500, 900, 0}, TouchPhase::Began);
    EXPECT_EQ(mm().CurrentTapSpeed, 1);
    Frames(60);
    // With a maximum of 1 and two seconds to zero, 60 frames are one second and take off half. The
    // 61 frames that follow include one spare for rounding.
    EXPECT_NEAR(mm().CurrentTapSpeed, 0.5, 1e-4);
    Frames(61);
    EXPECT_EQ(mm().CurrentTapSpeed, 0);
}

TEST_F(MainManagerTest, TapSpeedAboveOneIsCutInTheFrameOfTheTap) {
    StartGame([](auto& j) { j["MaxTapSpeed"] = 1.5; });
    app().input().touches = {Touch{0, {540, 1000}, TouchPhase::Began}};
    app().Step(1.f / 60);
    app().input().touches.clear();
    EXPECT_LE(mm().CurrentTapSpeed, 1.f);
    // The lower bound leaves room for the decay within the same frame, while still showing that
    // the speed was cut to about 1 and not dropped.
    EXPECT_GT(mm().CurrentTapSpeed, 0.9f);
}

TEST_F(MainManagerTest, BonusTimersRunDownAndRestAtZero) {
    StartGame();
    mm().BonusMoneyLeftTime = 0.01f;
    app().Step(0.02f);
    // The step that crosses zero keeps its overshoot, 0.01 - 0.02 = -0.01; the next step brings
    // the timer to exactly 0. Code reading the timer can therefore meet a negative value for a
    // frame.
    EXPECT_NEAR(mm().BonusMoneyLeftTime, -0.01f, 1e-6);
    app().Step(0.02f);
    EXPECT_EQ(mm().BonusMoneyLeftTime, 0);
}

TEST_F(MainManagerTest, PassiveExperienceComesFromTheWorldsBeforeTheCurrentOne) {
    StartGame();
    // Worlds 0 and 1 open; coins give no experience at this level, so only the passive share counts.
    save().PlayerLevel = mm().StaticData.WorldsStatic[2].WorldRequestLevel - 2;
    save().Experience = 0;
    Frames(65);
    EXPECT_EQ(save().Experience, 0);  // world 0 earns nothing passively

    save().CurrentWorld = 1;
    save().Worlds[0].Upgrades = {0, 1, 2};  // objects, speed, fans
    save().Worlds[1].Upgrades.LevelCountObjects = 0;
    const float before = mm().timeToAddExp();
    double exp = save().Experience;
    // Run to the next passive step.
    int frames = static_cast<int>(std::ceil(before * 60)) + 1;
    Frames(frames);
    EXPECT_NEAR(save().Experience - exp, 50.0 * 5 / 60, 1e-9);
}

TEST_F(MainManagerTest, CoinPayoutDoublesUnderTheMoneyBonusAndStopsGivingExperience) {
    StartGame();
    save().Experience = 0;
    const double money = mm().GetCurrentMoney();
    mm().OnCatchCoin.Invoke();
    EXPECT_EQ(mm().GetCurrentMoney(), money + 50);
    EXPECT_EQ(save().Experience, 50);

    mm().BonusMoneyLeftTime = 10;
    mm().OnCatchCoin.Invoke();
    // The bonus doubles the coin from 50 to 100, so the total gain is 50 + 100 = 150, and
    // experience grows by the same amounts.
    EXPECT_EQ(mm().GetCurrentMoney(), money + 150);
    EXPECT_EQ(save().Experience, 150);
    mm().BonusMoneyLeftTime = 0;

    save().Experience = 230;  // price 240.000004: one more coin may pass it, then no more
    mm().OnCatchCoin.Invoke();
    EXPECT_EQ(save().Experience, 280);
    mm().OnCatchCoin.Invoke();
    // 280 is already above the price, so this coin adds no experience.
    EXPECT_EQ(save().Experience, 280);

    save().PlayerLevel = mm().StaticData.WorldsStatic[2].WorldRequestLevel - 2;
    save().Experience = 0;
    double m = mm().GetCurrentMoney();
    mm().OnCatchCoin.Invoke();
    EXPECT_EQ(save().Experience, 0);
    EXPECT_EQ(mm().GetCurrentMoney(), m + 50);

    save().Worlds[0].Upgrades.LevelCountObjects = 2;
    save().Worlds[0].Money = 400;
    mm().OnCatchCoin.Invoke();
    // Two object levels raise the coin from 50 to 150, so 400 becomes 550.
    EXPECT_EQ(mm().GetCurrentMoney(), 550);
}

TEST_F(MainManagerTest, ChangeMoneySetsNoFloorAndAnnouncesEveryChange) {
    StartGame();
    int raised = 0;
    mm().OnChangeMoney += [&] { ++raised; };
    save().Worlds[0].Money = 500;
    mm().ChangeMoney(-600);
    EXPECT_EQ(mm().GetCurrentMoney(), -100);
    // The direct write to Money above raised nothing; the one count comes from ChangeMoney, which
    // also left world 1 alone.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(save().Worlds[1].Money, 500);
}

TEST_F(MainManagerTest, ShareSpeedAndTheForcedHurry) {
    StartGame();
    const int cap = mm().StaticData.WorldsStatic[0].UpgradesStatic.MaxLevelSpeed;
    save().Worlds[0].Upgrades.LevelSpeed = cap;
    EXPECT_EQ(mm().ShareSpeed(), 1.f);
    save().Worlds[0].Upgrades.LevelSpeed = 0;
    EXPECT_EQ(mm().ShareSpeed(), 0.f);
    mm().Harry = true;
    // The forced value replaces the share even at speed level 0, and lies outside the usual 0 to
    // 1.
    EXPECT_EQ(mm().ShareSpeed(), 2.f);
}

TEST_F(MainManagerTest, RebuildEndsEverySubscriptionButKeepsBonusesRunning) {
    StartGame();
    int outside = 0;
    mm().OnChangeLevelFans += [&] { ++outside; };
    mm().BonusMoneyLeftTime = 30;
    mm().ReCreateWorld();
    mm().OnChangeLevelFans.Invoke();
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(mm().BonusMoneyLeftTime, 30);
    double m = mm().GetCurrentMoney();
    mm().OnCatchCoin.Invoke();  // the payout is subscribed again, once
    // The bonus still runs, so one payout is 2 * 50 = 100; a lost subscription would give 0 and a
    // doubled one 200.
    EXPECT_EQ(mm().GetCurrentMoney(), m + 100);
}

TEST_F(MainManagerTest, DriverTapAndState) {
    StartGame();
    auto s = State();
    EXPECT_EQ(s["world"], 0);
    EXPECT_EQ(s["money"][0], 500);
    EXPECT_EQ(s["upgrades"][1], nlohmann::json::parse("[0,0,0]"));
    Do("tap 540 1100");
    EXPECT_GT(State()["tapSpeed"].get<double>(), 0);
    EXPECT_EQ(game->hapticImpacts(), 1);
    save().Settings.Vibro = false;
    Do("tap 540 1100");
    // With vibration off the second tap adds no impulse, so the count stays at 1.
    EXPECT_EQ(game->hapticImpacts(), 1);
}

}  // namespace
