// The ads through the whole headless game and its driver.
#include "Host/HouseAdService.h"
#include "Engine/UI.h"
#include "Scripts/AdsButton.h"
#include "Scripts/Managers/AdsController.h"
#include "tests/GameFixture.h"

namespace {
// Takes a rewarded video from loading to payout through driver commands, then checks that
// malformed ad commands are turned down.
class AdsGameTest : public GameFixture {};

TEST_F(AdsGameTest, DriverDecidesTheVideoAndTheButtonPaysTwiceTheLevelReward) {
    StartGame();
    Frames(2);
    ASSERT_TRUE(AdsController::Instance);
    EXPECT_TRUE(game->ads().IsRewardedLoading());
    Button* button = app().scene().CreateObject("SkipLvl")->AddComponent<Button>();
    app().scene().CreateObject("AdsButton")->AddComponent<AdsButton>()->_skipLvl = button;
    Do("ad ready\nstep");
    ASSERT_TRUE(button->gameObject().activeSelf());

    int level = save().PlayerLevel;
    double before = mm().GetCurrentMoney();
    // Read before any video runs: the finished one must add exactly twice this to the balance,
    // while PlayerLevel stays put, so no level-up is mixed into the payout.
    double reward = mm().GetNextPlayerLevelReward();
    ASSERT_TRUE(button->Press());
    Do("step\nad close");
    EXPECT_EQ(mm().GetCurrentMoney(), before);  // closed early: nothing

    Do("ad ready\nstep");
    button->Press();
    Do("step\nad reward");
    EXPECT_EQ(mm().GetCurrentMoney(), before + 2 * reward);
    EXPECT_EQ(save().PlayerLevel, level);
    EXPECT_TRUE(game->ads().IsRewardedLoading());
}

TEST_F(AdsGameTest, DriverAdCommandsAndTheirErrors) {
    StartGame();
    Frames(2);
    Do("ad fail\nad ready\nad show\nstep\nad display-fail\nad revenue 0.5 \"Some Net\" exact");
    // Execute is called directly because both commands must return false: one has a revenue that
    // is not a number, the other an unknown ad word.
    EXPECT_FALSE(driver->Execute("ad revenue lots House exact"));
    EXPECT_FALSE(driver->Execute("ad sometimes"));
}
}  // namespace
