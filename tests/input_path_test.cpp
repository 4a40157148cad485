// The one way pointer input reaches the game: the desktop's SDL events, the page's events and the
// driver's commands all become calls on the host's input queue, which alone makes frames of them.
// So these cases run once, against the queue and the real main scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/InterfaceFixture.h"

namespace {
enum class Kind { Down, Move, Up, Cancel, MouseDown, MouseUp };
struct Event {
    Kind kind;
    int finger;
    const char* where;  // "button", "street", "banner"
};
Event Down(int f, const char* w) { return {Kind::Down, f, w}; }
Event Move(int f, const char* w) { return {Kind::Move, f, w}; }
Event Up(int f, const char* w) { return {Kind::Up, f, w}; }
Event Cancel(int f, const char* w) { return {Kind::Cancel, f, w}; }
Event MouseDown(const char* w) { return {Kind::MouseDown, -1, w}; }
Event MouseUp(const char* w) { return {Kind::MouseUp, -1, w}; }

struct InputCase {
    const char* name;
    std::vector<std::vector<Event>> frames;  // what arrives before each frame
    std::string seen;                        // the touches the game saw, frame by frame
    int clicks;                              // of the button
    int taps;                                // on the street
};

const std::vector<InputCase> kCases = {
    {"a tap inside one frame", {{Down(0, "street"), Up(0, "street")}, {}, {}}, "0:Began | 0:Ended | -", 0, 1},
    {"two fingers, each a tap of its own",
     {{Down(0, "street"), Down(1, "street")}, {Move(1, "street")}, {Up(0, "street"), Up(1, "street")}, {}},
     "0:Began 1:Began | 0:Stationary 1:Moved | 0:Ended 1:Ended | -",
     0,
     2},
    {"a press and release on a button clicks it",
     {{Down(0, "button")}, {Up(0, "button")}, {}},
     "0:Began | 0:Ended | -",
     1,
     0},
    {"a tap on a button inside one frame clicks it",
     {{Down(0, "button"), Up(0, "button")}, {}, {}},
     "0:Began | 0:Ended | -",
     1,
     0},
    {"a press on a button released off it clicks nothing",
     {{Down(0, "button")}, {Move(0, "street")}, {Up(0, "street")}, {}},
     "0:Began | 0:Moved | 0:Ended | -",
     0,
     0},
    {"a canceled press clicks nothing",
     {{Down(0, "button")}, {Cancel(0, "button")}, {}},
     "0:Began | 0:Canceled | -",
     0,
     0},
    {"a mouse click inside one frame on a button",
     {{MouseDown("button"), MouseUp("button")}, {}, {}},
     "- | - | -",
     1,
     0},
    {"a mouse click on the street", {{MouseDown("street")}, {MouseUp("street")}, {}}, "- | - | -", 0, 1},
    {"a mouse press on a button released off it", {{MouseDown("button")}, {MouseUp("street")}, {}}, "- | - | -", 0, 0},
    {"a press the ad overlay takes never reaches the game",
     {{Down(0, "banner"), MouseDown("banner")}, {Move(0, "button"), Up(0, "button"), MouseUp("button")}, {}},
     "- | - | -",
     0,
     0},
};

class InputPathTest : public InterfaceFixture {
protected:
    Vec2 Where(const std::string& w) {
        if (w == "button") return CenterOf("OptionsButton");
        if (w == "banner") return {540, 20};
        return {540, 1000};  // the street, clear of every control
    }
    void Feed(const Event& e) {
        InputQueue& q = host().input();
        const Vec2 p = Where(e.where);
        switch (e.kind) {
            case Kind::Down: q.TouchDown(e.finger, p); break;
            case Kind::Move: q.TouchMove(e.finger, p); break;
            case Kind::Up: q.TouchUp(e.finger, p); break;
            case Kind::Cancel: q.TouchUp(e.finger, p, true); break;
            case Kind::MouseDown: q.MouseDown(p); break;
            case Kind::MouseUp: q.MouseUp(p); break;
        }
    }
    static std::string Touches(const Input& input) {
        static const char* kNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
        std::string out;
        for (const Touch& t : input.touches)
            out += (out.empty() ? "" : " ") + std::to_string(t.fingerId) + ":" + kNames[static_cast<int>(t.phase)];
        return out.empty() ? "-" : out;
    }
};

TEST_F(InputPathTest, EveryCaseOfPointerInputReachesTheGameAsOnAPhone) {
    Start();
    Frames(2);
    // The ad overlay's strip along the bottom takes what goes down on it.
    host().input().overlayTakes = [](Vec2 p) { return p.y < 100; };
    int clicks = 0, taps = 0;
    Get<Button>("OptionsButton")->onClick.AddListener([&] { ++clicks; });
    mm().OnTapOnScreen += [&](Vec2) { ++taps; };
    for (const InputCase& c : kCases) {
        SCOPED_TRACE(c.name);
        clicks = taps = 0;
        std::string seen;
        for (const std::vector<Event>& frame : c.frames) {
            for (const Event& e : frame) Feed(e);
            host().Step(1.f / 60);
            seen += (seen.empty() ? "" : " | ") + Touches(app().input());
        }
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(taps, c.taps);
        // Options open on a click; close them so the next case starts from the same screen.
        if (clicks > 0) Get<Button>("OptionsButton")->Press();
        Frames(30);
    }
}
}  // namespace
