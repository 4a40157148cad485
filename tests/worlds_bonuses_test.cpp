// World selection and the timed x2 bonuses through the real scene.
#include "Engine/Log.h"
#include "Scripts/UI/ActiveBonusesView.h"
#include "Scripts/UI/BonusButtonView.h"
#include "Scripts/UI/LocationButton.h"
#include "Scripts/UI/WorldSelectionWindow.h"
#include "tests/InterfaceFixture.h"

namespace {

// Index 1 asks for level 5, which the displayed level just reaches, and index 2 asks for 6, one
// too many. The three entries thus cover the current, the open and the locked state.
class WorldSelectionTest : public InterfaceFixture {
protected:
    // Worlds open at the displayed levels 1, 5 and 6; the player is at level 4 (shown as 5).
    void StartWorlds() {
        // The callback edits the static data as JSON, so the level limits are set through Start,
        // while the player's level is written to the save afterwards and needs frames to reach the
        // screen.
        Start([](auto& j) {
            const int levels[] = {1, 5, 6};
            for (int i = 0; i < 3; ++i) j["WorldsStatic"][i]["WorldRequestLevel"] = levels[i];
        });
        save().PlayerLevel = 4;
        Frames();
    }
    // The child names repeat in each entry, so a path such as LocationButton2/Lock is needed to
    // tell them apart.
    std::string Entry(int i, const char* child) { return "LocationButton" + std::to_string(i) + "/" + child; }
};

TEST_F(WorldSelectionTest, EntriesAreLockedOrOpenByLevelAndTheCurrentOneIsMarked) {
    StartWorlds();
    EXPECT_TRUE(Active("Tutor2"));  // the second world is open
    Tap("ChangeWorldButton");
    EXPECT_TRUE(Get<WorldSelectionWindow>("WorldSelectionWindow")->isWindowActive());
    EXPECT_FALSE(Active("Tutor2"));
    EXPECT_TRUE(save().Player.HideTutor2);
    const auto& worlds = mm().StaticData.WorldsStatic;
    struct Expect {
        std::string name;
        bool locked, clickable;
        const char* picture;
    } expect[] = {{"1. " + worlds[0].WorldName, false, false, "LocationActive"},
                  {"2. " + worlds[1].WorldName, false, true, "LocationInactive"},
                  {"Locked", true, false, "LocationInactive"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string entry = "LocationButton" + std::to_string(i);
        EXPECT_EQ(TextOf(Entry(i, "NameText")), expect[i].name);
        EXPECT_EQ(Active(Entry(i, "Lock")), expect[i].locked);
        EXPECT_EQ(Active(Entry(i, "LockInfo")), expect[i].locked);
        EXPECT_EQ(Get<Button>(entry)->interactable, expect[i].clickable);
        EXPECT_EQ(SpriteOf(entry), expect[i].picture);
        EXPECT_EQ(Get<Button>(entry)->onClick.ListenerCount(), 1u);
    }
    EXPECT_EQ(TextOf(Entry(2, "LevelLockTText")), "Lv. 6");
    // Shown again: still one game listener per entry.
    Tap("WorldSelectionWindow/CloseButton");
    Frames(20);
    EXPECT_FALSE(Active("WorldSelectionWindow"));
    // The locks hidden before they started leave nothing for the frame's start walk to look at.
    EXPECT_EQ(app().scene().waitingToStart(), 0u);
    Tap("ChangeWorldButton");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Get<Button>("LocationButton" + std::to_string(i))->onClick.ListenerCount(), 1u);
}

// Money and upgrades belong to a world, while the bonus timer is shared. Upgrade levels are stored
// from zero and shown from one, so a stored 2 reads "Lvl 3".
TEST_F(WorldSelectionTest, EachWorldKeepsItsMoneyAndUpgradesAndARunningBonusGoesOn) {
    StartWorlds();
    save().Worlds[0].Money = 777;
    save().Worlds[0].Upgrades.LevelFans = 2;
    mm().BonusMoneyLeftTime = 30;
    Tap("ChangeWorldButton");
    Frames(20);
    Tap("LocationButton1");
    EXPECT_EQ(save().CurrentWorld, 1);
    // Reads the stored text itself, since the save object in memory would show the new world even
    // if nothing had been written.
    EXPECT_EQ(nlohmann::json::parse(*store.GetString(Storage::kKey))["CurrentWorld"], 1);  // saved at once
    Frames();
    EXPECT_EQ(TextOf("MoneyText"), "500");
    EXPECT_EQ(TextOf("LableLevelFans"), "Lvl 1");
    EXPECT_EQ(SpriteOf("ChangeWorldButtonIcon"), "IconWorld1");
    EXPECT_GT(mm().BonusMoneyLeftTime, 29);
    Frames(20);  // the selection closed with the press
    EXPECT_FALSE(Active("WorldSelectionWindow"));
    Tap("LevelSpeed");  // 500 buys world 1's speed
    EXPECT_EQ(save().Worlds[1].Upgrades.LevelSpeed, 1);
    EXPECT_EQ(save().Worlds[0].Upgrades.LevelSpeed, 0);

    Tap("ChangeWorldButton");
    EXPECT_EQ(SpriteOf("LocationButton1"), "LocationActive");
    Frames(20);
    Tap("LocationButton0");
    Frames();
    EXPECT_EQ(save().CurrentWorld, 0);
    EXPECT_EQ(TextOf("MoneyText"), "777");
    EXPECT_EQ(TextOf("LableLevelFans"), "Lvl 3");
    // The speed upgrade took all of world 1's 500, and going back to world 0 leaves that balance
    // alone.
    EXPECT_EQ(save().Worlds[1].Money, 0);
    EXPECT_GT(mm().BonusMoneyLeftTime, 28);
}

class BonusTest : public InterfaceFixture {
protected:
    // The cooldown varies by test. An offer then stays for 2 seconds and a reward lasts 60, while
    // the fly cooldown of 1000 is far longer than these tests play.
    void StartBonus(float cooldown) {
        Start([cooldown](auto& j) {
            j["CooldownBonus_x2"] = cooldown;
            j["ShowTimeBonus_x2"] = 2;
            j["TimeBonus_x2"] = 60;
            j["CooldownBonus_fly"] = 1000;
        });
        Frames();
    }
    BonusButtonView& offer() { return *Get<BonusButtonView>("BonusButtonView"); }
};

// The type moves on when an offer ends, whether it ran out or was pressed. The press already hides
// the offer and selects the next type, so closing the video loses the reward and the turn is not
// given back.
TEST_F(BonusTest, TheOfferRotatesMoneySpeedFansAndAPressAdvancesEvenWhenTheVideoIsClosed) {
    StartBonus(5);
    VideoReady();
    EXPECT_FALSE(Active("BonusButton"));
    Seconds(5);
    ASSERT_TRUE(Active("BonusButton"));
    EXPECT_EQ(TextOf("TextBonus"), "MONEY X2");
    EXPECT_EQ(SpriteOf("IconImage"), "BonusMoney");
    Seconds(1);
    // One of the 2 seconds has passed, so half of the ring is left.
    EXPECT_NEAR(Get<Image>("TimeImage")->fillAmount, 0.5f, 0.05f);
    Seconds(1.1f);  // runs out unpressed
    EXPECT_FALSE(Active("BonusButton"));
    EXPECT_EQ(offer().currentType(), BonusButtonView::BonusType::Speed);

    Seconds(5);
    ASSERT_TRUE(Active("BonusButton"));
    EXPECT_EQ(TextOf("TextBonus"), "SPEED X2");
    Tap("BonusButton");
    EXPECT_FALSE(Active("BonusButton"));
    EXPECT_EQ(offer().currentType(), BonusButtonView::BonusType::Fans);
    EXPECT_TRUE(ads().ScriptClose());
    EXPECT_EQ(mm().BonusSpeedLeftTime, 0);

    // A new video has to be made ready after the last one was used, or the next offer would not
    // appear.
    VideoReady();
    Seconds(5);
    ASSERT_TRUE(Active("BonusButton"));
    EXPECT_EQ(TextOf("TextBonus"), "FANS X2");
    EXPECT_EQ(SpriteOf("IconImage"), "BonusFans");
    Tap("BonusButton");
    EXPECT_TRUE(ads().ScriptReward());
    EXPECT_EQ(mm().BonusFansLeftTime, 60);
    EXPECT_TRUE(Active("BonusFans"));
    EXPECT_FALSE(Active("BonusMoney"));
    EXPECT_EQ(TextOf("TimeFans"), "01:00");
    EXPECT_EQ(offer().currentType(), BonusButtonView::BonusType::Money);
    // About 58.95 seconds remain, but the text refreshes once a second and may show 59 or 58, so
    // just the first four characters are compared.
    Seconds(1.05f);  // the once-a-second refresh came in between
    EXPECT_EQ(TextOf("TimeFans").substr(0, 4), "00:5");
}

// A world change while an offer is on screen: the offer stays and pays what it shows.
TEST_F(BonusTest, AVisibleOfferKeepsItsTypeAcrossAWorldChange) {
    StartBonus(5);
    VideoReady();
    Seconds(5);
    Seconds(2.1f);  // money ran out: speed is next
    Seconds(5);
    ASSERT_EQ(TextOf("TextBonus"), "SPEED X2");
    mm().ReCreateWorld();
    EXPECT_TRUE(Active("BonusButton"));
    EXPECT_EQ(offer().currentType(), BonusButtonView::BonusType::Speed);
    Tap("BonusButton");
    EXPECT_TRUE(ads().ScriptReward());
    EXPECT_EQ(mm().BonusSpeedLeftTime, 60);
    EXPECT_EQ(mm().BonusMoneyLeftTime, 0);
}

// With a cooldown of 3, the checks fall at 3, 6 and 9 seconds. Each finds no video, logs one line
// and starts a full wait again; the extra 0.1 makes sure the third is included.
TEST_F(BonusTest, WithoutAVideoTheSameTypeWaitsAFullCooldown) {
    StartBonus(3);
    Log::ClearRecent();
    Seconds(9.1f);
    EXPECT_FALSE(Active("BonusButton"));
    EXPECT_EQ(offer().currentType(), BonusButtonView::BonusType::Money);
    int falses = 0;
    for (const LogLine& l : Log::Recent()) falses += l.text == "bonusbuttonview check videoloaded=False";
    EXPECT_EQ(falses, 3);
}

// With no cooldown the offer is there as soon as a video is. It outlasts its 2 seconds and does
// not rotate, so two rewards add up to 60 + 60 = 120 on money, less the few frames played.
TEST_F(BonusTest, AZeroCooldownKeepsTheMoneyOfferForGood) {
    StartBonus(0);
    VideoReady();
    ASSERT_TRUE(Active("BonusButton"));
    EXPECT_EQ(TextOf("TextBonus"), "MONEY X2");
    Seconds(10);
    EXPECT_TRUE(Active("BonusButton"));
    for (int i = 0; i < 2; ++i) {
        Tap("BonusButton");
        EXPECT_TRUE(ads().ScriptReward());
        VideoReady();
        EXPECT_TRUE(Active("BonusButton"));
        EXPECT_EQ(TextOf("TextBonus"), "MONEY X2");
    }
    EXPECT_NEAR(mm().BonusMoneyLeftTime, 120, 0.2f);
    EXPECT_EQ(mm().BonusSpeedLeftTime, 0);
}

TEST_F(BonusTest, CountdownTextAndIndicatorsFollowTheTimers) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{125.7f, "02:05"}, {59.99f, "00:59"}, {0.4f, "00:00"}, {6000, "100:00"}};
    // Seconds are cut down, not rounded: 125.7 becomes 2 * 60 + 5. Minutes have no upper limit, so
    // 6000 seconds give 100:00 instead of hours.
    for (const Case& c : cases) EXPECT_EQ(ActiveBonusesView::CountdownText(c.seconds), c.text) << c.seconds;

    StartBonus(1000);
    mm().BonusMoneyLeftTime = 125.7f;
    // The timer was written directly, so the event is raised by hand to make the indicators
    // appear.
    mm().OnActivateBonus.Invoke();
    EXPECT_TRUE(Active("BonusMoney"));
    EXPECT_EQ(TextOf("TimeMoney"), "02:05");
    // An indicator goes within a second of its timer's end.
    mm().BonusMoneyLeftTime = 0.5f;
    // Half a second of bonus plus up to one second until the next refresh is 1.5, with 0.1 to
    // spare.
    Seconds(1.6f);
    EXPECT_FALSE(Active("BonusMoney"));
}

}  // namespace

// A second speed or fans reward while one runs adds its time to what is left, as money does.
TEST_F(BonusTest, EveryKindOfRewardAddsToTheRunningBonus) {
    StartBonus(5);
    // Waits for one offer, checks its caption and collects the reward. A failed ASSERT leaves just
    // this lambda, not the test around it.
    auto take = [&](const char* caption) {
        VideoReady();
        Seconds(5);
        ASSERT_TRUE(Active("BonusButton"));
        ASSERT_EQ(TextOf("TextBonus"), caption);
        Tap("BonusButton");
        ASSERT_TRUE(ads().ScriptReward());
    };
    // Two rounds of money, speed, fans: each second reward lands while the first still runs.
    for (int round = 0; round < 2; ++round)
        for (const char* caption : {"MONEY X2", "SPEED X2", "FANS X2"}) take(caption);
    // A replaced bonus would have at most 60 s left; added, what is left is well above that.
    for (float left : {mm().BonusMoneyLeftTime, mm().BonusSpeedLeftTime, mm().BonusFansLeftTime}) {
        // Rewards of one kind come about 15 seconds apart, so the second lifts the timer to about
        // 60 - 15 + 60 = 105. After the later offers of the round, roughly 95, 100 and 105 remain
        // for money, speed and fans.
        EXPECT_GT(left, 75);
        EXPECT_LE(left, 120);
    }
}
