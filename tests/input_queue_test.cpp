/*
 * Feeds pointer events straight into an InputQueue, with no game around it, and compares what each
 * pulled frame puts into an Input. Events pile up between frames, and a call to NextFrame, made
 * directly or through the Frame helper, turns them into that frame's touches and mouse flags. The
 * order of events and frame pulls is therefore the real subject of the cases. The same Input is
 * passed again for successive frames, so a stale touch or flag would show up in the next
 * comparison.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/InputQueue.h"

namespace {
// One frame's touches as "id:Phase@x,y" words, for readable comparisons.
std::string Frame(InputQueue& q, Input& input) {
    // Pulling the text also advances the queue, so two calls in a row read two successive frames.
    q.NextFrame(input);
    // Indexed by the numeric value of the phase, so the order must match TouchPhase.
    static const char* kNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    std::string out;
    for (const Touch& t : input.touches) {
        if (!out.empty()) out += " ";
        out += std::to_string(t.fingerId) + ":" + kNames[static_cast<int>(t.phase)] + "@" +
               std::to_string(static_cast<int>(t.position.x)) + "," + std::to_string(static_cast<int>(t.position.y));
    }
    return out;
}
}  // namespace

TEST(InputQueue, QuickTapWithinOneFrameStillBeginsThenEnds) {
    InputQueue q;
    Input input;
    q.TouchDown(7, {10, 20});
    q.TouchUp(7, {12, 22});
    // The release moved the finger before any frame was made, so even Began carries 12,22 and not
    // 10,20.
    EXPECT_EQ(Frame(q, input), "7:Began@12,22");
    EXPECT_EQ(Frame(q, input), "7:Ended@12,22");
    EXPECT_EQ(Frame(q, input), "");
    EXPECT_EQ(q.fingersDown(), 0);
}

TEST(InputQueue, FingersKeepTheirIdsAndPhasesIndependently) {
    InputQueue q;
    Input input;
    q.TouchDown(0, {1, 1});
    EXPECT_EQ(Frame(q, input), "0:Began@1,1");
    q.TouchDown(3, {5, 5});
    q.TouchMove(0, {2, 2});
    EXPECT_EQ(Frame(q, input), "0:Moved@2,2 3:Began@5,5");
    EXPECT_EQ(Frame(q, input), "0:Stationary@2,2 3:Stationary@5,5");
    q.TouchUp(0, {2, 3}, true);
    q.TouchMove(3, {6, 6});
    EXPECT_EQ(Frame(q, input), "0:Canceled@2,3 3:Moved@6,6");
    EXPECT_EQ(Frame(q, input), "3:Stationary@6,6");
    // Events for fingers that are not down are ignored.
    q.TouchMove(9, {0, 0});
    q.TouchUp(9, {0, 0});
    EXPECT_EQ(Frame(q, input), "3:Stationary@6,6");
}

TEST(InputQueue, AnIdReusedWithinAFrameWaitsForItsPredecessorsEnd) {
    InputQueue q;
    Input input;
    q.TouchDown(1, {1, 1});
    EXPECT_EQ(Frame(q, input), "1:Began@1,1");
    q.TouchUp(1, {1, 1});
    q.TouchDown(1, {8, 8});
    q.TouchUp(1, {9, 9});
    EXPECT_EQ(Frame(q, input), "1:Ended@1,1");
    // The second down waited a frame; its up had by then moved it from 8,8 to 9,9.
    EXPECT_EQ(Frame(q, input), "1:Began@9,9");
    EXPECT_EQ(Frame(q, input), "1:Ended@9,9");
    // A down for a finger still down means its up was lost: the old touch is canceled.
    q.TouchDown(2, {1, 1});
    EXPECT_EQ(Frame(q, input), "2:Began@1,1");
    q.TouchDown(2, {4, 4});
    // The cancel keeps the old touch's last position; 4,4 belongs to the new touch, one frame
    // later.
    EXPECT_EQ(Frame(q, input), "2:Canceled@1,1");
    EXPECT_EQ(Frame(q, input), "2:Began@4,4");
}

TEST(InputQueue, MouseClickWithinOneFrameIsADownFrameThenAnUpFrame) {
    InputQueue q;
    Input input;
    q.MouseDown({30, 40});
    q.MouseUp({31, 41});
    q.NextFrame(input);
    EXPECT_TRUE(input.mouseDown);
    EXPECT_TRUE(input.mouseHeld);
    EXPECT_FALSE(input.mouseUp);
    q.NextFrame(input);
    EXPECT_FALSE(input.mouseDown);
    EXPECT_FALSE(input.mouseHeld);
    EXPECT_TRUE(input.mouseUp);
    EXPECT_FLOAT_EQ(input.mousePosition.x, 31);
    q.NextFrame(input);
    EXPECT_FALSE(input.mouseDown || input.mouseUp || input.mouseHeld);
    // A release that was never pressed here (pressed outside the page) is no click.
    q.MouseUp({0, 0});
    q.NextFrame(input);
    EXPECT_FALSE(input.mouseDown || input.mouseUp || input.mouseHeld);
}

TEST(InputQueue, CancelAllLetsGoOfEverything) {
    InputQueue q;
    Input input;
    q.TouchDown(4, {1, 1});
    q.MouseDown({2, 2});
    q.NextFrame(input);
    q.CancelAll();
    // One pull carries both endings: the finger's cancel and the mouse's release.
    EXPECT_EQ(Frame(q, input), "4:Canceled@1,1");
    EXPECT_TRUE(input.mouseUp);
    EXPECT_FALSE(input.mouseHeld);
    EXPECT_EQ(q.fingersDown(), 0);
}
