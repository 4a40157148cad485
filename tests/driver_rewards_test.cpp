// Rewards and offers through the driver, across restarts, with the shipped ad settings.
#include <filesystem>

#include "Host/HouseAdService.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/MyUtils.h"
#include "Scripts/UI/BonusButtonView.h"
#include "Scripts/UI/FlyBonusController.h"
#include "Scripts/UI/FlyRewardWindow.h"
#include "Scripts/UI/WelcomeBackWindow.h"
#include "tests/GameFixture.h"

namespace {

class DriverRewardsTest : public GameFixture {
protected:
    void SetUp() override {
        dir =
            std::filesystem::temp_directory_path() / ("busker-rewards-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        GameFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    nlohmann::json Get(const std::string& path) { return nlohmann::json::parse(Do("get " + path)); }
    bool Open(const std::string& window) {
        const nlohmann::json state = State();
        for (const auto& w : state["windows"])
            if (w == window) return true;
        return false;
    }
    std::filesystem::path dir;
};

TEST_F(DriverRewardsTest, AWelcomeBackLeftOnScreenComesBackAfterARestartOrACrash) {
    StartGame(nullptr, dir.string());
    Do("restart 1800\nstep");
    ASSERT_TRUE(Open("WelcomeBackWindow"));
    const std::string shown = Get("WelcomeBackWindow/RewardAmount")["text"];
    EXPECT_EQ(Get("WelcomeBackWindow/AwayText")["text"], "You were away 30 min");

    // The quit saves and moves the time of last play: the reward shown must not go with it.
    for (const char* how : {"restart", "kill", "restart 60"}) {
        SCOPED_TRACE(how);
        Do(std::string(how) + "\nstep");
        ASSERT_TRUE(Open("WelcomeBackWindow"));
        EXPECT_EQ(Get("WelcomeBackWindow/RewardAmount")["text"], shown);
        EXPECT_EQ(Get("WelcomeBackWindow/AwayText")["text"], "You were away 30 min");
    }
    // A longer absence since then pays what it is worth, once, not on top.
    Do("restart 3000\nstep");
    const double hourPay = 2 * mm().GetPlayerLevelReward(save().PlayerLevel + 1) * 3000 / 3600;
    EXPECT_EQ(Get("WelcomeBackWindow/RewardAmount")["text"], MyUtils::MoneyToString(hourPay));

    WelcomeBackWindow* window = app().scene().FindObjectOfType<WelcomeBackWindow>();
    EXPECT_NEAR(window->reward(), hourPay, hourPay * 1e-3);  // a few seconds of frames more
    Do("run 1");
    const double money = mm().GetCurrentMoney();
    Do("click WelcomeBackWindow/CloseButton");
    EXPECT_EQ(mm().GetCurrentMoney() - money, window->reward());
    Do("run 1");
    Do("restart\nstep");
    EXPECT_FALSE(Open("WelcomeBackWindow"));  // taken: gone for good
    EXPECT_EQ(Do("store get gamedata.welcomeback"), "null\n");
}

// Half-second frames add up exactly to the offer's and the flight's times (40 and 10 s, 45 and 8 s).
TEST_F(DriverRewardsTest, TimersThatLandOnExactlyZeroStillEnd) {
    StartGame([](nlohmann::ordered_json& j) {
        j["CooldownBonus_x2"] = 40.0;
        j["ShowTimeBonus_x2"] = 10.0;
        j["TimeBonus_x2"] = 60.0;
        j["CooldownBonus_fly"] = 45.0;
        j["ShowTimeBonus_fly"] = 8.0;
    });
    Do("ad ready\nstep");
    // The first frames ran at 1/60 s; both countdowns start again here, so the sums are exact.
    BonusButtonView* offer = app().scene().FindObjectOfType<BonusButtonView>();
    FlyBonusController* fly = app().scene().FindObjectOfType<FlyBonusController>();
    ASSERT_TRUE(offer && fly);
    offer->timeToShow = 40;
    fly->Init();
    struct Moment {
        int frames;  // more half-second frames
        bool offer, flight;
        const char* offerText;
    } moments[] = {
        {79, false, false, nullptr},   {1, true, false, "MONEY X2"},  // 40 s
        {10, true, true, nullptr},                                    // 45 s: the flight starts
        {10, false, true, nullptr},                                   // 50 s: the offer's 10 s are over
        {5, false, false, nullptr},     // 52.5 s: the flight's 8 s, the frame it started in counted
        {75, true, false, "SPEED X2"},  // 90 s: the next offer
        {15, true, true, nullptr},      // 97.5 s: the next flight
    };
    int t = 0;
    for (const Moment& m : moments) {
        Do("step 0.5 " + std::to_string(m.frames));
        t += m.frames;
        SCOPED_TRACE(t * 0.5);
        EXPECT_EQ(Get("BonusButton")["active"], m.offer);
        EXPECT_EQ(Get("FlyButton")["active"], m.flight);
        if (m.offerText) EXPECT_EQ(Get("TextBonus")["text"], m.offerText);
        if (m.offer) EXPECT_EQ(Get("BonusButton/DurationText")["text"], "FOR 1 MIN");
    }
}

// The house-ad service as it ships: loads take their time and may find no fill, videos play out on
// their own. Once a video is loaded, every gift claimed through it pays three times.
TEST_F(DriverRewardsTest, EveryGiftClaimedThroughAVideoPaysThreeTimesWithTheShippedSettings) {
    GameSetup live;
    live.scriptedAds = false;
    StartGame(nullptr, ":memory:", live);
    FlyBonusController* fly = app().scene().FindObjectOfType<FlyBonusController>();
    ASSERT_TRUE(fly);
    FlyRewardWindow* window = fly->FlyRewardWindow.get();
    for (int claim = 0; claim < 120; ++claim) {
        SCOPED_TRACE(claim);
        fly->StartShowBonus();
        Do("click FlyButton");
        for (int i = 0; i < 240 && !Get("FlyRewardWindow/ClaimAdsButton")["interactable"]; ++i) Do("step 0.25");
        ASSERT_TRUE(Get("FlyRewardWindow/ClaimAdsButton")["interactable"]);
        const double reward = window->Reward();
        const double money = mm().GetCurrentMoney();
        Do("click FlyRewardWindow/ClaimAdsButton\nstep");
        ASSERT_TRUE(game->ads().IsShowingVideo());
        // Quarter-second frames: the video's 15 s pass in a few dozen.
        for (int i = 0; i < 400 && game->ads().IsShowingVideo(); ++i) Do("step 0.25");
        // Coins of the frame before the video are small change beside the reward.
        const double paid = mm().GetCurrentMoney() - money;
        EXPECT_GE(paid, 3 * reward);
        EXPECT_LT(paid, 3.5 * reward);
    }
}

TEST_F(DriverRewardsTest, WindowsSayWhatTheyGiveAndWhyAButtonIsGray) {
    StartGame();
    save().Experience = 1e9;
    Do("dev MainWindow AddMoney\nstep\nclick LevelUp\nstep");
    EXPECT_EQ(Get("LevelUpWindow/LevelReached")["text"], "You reached level 2");
    EXPECT_TRUE(Get("LevelUpWindow/NoVideoCaption")["active"]);
    Do("ad ready\nstep");
    EXPECT_FALSE(Get("LevelUpWindow/NoVideoCaption")["active"]);
    EXPECT_TRUE(Get("LevelUpWindow/ClaimAdsButton")["interactable"]);

    struct Away {
        double seconds;
        const char* text;
    } away[] = {{181, "3 min"}, {3599, "59 min"}, {3900, "1 h 05 min"}, {86400 * 3 + 4 * 3600 + 59, "3 d 4 h"}};
    const Strings english = Strings::Load(BUSKER_ASSETS_DIR "/Strings", "en");
    for (const Away& a : away) EXPECT_EQ(WelcomeBackWindow::AwayTime(a.seconds, english), a.text) << a.seconds;
    EXPECT_EQ(BonusButtonView::DurationCaption(45, english), "FOR 45 S");

    // The level first, then what it pays; the welcome back says its rate and its limit.
    auto y = [&](const char* path) {
        return app().scene().Find(path)->GetComponent<RectTransform>()->anchoredPosition().y;
    };
    EXPECT_GT(y("LevelUpWindow/LevelReached"), y("LevelUpWindow/Subtitle"));
    Do("click LevelUpWindow/CloseButton\nrun 1");
    save().PlayerLevel = 0;
    Do("clock +1500\ndev MainWindow CheckWelcomeBack\nstep");
    EXPECT_EQ(Get("WelcomeBackWindow/Note")["text"], "Pays 30 a minute away, up to one hour");
}

}  // namespace
