// The desktop window: SDL events turned into the game's input, a screenshot taken with no display and
// checked by its pixels, and a real window under Xvfb that a mouse click buys an upgrade in.
#ifdef BUSKER_HAS_DESKTOP
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Native/SqliteSettingsStore.h"
#include "Platform/MeshRenderer.h"
#include "Platform/UI.h"
#include "Render/Renderer.h"
#include "Scripts/Data/SaveData.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Targets/desktop/SdlInput.h"
#include "Targets/headless/Driver.h"
#include "Targets/headless/HeadlessGame.h"
#include "Targets/view/View.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---- SDL events into Input ----

SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    // 0 stands for a real mouse; SDL marks mouse events it makes from touches with
    // SDL_TOUCH_MOUSEID instead.
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y running down from the
// top.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

class SdlInputTest : public ::testing::Test {
protected:
    SdlInputTest() { mapper.SetSizes(540, 960, 540, 960); }
    // Plays one frame. BeginFrame comes first because it clears the last frame's presses and moves
    // touches on to their next phase; the events then apply on top.
    void Frame(std::initializer_list<SDL_Event> events) {
        mapper.BeginFrame(input);
        for (const SDL_Event& e : events) mapper.Handle(e, input);
    }
    // Kept across frames, since finger ids and a delayed touch end carry over from one to the
    // next.
    SdlInput mapper;
    Input input;
};

TEST_F(SdlInputTest, AQuickClickIsSeenWholeWithYFromTheBottom) {
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 100, 900), MouseButton(SDL_MOUSEBUTTONUP, 100, 900)});
    EXPECT_TRUE(input.mouseDown);
    EXPECT_TRUE(input.mouseUp);
    EXPECT_FALSE(input.mouseHeld);
    // The position is the pixel's centre, turned to count from the bottom: 100 + 0.5, and 960 -
    // 900.5 = 59.5.
    EXPECT_FLOAT_EQ(input.mousePosition.x, 100.5f);
    EXPECT_FLOAT_EQ(input.mousePosition.y, 59.5f);
    Frame({});
    EXPECT_FALSE(input.mouseDown);
    EXPECT_FALSE(input.mouseUp);
}

TEST_F(SdlInputTest, HighDensityScreensCountDrawablePixels) {
    mapper.SetSizes(1080, 1920, 540, 960);
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0)});
    // The drawable is twice the window's size, so the centre 0.5 becomes 1, and y is 1920 - 1 =
    // 1919.
    EXPECT_FLOAT_EQ(input.mousePosition.x, 1.f);
    EXPECT_FLOAT_EQ(input.mousePosition.y, 1919.f);
    EXPECT_TRUE(input.mouseHeld);
    Frame({FingerEvent(SDL_FINGERDOWN, 5, 0.25f, 0.25f)});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_FLOAT_EQ(input.touches[0].position.x, 270.f);
    // Fractions scale by the drawable size: 0.25 * 1080 = 270 and (1 - 0.25) * 1920 = 1440.
    EXPECT_FLOAT_EQ(input.touches[0].position.y, 1440.f);
}

TEST_F(SdlInputTest, FingersKeepSmallIdsAndEveryPhase) {
    // A finger that comes down and up between two frames still begins first, then ends.
    Frame({FingerEvent(SDL_FINGERDOWN, 9001, 0.5f, 0.5f), FingerEvent(SDL_FINGERDOWN, 77, 0.1f, 0.9f),
           FingerEvent(SDL_FINGERUP, 9001, 0.5f, 0.5f)});
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches[0].fingerId, 0);
    // The lift came in this same frame but is held back, and shows as Ended in the next one.
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.touches[1].fingerId, 1);
    EXPECT_FLOAT_EQ(input.touches[1].position.y, 96.f);

    Frame({FingerEvent(SDL_FINGERMOTION, 77, 0.2f, 0.9f)});
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(input.touches[1].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(input.touches[1].position.x, 108.f);

    // The freed id goes to the next finger down.
    Frame({FingerEvent(SDL_FINGERDOWN, 12, 0.5f, 0.5f)});
    ASSERT_EQ(input.touchCount(), 2);
    // The ended touch is gone, so finger 77 moves to the front of the list but keeps id 1. A
    // finger has to be followed by its id, not its index.
    EXPECT_EQ(input.touches[0].fingerId, 1);
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(input.touches[1].fingerId, 0);
    EXPECT_EQ(input.touches[1].phase, TouchPhase::Began);

    Frame({FingerEvent(SDL_FINGERUP, 77, 0.2f, 0.9f), FingerEvent(SDL_FINGERUP, 12, 0.5f, 0.5f)});
    Frame({});
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(SdlInputTest, APressTheOverlayTakesNeverReachesTheGame) {
    int asked = 0;
    // The position passed in already counts from the bottom: the click at 950 arrives as 9.5 and
    // the finger at 0.99 as about 9.6, both inside the banner.
    mapper.overlayTakes = [&](Vec2 p) {
        ++asked;
        return p.y < 100;  // a banner along the bottom
    };
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 950), MouseButton(SDL_MOUSEBUTTONUP, 10, 950),
           FingerEvent(SDL_FINGERDOWN, 3, 0.5f, 0.99f)});
    // Only the two presses ask; the mouse release follows the answer its press got.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(input.mouseDown);
    EXPECT_FALSE(input.mouseUp);
    EXPECT_EQ(input.touchCount(), 0);
    // The finger is now at mid-screen, outside the banner, yet stays hidden until it lifts.
    // Otherwise the game would see a touch that never began.
    Frame({FingerEvent(SDL_FINGERMOTION, 3, 0.5f, 0.5f), FingerEvent(SDL_FINGERUP, 3, 0.5f, 0.5f)});
    EXPECT_EQ(input.touchCount(), 0);
    // Elsewhere the game has it.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)});
    EXPECT_TRUE(input.mouseDown);
}

}  // namespace
#endif
