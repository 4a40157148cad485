// The frame rate, reduced motion and larger text in the options: kept in the store, read again at
// every start; reduced motion stills the purchase burst, the refusal's shake and the reward windows'
// rays, larger text draws every label larger at once.
#include <gtest/gtest.h>

#include "Engine/Animator.h"
#include "Engine/UI.h"
#include "Host/MemorySettingsStore.h"
#include "Scripts/UI/DisplayOptions.h"
#include "tests/GameFixture.h"
#include "tests/TempDir.h"

namespace {

class DisplayOptionsTest : public GameFixture {
protected:
    float ScaleOf(const char* path) { return app().scene().Find(path)->localScale().x; }
};

TEST_F(DisplayOptionsTest, TheFrameRateGoesBetween60And30AndOutlivesARestart) {
    TempDir data("busker-display");
    StartGame(nullptr, data.path().string());
    EXPECT_EQ(app().screen().frameRate, 60);
    Do("click OptionsButton\nclick FrameRateButton\nstep");
    EXPECT_EQ(app().screen().frameRate, 30);
    EXPECT_EQ(nlohmann::json::parse(Do("get FrameRateButton/Caption"))["text"], "30 FPS");
    Do("restart\nstep");
    EXPECT_EQ(app().screen().frameRate, 30);
    // The driver plays frames as the window would: a second is 30 of them, a frame 1/30 s.
    auto framesOf = [&](const char* lines) {
        const long long before = app().time().frameCount;
        const double start = app().time().time;
        Do(lines);
        return std::make_pair(app().time().frameCount - before, app().time().time - start);
    };
    EXPECT_EQ(framesOf("run 1").first, 30);
    EXPECT_NEAR(framesOf("step").second, 1.0 / 30, 1e-6);
    Do("click OptionsButton\nclick FrameRateButton\nstep");
    EXPECT_EQ(app().screen().frameRate, 60);
    EXPECT_EQ(framesOf("run 1").first, 60);
    // A value that is not ours leaves the default.
    Do("store set framerate 144\nrestart\nstep");
    EXPECT_EQ(app().screen().frameRate, 60);
}

TEST_F(DisplayOptionsTest, ReducedMotionStillsTheBurstTheShakeAndTheRaysAndIsKept) {
    TempDir data("busker-display");
    StartGame(nullptr, data.path().string());
    // Moving: a purchase throws coins, a refusal shakes the button.
    Do("dev MainWindow AddMoney\nstep\nclick LevelSpeed\nstep 0.2");
    EXPECT_GT(ScaleOf("LevelSpeed/Burst/Coin0"), 0.5f);
    EXPECT_TRUE(app().scene().Find("LevelUpWindow/Panel/Rays")->GetComponent<Animator>());

    Do("click OptionsButton\ntoggle ToggleMotion on\nstep\nstep");
    EXPECT_TRUE(app().screen().reducedMotion);
    EXPECT_EQ(Do("store get reducedmotion"), "\"1\"\n");
    Do("dev MainWindow AddMoney\nstep\nclick LevelSpeed\nstep 0.2");
    EXPECT_EQ(ScaleOf("LevelSpeed/Burst/Coin0"), 0);
    EXPECT_GT(ScaleOf("LevelSpeed"), 1.f);  // the swell still says "bought"
    for (const char* rays : {"LevelUpWindow/Panel/Rays", "TourWindow/Panel/Rays"})
        EXPECT_FALSE(app().scene().Find(rays)->GetComponent<Animator>()) << rays;
    // A refusal's clip moves nothing.
    for (const AnimState& state : app().scene().Find("LevelObjects")->GetComponent<Animator>()->states)
        if (state.name == "shake")
            for (const AnimTrack& track : state.clip.tracks)
                if (track.property == AnimTrack::Property::Position) EXPECT_LE(track.keys.size(), 1u) << track.path;

    Do("restart\nstep");
    EXPECT_TRUE(app().screen().reducedMotion);
    EXPECT_TRUE(nlohmann::json::parse(Do("get ToggleMotion"))["value"]);
}

// Larger text takes effect in the very next drawing, without a new scene, and outlives a restart.
TEST_F(DisplayOptionsTest, LargerTextDrawsEveryLabelLargerAtOnceAndIsKept) {
    TempDir data("busker-display");
    StartGame(nullptr, data.path().string());
    auto drawnSize = [this](const char* path) {
        const GameObject* node = app().scene().Find(path);
        float size = 0;
        ForEachUiElement(app().scene(), [&](const UiDrawItem& item) {
            if (item.node == node && item.kind == UiDrawItem::Kind::Text) size = item.fontSize;
        });
        return size;
    };
    Do("step");
    const float normal = drawnSize("MoneyText");
    ASSERT_GT(normal, 0);
    Do("click OptionsButton\ntoggle ToggleText on\nstep");
    EXPECT_TRUE(app().screen().largerText);
    EXPECT_EQ(Do("store get largertext"), "\"1\"\n");
    EXPECT_FLOAT_EQ(drawnSize("MoneyText"), normal * Screen::kLargerText);
    Do("restart\nstep");
    EXPECT_TRUE(nlohmann::json::parse(Do("get ToggleText"))["value"]);
    EXPECT_FLOAT_EQ(drawnSize("MoneyText"), normal * Screen::kLargerText);
    Do("click OptionsButton\ntoggle ToggleText off\nstep");
    EXPECT_FLOAT_EQ(drawnSize("MoneyText"), normal);
}

TEST(DisplayOptionsApply, TheStoreWinsOverTheDevice) {
    struct Case {
        const char* fps;
        const char* still;
        const char* larger;
        int frameRate;
        bool reduced;
        bool largerText;
    } cases[] = {{nullptr, nullptr, nullptr, 60, true, false},
                 {"30", "0", "1", 30, false, true},
                 {"45", "yes", "big", 60, true, false}};
    for (const Case& c : cases) {
        MemorySettingsStore store;
        if (c.fps) store.SetString(DisplayOptions::kFrameRateKey, c.fps);
        if (c.still) store.SetString(DisplayOptions::kReducedMotionKey, c.still);
        if (c.larger) store.SetString(DisplayOptions::kLargerTextKey, c.larger);
        Screen screen;
        screen.reducedMotion = true;  // as a device asking for less motion
        DisplayOptions::Apply(store, screen);
        EXPECT_EQ(screen.frameRate, c.frameRate);
        EXPECT_EQ(screen.reducedMotion, c.reduced);
        EXPECT_EQ(screen.largerText, c.largerText);
    }
}

}  // namespace
