// The main window through the real scene: a fresh game's labels, taps and hints, the upgrades, the
// level-up and the reset.
#include "Scripts/UI/LevelUpWindow.h"
#include "tests/InterfaceFixture.h"
#include "tests/LayoutCheck.h"

namespace {

class MainWindowTest : public InterfaceFixture {};

// A point of the play area that no control covers.
const Vec2 kPlayArea{540, 1000};

TEST_F(MainWindowTest, FreshGameShowsLevelOnePricesSwitchesOffAndTheTapHint) {
    Start();
    Frames();
    EXPECT_EQ(TextOf("LevelText"), "Lvl 1");
    EXPECT_EQ(TextOf("LableLevelObjects"), "Lvl 1");
    EXPECT_EQ(TextOf("LableLevelOSpeed"), "Lvl 1");
    EXPECT_EQ(TextOf("LableLevelFans"), "Lvl 1");
    EXPECT_EQ(TextOf("LevelObjectsPrice"), "600");
    EXPECT_EQ(TextOf("LevelSpeedPrice"), "500");
    EXPECT_EQ(TextOf("LevelFansPrice"), "500");
    EXPECT_EQ(TextOf("MoneyText"), "500");
    EXPECT_FALSE(Get<Toggle>("ToggleMusic")->isOn());
    EXPECT_FALSE(Get<Toggle>("ToggleVibro")->isOn());
    EXPECT_TRUE(Active("Tutor1"));
    EXPECT_FALSE(Active("Tutor2"));
    EXPECT_FALSE(Active("LevelUp"));
    EXPECT_TRUE(Active("LevelInfo"));
    EXPECT_EQ(SpriteOf("ChangeWorldButtonIcon"), "IconWorld0");
    // 500 covers the two prices of 500, not the 600 of the objects.
    EXPECT_FALSE(Get<Button>("LevelObjects")->interactable);
    EXPECT_EQ(SpriteOf("LevelObjects"), "ButtonGray");
    EXPECT_TRUE(Get<Button>("LevelSpeed")->interactable);
    EXPECT_EQ(SpriteOf("LevelFans"), "ButtonGreen");
}

TEST_F(MainWindowTest, TheFirstPlayAreaTapHidesTheHintAButtonTapNeitherTapsNorHides) {
    Start();
    Frames();
    const int buzz = haptics.impacts;
    // On a control, clickable or not: no tap, no tap speed, the hint stays.
    Tap("OptionsButton");
    Tap("LevelObjects");
    EXPECT_TRUE(Active("OptionsGo"));
    EXPECT_EQ(mm().CurrentTapSpeed, 0);
    EXPECT_TRUE(Active("Tutor1"));
    EXPECT_FALSE(save().Player.HideTutor1);
    EXPECT_EQ(haptics.impacts, buzz);

    TapAt(kPlayArea);
    EXPECT_GT(mm().CurrentTapSpeed, 0);
    EXPECT_FALSE(Active("Tutor1"));
    EXPECT_TRUE(save().Player.HideTutor1);
    EXPECT_EQ(haptics.impacts, buzz + 1);
    // The tap mark sits on the touch point.
    GameObject* pool = Node("TapPool");
    GameObject* mark = pool->child(pool->childCount() - 1);
    ASSERT_TRUE(mark->activeSelf());
    EXPECT_NEAR(mark->GetComponent<RectTransform>()->ComputeScreenRect().center().x, kPlayArea.x, 0.01);
    EXPECT_NEAR(mark->GetComponent<RectTransform>()->ComputeScreenRect().center().y, kPlayArea.y, 0.01);
    EXPECT_FALSE(pool->child(0)->activeSelf());  // the template stays first and off
}

TEST_F(MainWindowTest, BuyingAtTheExactPriceLeavesNothingAndOneShortIsGray) {
    struct Case {
        const char* button;
        const char* label;
        const char* price;
        double cost;
        int UpgradesData::*level;
        const char* effect;
    };
    const Case cases[] = {
        {"LevelObjects", "LableLevelObjects", "LevelObjectsPrice", 600, &UpgradesData::LevelCountObjects, "SfxObject"},
        {"LevelSpeed", "LableLevelOSpeed", "LevelSpeedPrice", 500, &UpgradesData::LevelSpeed, "SfxOSpeed"},
        {"LevelFans", "LableLevelFans", "LevelFansPrice", 500, &UpgradesData::LevelFans, "SfxFans"},
    };
    Start();
    Frames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        SetMoney(c.cost - 1);
        EXPECT_FALSE(Get<Button>(c.button)->interactable);
        EXPECT_EQ(SpriteOf(c.button), "ButtonGray");
        Tap(c.button);
        EXPECT_EQ(save().Worlds[0].Upgrades.*c.level, 0);

        SetMoney(c.cost);
        ASSERT_TRUE(Get<Button>(c.button)->interactable);
        EXPECT_EQ(SpriteOf(c.button), "ButtonGreen");
        const int effectPlays = Get<ParticleSystem>(c.effect)->PlayCount();
        const int objectPlays = Get<ParticleSystem>("ObjectUpSfx")->PlayCount();
        const int buzz = haptics.impacts;
        const size_t writes = store.saves.size();
        Tap(c.button);
        EXPECT_EQ(save().Worlds[0].Money, 0);
        EXPECT_EQ(save().Worlds[0].Upgrades.*c.level, 1);
        EXPECT_EQ(TextOf(c.label), "Lvl 2");
        EXPECT_NE(TextOf(c.price), std::to_string(static_cast<int>(c.cost)));
        EXPECT_GT(store.saves.size(), writes);  // saved at once
        EXPECT_EQ(haptics.impacts, buzz + 1);
        EXPECT_EQ(Get<ParticleSystem>(c.effect)->PlayCount(), effectPlays + 1);
        // Only the objects upgrade plays the objects effect as well.
        const bool isObjects = std::string(c.button) == "LevelObjects";
        EXPECT_EQ(Get<ParticleSystem>("ObjectUpSfx")->PlayCount(), objectPlays + (isObjects ? 1 : 0));
        // With nothing left, every button is gray at once.
        for (const char* b : {"LevelObjects", "LevelSpeed", "LevelFans"}) EXPECT_FALSE(Get<Button>(b)->interactable);
        save().Worlds[0].Upgrades.*c.level = 0;
    }

    // Without vibration a purchase gives no impulse.
    save().Settings.Vibro = false;
    SetMoney(500);
    const int buzz = haptics.impacts;
    Tap("LevelFans");
    EXPECT_EQ(save().Worlds[0].Upgrades.LevelFans, 1);
    EXPECT_EQ(haptics.impacts, buzz);
}

TEST_F(MainWindowTest, TheLastLevelShowsMaxAndStaysGray) {
    Start();
    Frames();
    const int cap = mm().StaticData.WorldsStatic[0].UpgradesStatic.MaxLevelSpeed;
    save().Worlds[0].Upgrades.LevelSpeed = cap - 1;
    mw().UpdatePrices();
    SetMoney(1e12);
    Tap("LevelSpeed");
    EXPECT_EQ(save().Worlds[0].Upgrades.LevelSpeed, cap);
    EXPECT_EQ(TextOf("LevelSpeedPrice"), "MAX");
    EXPECT_EQ(TextOf("LableLevelOSpeed"), "Lvl " + std::to_string(cap + 1));
    EXPECT_FALSE(Get<Button>("LevelSpeed")->interactable);
    EXPECT_EQ(SpriteOf("LevelSpeed"), "ButtonGray");
    const double money = save().Worlds[0].Money;
    mw().ClickLevelSpeed();
    mw().ClickLevelSpeedI();
    EXPECT_EQ(save().Worlds[0].Upgrades.LevelSpeed, cap);
    EXPECT_EQ(save().Worlds[0].Money, money);
    // The free buttons change levels without money and without effects; lowering from 0 does nothing.
    const int plays = Get<ParticleSystem>("ObjectUpSfx")->PlayCount();
    mw().ClickLevelObjectsI();
    EXPECT_EQ(save().Worlds[0].Upgrades.LevelCountObjects, 1);
    EXPECT_EQ(Get<ParticleSystem>("ObjectUpSfx")->PlayCount(), plays + 1);
    mw().ClickLevelObjectsD();
    mw().ClickLevelObjectsD();
    EXPECT_EQ(save().Worlds[0].Upgrades.LevelCountObjects, 0);
    EXPECT_EQ(save().Worlds[0].Money, money);
}

TEST_F(MainWindowTest, LevelUpPaysOnceOnCloseThreeTimesAfterAWatchedVideoNoneAfterAClosedOne) {
    enum class Path { Close, Watched, Abandoned };
    const double reward = 817.500007;
    struct Case {
        Path path;
        double paid;
        int level;
    } cases[] = {{Path::Close, reward, 1}, {Path::Watched, 3 * reward, 1}, {Path::Abandoned, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.path));
        Wipe();
        Start();
        VideoReady();
        save().Experience = 241;  // above the price of 240.000004
        SetMoney(0);
        ASSERT_TRUE(Active("LevelUp"));
        EXPECT_FALSE(Active("LevelInfo"));
        EXPECT_TRUE(Active("Tutor3"));

        Tap("LevelUp");
        EXPECT_FALSE(Active("Tutor3"));
        auto* window = Get<LevelUpWindow>("LevelUpWindow");
        ASSERT_TRUE(window->isWindowActive());
        EXPECT_EQ(TextOf("LevelUpWindow/RewardAmount"), "818");
        Frames(30);  // the pop-in ends
        EXPECT_TRUE(Get<Button>("LevelUpWindow/ClaimAdsButton")->interactable);
        EXPECT_EQ(SpriteOf("LevelUpWindow/ClaimAdsButton"), "AdActive");

        if (c.path == Path::Close) {
            Tap("LevelUpWindow/CloseButton");
        } else {
            Tap("LevelUpWindow/ClaimAdsButton");
            EXPECT_FALSE(window->isWindowActive());  // hidden at once, without waiting
            EXPECT_EQ(save().PlayerLevel, 0);
            if (c.path == Path::Watched) EXPECT_TRUE(ads().ScriptReward());
            else EXPECT_TRUE(ads().ScriptClose());
        }
        Frames(30);
        EXPECT_NEAR(save().Worlds[0].Money, c.paid, 1e-5);
        EXPECT_EQ(save().PlayerLevel, c.level);
        EXPECT_FALSE(window->gameObject().activeSelf());  // the hide clip ended and switched it off
        if (c.level == 1) {
            EXPECT_EQ(save().Experience, 0);
            EXPECT_EQ(TextOf("LevelText"), "Lvl 2");
            EXPECT_FALSE(Active("LevelUp"));
        } else {
            EXPECT_TRUE(Active("LevelUp"));  // the player keeps the level-up
        }
    }
}

TEST_F(MainWindowTest, AWindowOpensOnlyOnceAndReopensWhileClosing) {
    Start();
    save().Experience = 241;
    SetMoney(0);
    auto* anim = Get<Animator>("LevelUpWindow");
    Tap("LevelUp");
    const int shows = anim->TriggerCount("show");
    mw().ClickLevelUp();  // open already: nothing
    EXPECT_EQ(anim->TriggerCount("show"), shows);
    auto* window = Get<LevelUpWindow>("LevelUpWindow");
    window->HideWindow();
    Frames(2);
    EXPECT_TRUE(window->gameObject().activeSelf());  // closing: still on
    window->ShowWindow();
    EXPECT_TRUE(window->isWindowActive());
    Frames(40);
    EXPECT_TRUE(window->gameObject().activeSelf());
    EXPECT_EQ(anim->CurrentState(), "open");
}

TEST_F(MainWindowTest, SwitchesStoreTheirSettingsAndDebugPanelNeedsItsFlag) {
    Start();
    Frames();
    Tap("OptionsButton");
    const size_t writes = store.saves.size();
    Tap("ToggleMusic");
    EXPECT_EQ(save().Settings.Music, 0);
    EXPECT_TRUE(Active("ToggleMusic/Muted"));
    Tap("ToggleVibro");
    EXPECT_FALSE(save().Settings.Vibro);
    EXPECT_EQ(store.saves.size(), writes + 2);
    Tap("ToggleMusic");
    EXPECT_EQ(save().Settings.Music, 1);
    Tap("OptionsButton");
    EXPECT_FALSE(Active("OptionsGo"));

    // A stored music of 0.01 reads as off at the next start, 0.02 as on.
    save().Settings.Music = 0.01f;
    Restart(0);
    Frames();
    EXPECT_TRUE(Get<Toggle>("ToggleMusic")->isOn());
    EXPECT_EQ(save().Settings.Music, 0);  // written back in its normal form
    save().Settings.Music = 0.02f;
    Restart(0);
    Frames();
    EXPECT_FALSE(Get<Toggle>("ToggleMusic")->isOn());

    // Three fingers do nothing unless the scene allows the debug panel; then they flip it each frame.
    auto threeFingers = [&] {
        app().input().touches = {Touch{1, {100, 1000}, TouchPhase::Stationary},
                                 Touch{2, {200, 1000}, TouchPhase::Stationary},
                                 Touch{3, {300, 1000}, TouchPhase::Stationary}};
        Frames();
        app().input().touches.clear();
    };
    threeFingers();
    EXPECT_FALSE(Active("DebugUI"));
    mw().EnableDebugUI = true;
    threeFingers();
    EXPECT_TRUE(Active("DebugUI"));
    threeFingers();
    EXPECT_FALSE(Active("DebugUI"));
}

TEST_F(MainWindowTest, DeveloperMoneyAndVariantSwitch) {
    Start();
    Frames();
    const double before = save().Worlds[0].Money;
    EXPECT_TRUE(mw().CallByName("AddMoney"));
    EXPECT_NEAR(save().Worlds[0].Money - before, 10 * (150 * std::pow(static_cast<double>(1.4f), 31) + 600), 1e-3);
    const int plays = Get<ParticleSystem>("ObjectUpSfx")->PlayCount();
    EXPECT_TRUE(mw().CallByName("ChangeType"));
    EXPECT_EQ(mm().TypeOfGame, GameVer::Version2);
    EXPECT_TRUE(mw().CallByName("ChangeType"));
    EXPECT_EQ(mm().TypeOfGame, GameVer::Version1);
    EXPECT_EQ(Get<ParticleSystem>("ObjectUpSfx")->PlayCount(), plays + 2);
}

// The reset erases the save; until the rebuilt scene takes over, nothing may write the old progress
// back: not the storage's timer, not a focus loss, not a window's claim.
TEST_F(MainWindowTest, ResetWritesNothingOldBetweenTheErasureAndTheRebuiltScene) {
    Start();
    Frames();
    save().Worlds[0].Money = 12345;
    save().PlayerLevel = 3;
    Storage::Instance()->Save();
    mw().EnableDebugUI = true;
    Node("DebugUI")->SetActive(true);
    // The press ends in a frame's input step; the storage's timer runs after it, in the same frame.
    const Vec2 reset = CenterOf("ResetButton");
    app().input().touches = {Touch{0, reset, TouchPhase::Began}};
    Frames();
    app().input().touches = {Touch{0, reset, TouchPhase::Ended}};
    Storage::Instance()->timerSave = -100;  // due in the very frame of the reset
    const size_t before = store.saves.size();
    Ref<Storage> old(Storage::Instance());
    bool tried = false;
    app().onFrameEnd = [&](float) {
        // Still in the frame of the reset, before the reload: a focus loss and a reward's claim.
        if (tried || !old || !old->savesBlocked()) return;
        tried = true;
        mw().OnApplicationFocus(false);
        mm().ChangeMoney(5);
        old->Save_Internal(old->SaveData);
    };
    Frames();
    app().input().touches.clear();
    for (size_t i = before; i < store.saves.size(); ++i) {
        auto j = nlohmann::json::parse(store.saves[i]);
        EXPECT_EQ(j["PlayerLevel"], 0) << store.saves[i];
        EXPECT_EQ(j["Worlds"][0]["Money"], 500) << store.saves[i];
    }
    // The new scene started from a fresh save.
    EXPECT_TRUE(tried);
    EXPECT_FALSE(old);
    Frames();
    EXPECT_EQ(save().Worlds[0].Money, 500);
    EXPECT_EQ(save().PlayerLevel, 0);
    EXPECT_TRUE(Active("Tutor1"));
    ASSERT_TRUE(store.GetString(Storage::kKey));
    EXPECT_EQ(nlohmann::json::parse(*store.GetString(Storage::kKey))["Worlds"][0]["Money"], 500);
}

}  // namespace

namespace {
// The offer needs experience strictly above the next level's price: at the price itself it stays hidden.
TEST_F(MainWindowTest, TheLevelUpIsOfferedOnlyAboveThePrice) {
    Start();
    const double price = mm().GetNextPlayerLevelPrice();
    for (const auto& [experience, offered] : {std::pair{price, false}, std::pair{std::nextafter(price, 0.0), false},
                                              std::pair{std::nextafter(price, 1e300), true}}) {
        save().Experience = experience;
        SetMoney(0);  // the window refreshes after a money change
        EXPECT_EQ(Active("LevelUp"), offered) << experience;
    }
}
}  // namespace

namespace {
// The layout places only what changed; through taps, purchases, windows and a busy street it ends
// where a layout of the whole interface does.
TEST_F(MainWindowTest, TheInterfaceIsLaidOutAsAWholeAfterEveryChange) {
    Start();
    Frames();
    Scene& s = app().scene();
    ExpectLayoutAsAFullOne(s);
    SetMoney(1e9);
    ExpectLayoutAsAFullOne(s);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a tap on the street", [&] { TapAt(kPlayArea); }},
        {"a purchase", [&] { Tap("LevelObjects"); }},
        {"a finger held on a button",
         [&] {
             app().input().touches = {Touch{0, CenterOf("LevelSpeed"), TouchPhase::Began}};
             Frames(3);
             app().input().touches.clear();
         }},
        {"the options", [&] { Tap("OptionsButton"); }},
        {"the world selection opening",
         [&] {
             Tap("ChangeWorldButton");
             Frames(5);
         }},
        {"and closing",
         [&] {
             Tap("WorldSelectionWindow/CloseButton");
             Frames(5);
         }},
        {"seconds of play", [&] { Seconds(4); }},
        {"more taps",
         [&] {
             for (int i = 0; i < 5; ++i) TapAt({kPlayArea.x + 40 * i, kPlayArea.y});
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        ExpectLayoutAsAFullOne(s);
    }
}
}  // namespace
