// The welcome-back reward and the flying bonus through the real scene.
#include "Scripts/MyUtils.h"
#include "Scripts/UI/FlyBonusController.h"
#include "Scripts/UI/FlyRewardWindow.h"
#include "Scripts/UI/WelcomeBackWindow.h"
#include "tests/InterfaceFixture.h"

namespace {

class WelcomeBackTest : public InterfaceFixture {
protected:
    WelcomeBackWindow& window() { return *Get<WelcomeBackWindow>("WelcomeBackWindow"); }
};

// GetPlayerLevelReward(1) with the single-precision 1.4: two of them an hour.
const double kLevelReward = 150 * std::pow(static_cast<double>(1.4f), 2) + 600;

TEST_F(WelcomeBackTest, TheTimeAwayPaysUpToAnHour) {
    struct Case {
        double away;
        bool shown;
        double reward;
    } cases[] = {
        {180, false, 0},
        {181, true, 181 * 2 * kLevelReward / 3600},  // about 89.9
        {1800, true, kLevelReward},                  // about 894
        {3600, true, 2 * kLevelReward},
        {5 * 3600, true, 2 * kLevelReward},  // about 1788
        {3 * 86400, true, 2 * kLevelReward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        Wipe();
        Start();
        Frames();
        EXPECT_FALSE(window().isWindowActive());  // the first start saves at once: nothing away
        Restart(c.away);
        Frames();
        EXPECT_EQ(window().isWindowActive(), c.shown);
        if (!c.shown) continue;
        EXPECT_NEAR(window().reward(), c.reward, 1e-9);
        EXPECT_EQ(TextOf("WelcomeBackWindow/RewardAmount"), MyUtils::MoneyToString(c.reward));
        const double money = save().Worlds[0].Money;
        Frames(30);
        Tap("WelcomeBackWindow/CloseButton");
        EXPECT_NEAR(save().Worlds[0].Money - money, c.reward, 1e-9);
        EXPECT_FALSE(window().isWindowActive());
    }
    EXPECT_NEAR(181 * 2 * kLevelReward / 3600, 89.9, 0.05);
    EXPECT_NEAR(2 * kLevelReward, 1788, 0.05);
}

TEST_F(WelcomeBackTest, TheAdPathPaysThreeTimesOnlyWhenTheRewardComes) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched);
        Wipe();
        Start();
        Frames();
        Restart(1800);
        VideoReady();
        ASSERT_TRUE(window().isWindowActive());
        Frames(30);
        EXPECT_TRUE(Get<Button>("WelcomeBackWindow/ClaimAdsButton")->interactable);
        const double money = save().Worlds[0].Money;
        Tap("WelcomeBackWindow/ClaimAdsButton");
        EXPECT_FALSE(window().isWindowActive());
        EXPECT_EQ(save().Worlds[0].Money, money);  // nothing before the video's reward
        EXPECT_TRUE(watched ? ads().ScriptReward() : ads().ScriptClose());
        Frames(30);
        EXPECT_NEAR(save().Worlds[0].Money - money, watched ? 3 * kLevelReward : 0, 1e-9);
    }
}

TEST_F(WelcomeBackTest, NoVideoReadyLeavesTheAdClaimUnclickableFromTheFirstFrame) {
    Start();
    Frames();
    Restart(1800);
    Frames();
    ASSERT_TRUE(window().isWindowActive());
    EXPECT_FALSE(Get<Button>("WelcomeBackWindow/ClaimAdsButton")->interactable);
    EXPECT_EQ(SpriteOf("WelcomeBackWindow/ClaimAdsButton"), "AdInactive");
    EXPECT_FALSE(Get<Animator>("WelcomeBackWindow/ClaimAdsButton")->GetBool("active"));
    VideoReady();
    EXPECT_TRUE(Get<Button>("WelcomeBackWindow/ClaimAdsButton")->interactable);
    EXPECT_EQ(SpriteOf("WelcomeBackWindow/ClaimAdsButton"), "AdActive");
    EXPECT_TRUE(Get<Animator>("WelcomeBackWindow/ClaimAdsButton")->GetBool("active"));
}

// The stamp no longer reads once the device's language changed: the storage's culture-free stamp
// beside it still pays the time away. A clock set back pays nothing.
TEST_F(WelcomeBackTest, AnotherCultureStillPaysAndAClockSetBackPaysNothing) {
    Start({}, "en-US");
    Frames();
    EXPECT_FALSE(Culture::Get("de-DE").ParseG(save().LastTimePlay));
    Restart(600, "de-DE");
    Frames();
    ASSERT_TRUE(window().isWindowActive());
    EXPECT_NEAR(window().reward(), 600 * 2 * kLevelReward / 3600, 1e-9);

    Wipe();
    Start();
    Frames();
    Close();
    clock.Advance(-7200);
    Reopen();
    Frames();
    EXPECT_FALSE(window().isWindowActive());
}

// The first check comes before anything of the new run saves: here the switches' set-up in the
// main window's Init writes a stored music setting back at once, and the check still sees the old
// stamp.
TEST_F(WelcomeBackTest, TheFirstCheckPrecedesEverySaveOfTheRun) {
    Start();
    Frames();
    save().Settings.Music = 0.005f;
    Restart(600);
    const size_t writes = store.saves.size();
    Frames();
    EXPECT_GT(store.saves.size(), writes);  // Init saved in this first frame
    EXPECT_EQ(save().Settings.Music, 0);
    ASSERT_TRUE(window().isWindowActive());
    EXPECT_NEAR(window().reward(), 600 * 2 * kLevelReward / 3600, 1e-9);
}

TEST_F(WelcomeBackTest, ABackgroundReturnPaysLikeARestart) {
    Start();
    Frames(10);
    const size_t writes = store.saves.size();
    app().SetFocus(false);
    EXPECT_EQ(store.saves.size(), writes + 1);  // focus loss saves at once
    clock.Advance(600);
    app().SetFocus(true);
    ASSERT_TRUE(window().isWindowActive());
    EXPECT_NEAR(window().reward(), 600 * 2 * kLevelReward / 3600, 1e-9);
    // A second check while open replaces the amount and does not reopen.
    auto* anim = Get<Animator>("WelcomeBackWindow");
    const int shows = anim->TriggerCount("show");
    clock.Advance(300);
    mw().CheckWelcomeBack();
    EXPECT_EQ(anim->TriggerCount("show"), shows);
    EXPECT_NEAR(window().reward(), 900 * 2 * kLevelReward / 3600, 1e-9);
}

class FlyBonusTest : public InterfaceFixture {
protected:
    void StartFly() {
        Start([](auto& j) {
            j["CooldownBonus_fly"] = 3;
            j["ShowTimeBonus_fly"] = 4;
            j["CooldownBonus_x2"] = 1000;
        });
        Frames();
    }
    FlyBonusController& fly() { return *Get<FlyBonusController>("FlyBonusController"); }
};

TEST_F(FlyBonusTest, TheButtonFliesAlongANewRandomPathAndLeaves) {
    StartFly();
    SplinePath* spline = Get<SplinePath>("FlyBonusController/Spline");
    ASSERT_EQ(spline->ControlPointCount(), 5);
    const float lo[] = {0.7f, 0.7f, 0.3f, 0, 0}, hi[] = {1, 1, 0.7f, 0.3f, 0.3f};
    const float xlo[] = {-0.1f, 0.25f, 0.8f, 0.25f, -0.1f}, xhi[] = {-0.1f, 1, 1, 1, -0.1f};
    for (int i = 0; i < 5; ++i) {
        Vec3 p = spline->ControlPointNode(i)->localPosition();
        EXPECT_EQ(p.z, 0);
        EXPECT_GE(p.x, xlo[i]);
        EXPECT_LE(p.x, xhi[i]);
        EXPECT_GE(p.y, lo[i]);
        EXPECT_LE(p.y, hi[i]);
    }
    Seconds(2.9f);
    EXPECT_FALSE(Active("FlyButton"));
    Seconds(0.2f);
    ASSERT_TRUE(Active("FlyButton"));
    // It enters at the lower left and moves every frame.
    auto* rt = Get<RectTransform>("FlyButton");
    const Vec2 a = rt->anchorMin();
    Frames();
    EXPECT_NE(a.x, rt->anchorMin().x);
    EXPECT_EQ(rt->anchorMin().x, rt->anchorMax().x);
    EXPECT_LT(rt->anchorMin().y, 0.35f);
    const Vec3 first = spline->ControlPointNode(1)->localPosition();
    Seconds(4.1f);
    EXPECT_FALSE(Active("FlyButton"));
    EXPECT_NE(spline->ControlPointNode(1)->localPosition(), first);  // the next flight takes a new path
    EXPECT_GT(fly().coolDownTimeLeft(), 2.5f);
}

TEST_F(FlyBonusTest, ATapOpensTheWindowThatPaysROnCloseAndThreeRAfterAVideo) {
    // R at level 0 is the reward curve at level -1: 150 x 1.4^0 + 600.
    const double r = 750;
    for (bool video : {false, true}) {
        SCOPED_TRACE(video);
        Wipe();
        StartFly();
        if (video) VideoReady();
        Seconds(3.2f);
        ASSERT_TRUE(Active("FlyButton"));
        Tap("FlyButton");
        EXPECT_FALSE(Active("FlyButton"));
        EXPECT_GT(fly().coolDownTimeLeft(), 2.9f);  // the full cooldown starts again
        auto* window = Get<FlyRewardWindow>("FlyRewardWindow");
        ASSERT_TRUE(window->isWindowActive());
        EXPECT_EQ(TextOf("FlyRewardWindow/RewardAmount"), "750");
        Frames(30);
        const double money = save().Worlds[0].Money;
        if (!video) {
            Tap("FlyRewardWindow/CloseButton");
        } else {
            Tap("FlyRewardWindow/ClaimAdsButton");
            EXPECT_EQ(save().Worlds[0].Money, money);
            EXPECT_TRUE(ads().ScriptReward());
        }
        EXPECT_NEAR(save().Worlds[0].Money - money, video ? 3 * r : r, 1e-9);
        EXPECT_FALSE(window->isWindowActive());
        EXPECT_EQ(nlohmann::json::parse(*store.GetString(Storage::kKey))["Worlds"][0]["Money"].get<double>(),
                  save().Worlds[0].Money);  // saved at once
    }
}

}  // namespace
