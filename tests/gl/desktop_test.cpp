// The desktop window: SDL events turned into the game's input, a screenshot taken with no display and
// checked by its pixels, and a real window under Xvfb that a mouse click buys an upgrade in.
#ifdef BUSKER_HAS_DESKTOP
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Host/HouseAdService.h"
#include "Host/Native/SqliteSettingsStore.h"
#include "Engine/MeshRenderer.h"
#include "Engine/UI.h"
#include "Render/Renderer.h"
#include "Scripts/Data/SaveData.h"
#include "Scripts/Gameplay/Fan.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Host/FocusKeeper.h"
#include "Targets/desktop/SdlInput.h"
#include "Targets/headless/Driver.h"
#include "Targets/native/NativeGame.h"
#include "Targets/view/View.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---- SDL events into Input ----

SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    // A mouse event that SDL makes out of a touch carries SDL_TOUCH_MOUSEID here, so 0 marks a
    // real mouse.
    e.button.which = 0;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window, 0 to 1 with y from the top, so x and y
// are not pixels here.
SDL_Event FingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Sends SDL events through the mapper into the queue and looks at the Input one frame gets.
// Drawable and window start at the same size, so a window pixel is a drawable pixel unless a test
// sets other sizes.
class SdlInputTest : public ::testing::Test {
protected:
    SdlInputTest() { mapper.SetSizes(540, 960, 540, 960); }
    // Handles the whole list before the single NextFrame, so the events all fall between two
    // frames. An empty list just moves on by one frame.
    void Frame(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) mapper.Handle(e, queue);
        queue.NextFrame(input);
    }
    SdlInput mapper;
    InputQueue queue;
    Input input;
};

TEST_F(SdlInputTest, AQuickClickIsSeenWholeWithYFromTheBottom) {
    // As every target's input: the press in one frame, the release in the next.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 100, 900), MouseButton(SDL_MOUSEBUTTONUP, 100, 900)});
    EXPECT_TRUE(input.mouseDown);
    EXPECT_FALSE(input.mouseUp);
    EXPECT_TRUE(input.mouseHeld);
    // A click lands on the centre of its pixel: x is 100 + 0.5, and y counted from the bottom is
    // 960 - 900.5 = 59.5.
    EXPECT_FLOAT_EQ(input.mousePosition.x, 100.5f);
    EXPECT_FLOAT_EQ(input.mousePosition.y, 59.5f);
    Frame({});
    EXPECT_FALSE(input.mouseDown);
    EXPECT_TRUE(input.mouseUp);
    EXPECT_FALSE(input.mouseHeld);
    Frame({});
    EXPECT_FALSE(input.mouseDown);
    EXPECT_FALSE(input.mouseUp);
}

TEST_F(SdlInputTest, HighDensityScreensCountDrawablePixels) {
    // Two drawable pixels to each window pixel. The centre of window pixel 0,0 is at 0.5, which
    // doubles to x = 1 and y = 1920 - 1 = 1919.
    mapper.SetSizes(1080, 1920, 540, 960);
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0)});
    EXPECT_FLOAT_EQ(input.mousePosition.x, 1.f);
    EXPECT_FLOAT_EQ(input.mousePosition.y, 1919.f);
    EXPECT_TRUE(input.mouseHeld);
    Frame({FingerEvent(SDL_FINGERDOWN, 5, 0.25f, 0.25f)});
    ASSERT_EQ(input.touchCount(), 1);
    // Fractions are taken of the drawable size: 0.25 * 1080 = 270, and (1 - 0.25) * 1920 = 1440
    // from the bottom.
    EXPECT_FLOAT_EQ(input.touches[0].position.x, 270.f);
    EXPECT_FLOAT_EQ(input.touches[0].position.y, 1440.f);
}

TEST_F(SdlInputTest, FingersKeepSmallIdsAndEveryPhase) {
    // A finger that comes down and up between two frames still begins first, then ends.
    Frame({FingerEvent(SDL_FINGERDOWN, 9001, 0.5f, 0.5f), FingerEvent(SDL_FINGERDOWN, 77, 0.1f, 0.9f),
           FingerEvent(SDL_FINGERUP, 9001, 0.5f, 0.5f)});
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches[0].fingerId, 0);
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.touches[1].fingerId, 1);
    // 0.9 of the height down from the top leaves 0.1 * 960 = 96 from the bottom.
    EXPECT_FLOAT_EQ(input.touches[1].position.y, 96.f);

    Frame({FingerEvent(SDL_FINGERMOTION, 77, 0.2f, 0.9f)});
    ASSERT_EQ(input.touchCount(), 2);
    // The finger went up before the last frame, but its end was held back to this one, so that
    // Began and Ended never share a frame.
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(input.touches[1].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(input.touches[1].position.x, 108.f);

    // The freed id goes to the next finger down.
    Frame({FingerEvent(SDL_FINGERDOWN, 12, 0.5f, 0.5f)});
    ASSERT_EQ(input.touchCount(), 2);
    // The list keeps the order in which the fingers came down, not the order of their ids: id 1
    // has been down longer, so it stays ahead of the reused id 0.
    EXPECT_EQ(input.touches[0].fingerId, 1);
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(input.touches[1].fingerId, 0);
    EXPECT_EQ(input.touches[1].phase, TouchPhase::Began);

    Frame({FingerEvent(SDL_FINGERUP, 77, 0.2f, 0.9f), FingerEvent(SDL_FINGERUP, 12, 0.5f, 0.5f)});
    // Ended touches are still listed in the frame that reports their end, so the list is empty
    // only after one more frame.
    Frame({});
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(SdlInputTest, APressTheOverlayTakesNeverReachesTheGame) {
    int asked = 0;
    queue.overlayTakes = [&](Vec2 p) {
        ++asked;
        // Positions arrive here already counted from the bottom: the mouse at 950 is at 960 -
        // 950.5 = 9.5 and the finger at 0.99 is at 9.6, both below 100.
        return p.y < 100;  // a banner along the bottom
    };
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 950), MouseButton(SDL_MOUSEBUTTONUP, 10, 950),
           FingerEvent(SDL_FINGERDOWN, 3, 0.5f, 0.99f)});
    // One question for the mouse press and one for the finger. The mouse release is not asked
    // about; it follows the answer its press got.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(input.mouseDown);
    EXPECT_FALSE(input.mouseUp);
    EXPECT_EQ(input.touchCount(), 0);
    // The finger has moved off the banner, yet it stays with the overlay: who owns a touch is
    // settled when it comes down.
    Frame({FingerEvent(SDL_FINGERMOTION, 3, 0.5f, 0.5f), FingerEvent(SDL_FINGERUP, 3, 0.5f, 0.5f)});
    EXPECT_EQ(input.touchCount(), 0);
    // Elsewhere the game has it.
    Frame({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10)});
    EXPECT_TRUE(input.mouseDown);
}

// ---- the game as a child process ----

constexpr int kWidth = 540, kHeight = 960;

std::string Busker() { return std::string(BUSKER_BINARY_DIR) + "/busker"; }

// A directory for one test, removed again with the object. The process id and the tag in its name
// keep runs side by side apart, and whatever an earlier process with the same id left is cleared
// first.
class TempDir {
public:
    explicit TempDir(const std::string& tag) {
        path_ = fs::temp_directory_path() / ("busker-desktop-" + std::to_string(::getpid()) + "-" + tag);
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The overload with an error code does not throw; an exception leaving a destructor would
        // end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Only joins the names; nothing is created at the path.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

// This process's environment without the display variables, plus `extra`.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        // rfind from position 0 can match only at the very start, which makes it a prefix test.
        // With these gone, a child sees a display only if `extra` names one, and never opens a
        // window on the desktop the tests run from.
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Starts `argv` with its output (both streams) in `log`; a descriptor of ours can be handed down as 3.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
            int passAs3 = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they are added, so stream 1 is already the log when it is
    // copied to 2. Sharing one open file, the two streams also share its write position and do not
    // overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (passAs3 >= 0) posix_spawn_file_actions_adddup2(&actions, passAs3, 3);
    // These hold pointers into the strings of `argv` and `env`, which outlive the call. Both
    // arrays must end with a null pointer.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // The p variant looks a bare name such as Xvfb up in PATH, while a name with a slash is used
    // as it stands. Failure is reported by the return value, and callers see it as -1.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status, or -1 when it had to be killed after `seconds`.
int WaitExit(pid_t pid, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        // With WNOHANG, waitpid returns 0 while the child still runs. A child ended by a signal
        // has no exit status and gives -1 as well.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    // The killed child must still be waited for, or it would stay behind as a zombie.
    waitpid(pid, &status, 0);
    return -1;
}

// A file that is missing or cannot be opened gives an empty string, so callers may poll for a log
// before it exists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WaitForText(const std::string& path, const std::string& text, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        // The whole file is read afresh each time, so a text the child was halfway through writing
        // is found on a later pass.
        if (ReadFile(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

AppOptions GameOptions(const std::string& dataDir) {
    AppOptions o;
    o.assetsDir = BUSKER_ASSETS_DIR;
    o.dataDir = dataDir;
    // The same seed the child processes get with --seed, so that a game run in here can repeat
    // what a child did.
    o.seed = 7;
    o.screenWidth = kWidth;
    o.screenHeight = kHeight;
    return o;
}

GameSetup ScreenshotSetup() {
    GameSetup s;
    s.windowed = true;
    return s;
}

// A save on disk with this much money in the first world, as a player would leave it.
void PrepareSave(const std::string& dataDir, double money, int fansLevel = 0) {
    NativeGame game(GameOptions(dataDir), ScreenshotSetup());
    game.Start();
    game.app().Step(1.f / 60);
    // The values are set straight in the live save data of a game that has run one frame; a child
    // started later on the same directory finds them there.
    WorldData& w = Storage::Instance()->SaveData.Worlds[0];
    w.Money = money;
    w.Upgrades.LevelFans = fansLevel;
    game.Close();
}

// ASSERT returns only from the function it stands in: a refused line ends this helper and fails
// the test, but the caller goes on.
void RunLines(Driver& driver, const std::string& lines) {
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) ASSERT_TRUE(driver.Execute(line)) << line;
}

Rect ScreenRect(App& app, const char* path) {
    // The layout is brought up to date first, since the rectangle read below depends on it.
    LayoutUi(app.scene());
    GameObject* node = app.scene().Find(path);
    if (!node || !node->GetComponent<RectTransform>()) {
        // ASSERT cannot be used in a function that returns a value, so a missing node is recorded
        // as a failure and an empty rectangle goes back.
        ADD_FAILURE() << "no interface node " << path;
        return {};
    }
    return node->GetComponent<RectTransform>()->screenRect();
}

// Channels run from 0 to 255, unlike those of Color, which IsShadeOf multiplies by 255 before
// comparing.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    bool Load(const std::string& path) {
        int n = 0;
        // The 4 asks for RGBA whatever the file holds, which the four-byte steps in At rely on; n
        // receives the file's own channel count.
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
        if (!data) return false;
        rgba.assign(data, data + size_t(width) * height * 4);
        stbi_image_free(data);
        return true;
    }
    // Screen pixels: origin at the bottom left.
    Rgb At(int x, int y) const {
        // The file's rows run from the top, so y = 0 in a 960 high picture is row 959. Nothing is
        // checked here: x and y must lie inside the picture.
        const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
        return {float(p[0]), float(p[1]), float(p[2])};
    }
    // Channel by channel, the median of a region.
    Rgb Median(float x0, float y0, float x1, float y1) const {
        // A median rather than a mean, so that a few stray pixels of a border or a letter do not
        // shift the result. The upper bounds are left out of the region.
        std::vector<float> r, g, b;
        for (int y = int(y0); y < int(y1); ++y)
            for (int x = int(x0); x < int(x1); ++x) {
                Rgb c = At(x, y);
                r.push_back(c.r), g.push_back(c.g), b.push_back(c.b);
            }
        auto mid = [](std::vector<float>& v) {
            // Puts just the middle element in its sorted place, which is all that is needed. With
            // an even count it is the upper of the two middle ones, index 2 of 4.
            std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        // An empty region gives black, which passes neither IsGreen nor IsGray, so a button with
        // no rectangle fails its check.
        return r.empty() ? Rgb{} : Rgb{mid(r), mid(g), mid(b)};
    }
};

// Lit flat shading scales a surface's colour; the light's tint moves it a little off that line.
bool IsShadeOf(Rgb p, Color base) {
    const float c[3] = {base.r * 255, base.g * 255, base.b * 255}, q[3] = {p.r, p.g, p.b};
    float cc = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    // A black base has no direction to compare with, and the division below would be by nearly
    // zero, so a dark pixel is accepted instead.
    if (cc < 1) return p.r + p.g + p.b < 60;
    // The factor that brings the base closest to the pixel by least squares. For base 200,100,50
    // and pixel 100,50,25 it is 26250 / 52500 = 0.5, and scaling the base by it leaves no
    // difference.
    float k = (q[0] * c[0] + q[1] * c[1] + q[2] * c[2]) / cc;
    if (k < 0.35f || k > 1.35f) return false;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(q[i] - k * c[i]) > 24) return false;
    return true;
}

// One matching pixel in the square around the point is enough; a radius of 3 searches 7 by 7.
// Pixels outside the picture are skipped because At does not check its arguments.
bool ShadeNear(const Png& png, Vec3 screen, Color base, int radius = 3) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            int x = int(screen.x) + dx, y = int(screen.y) + dy;
            if (x >= 0 && y >= 0 && x < png.width && y < png.height && IsShadeOf(png.At(x, y), base)) return true;
        }
    return false;
}

Color MeshColour(const GameObject* node) {
    const MeshRenderer* mr = node ? node->GetComponent<MeshRenderer>() : nullptr;
    if (!mr || !mr->mesh || mr->mesh->vertices.empty()) {
        ADD_FAILURE() << "no mesh on " << (node ? node->name() : std::string("a missing node"));
        return {};
    }
    // The first vertex speaks for the whole mesh, so this suits meshes of a single colour.
    return mr->mesh->vertices.front().color;
}

bool IsGreen(Rgb c) { return c.g > c.r + 40 && c.g > c.b + 40; }
// The channels must lie within 24 of each other, while IsGreen wants green at least 40 ahead, so
// no pixel is both. The floor on red keeps dark neutral pixels out.
bool IsGray(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 24 && c.r > 110; }

TEST(DesktopFocus, AVideoStopsTheGameAndTakesItsFocusUntilItIsGone) {
    NativeGame game(GameOptions(":memory:"), ScreenshotSetup());
    game.Start();
    FocusKeeper& focus = game.focus();
    std::ostringstream answers;
    Driver driver(game, answers);
    RunLines(driver, "run 1\nad ready\nrun 0.2\nad show\nrun 0.2");
    App& app = game.app();
    ASSERT_TRUE(game.ads().IsShowingVideo()) << answers.str();
    EXPECT_TRUE(focus.videoCovering());
    EXPECT_FALSE(app.hasFocus());

    // The street stands still behind the video; real time goes on.
    GameObject* road = app.scene().Find("Road");
    ASSERT_TRUE(road);
    const Vec3 before = road->position();
    // Two clocks are compared: game time must not move while the video covers the game, and real
    // time must.
    const double real = app.time().realtime, game_time = app.time().time;
    RunLines(driver, "run 1");
    EXPECT_EQ(road->position(), before);
    EXPECT_EQ(app.time().time, game_time);
    // A little less than the second that was run, to leave room for rounding to whole frames.
    EXPECT_GT(app.time().realtime, real + 0.9);

    // The window lost meanwhile keeps the game unfocused after the video; its return gives focus back.
    focus.SetWindowFocus(false);
    RunLines(driver, "ad reward\nrun 0.2");
    EXPECT_FALSE(game.ads().IsShowingVideo());
    // The video's end restores the time scale on its own; the focus is still held back by the lost
    // window.
    EXPECT_EQ(app.time().timeScale, 1);
    EXPECT_FALSE(app.hasFocus());
    focus.SetWindowFocus(true);
    EXPECT_TRUE(app.hasFocus());
    RunLines(driver, "run 0.5");
    EXPECT_NE(road->position(), before);
}

TEST(DesktopAdOverlay, TakesEveryPressWhileCoveringAndClosesOnlyWhenAllowed) {
    HouseAdSettings settings;
    // With these rates at 1 and 0, chance has no part in whether an ad loads and shows.
    settings.fillRate = 1;
    settings.loadFailureRate = 0;
    settings.displayFailureRate = 0;
    settings.loadSeconds = 0.1;
    settings.videoSeconds = 15;
    settings.closeSeconds = 5;
    HouseAdService ads(settings, false, 1);
    bool rewarded = false, hidden = false;
    ads.Rewarded.OnAdReceivedRewardEvent += [&](const std::string&, const Reward&, const AdInfo&) { rewarded = true; };
    ads.Rewarded.OnAdHiddenEvent += [&](const std::string&, const AdInfo&) { hidden = true; };
    ads.InitializeSdk();
    ads.Tick(1);
    ads.CreateBanner("banner", BannerPosition::BottomCenter);
    ads.ShowBanner("banner");
    ads.LoadRewardedAd("video");
    // One second in all, ten times the load time set above.
    for (int i = 0; i < 10; ++i) ads.Tick(0.1f);
    ASSERT_TRUE(ads.IsRewardedAdReady("video"));

    const AdOverlayLayout l = AdOverlayLayout::For(kWidth, kHeight);
    const Vec2 close{l.videoClose.x + l.videoClose.w / 2, l.videoClose.y + l.videoClose.h / 2};
    const Vec2 street{270, 500}, banner{270, l.banner.h / 2};
    EXPECT_TRUE(OverlayTakesPointer(ads, banner, kWidth, kHeight));
    EXPECT_FALSE(OverlayTakesPointer(ads, street, kWidth, kHeight));

    ads.ShowRewardedAd("video");
    ads.Tick(1.f / 60);
    ASSERT_TRUE(ads.IsShowingVideo());
    EXPECT_TRUE(OverlayTakesPointer(ads, street, kWidth, kHeight));
    // Too early: the press is taken, the video plays on.
    EXPECT_TRUE(OverlayTakesPointer(ads, close, kWidth, kHeight));
    ads.Tick(0.1f);
    EXPECT_TRUE(ads.IsShowingVideo());
    // Five more seconds bring the video past the 5 after which it may be closed, but well short of
    // its full 15.
    for (int i = 0; i < 50; ++i) ads.Tick(0.1f);
    EXPECT_TRUE(ads.CanClose());
    // Asking is also pressing: this call on the close button is what makes the video go away on
    // the next tick, whereas the same call before the time was up changed nothing.
    EXPECT_TRUE(OverlayTakesPointer(ads, close, kWidth, kHeight));
    ads.Tick(1.f / 60);
    EXPECT_FALSE(ads.IsShowingVideo());
    EXPECT_TRUE(hidden);
    // About 5 of the 15 seconds were played, so the ad is reported hidden without a reward.
    EXPECT_FALSE(rewarded);
}

// The start of the photographed run: one objects purchase (which also makes the next one dear), a tap
// on the street to put the hint away, and a little play.
constexpr const char* kScript =
    "run 0.5\n"
    "tap 100 190\n"
    "run 0.5\n"
    "tap 300 520\n";

TEST(DesktopScreenshot, ShowsTheStreetAndTheInterfaceWhereTheLayoutPutsThem) {
    TempDir tmp("shot");
    const std::string data = tmp / "data", mirrorData = tmp / "mirror", png = tmp / "shot.png";
    // 1100 buys the objects upgrade (600); the 500 left buy speed but neither the next objects nor fans
    // at level 4, which bring a crowd.
    PrepareSave(data, 1100, 4);
    // Copied before the child starts, because the child plays on `data` and the mirror has to
    // begin from the same save.
    fs::copy(data, mirrorData, fs::copy_options::recursive);
    std::ofstream(tmp / "start.txt") << kScript;

    // Must agree with the value given to --after below, or the mirror would stop at a different
    // frame from the picture.
    const float after = 5;
    pid_t pid = Spawn({Busker(), "--data-dir", data, "--seed", "7", "--screen", "540x960", "--script",
                       tmp / "start.txt", "--screenshot", png, "--after", "5"},
                      ChildEnvironment({}), tmp / "log.txt");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(WaitExit(pid, 60), 0) << ReadFile(tmp / "log.txt");
    Png shot;
    ASSERT_TRUE(shot.Load(png));
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);

    // The same run again in here, frame for frame, to know where everything is.
    NativeGame mirror(GameOptions(mirrorData), ScreenshotSetup());
    mirror.Start();
    std::ostringstream answers;
    Driver driver(mirror, answers);
    RunLines(driver, kScript);
    // The small amount taken off keeps a product a hair above a whole number from rounding up to
    // one frame more; here it is 300 frames.
    for (int i = 0; i < int(std::ceil(after * 60 - 1e-4)); ++i) mirror.app().Step(1.f / 60);
    App& app = mirror.app();
    // Shows that the script's first tap hit the objects button. Without the purchase, the button
    // colours expected below would not hold.
    ASSERT_EQ(Storage::Instance()->SaveData.Worlds[0].Upgrades.LevelCountObjects, 1);

    // The interface: the money label's text stands out of its panel, the buttons by their state.
    Rect money = ScreenRect(app, "MoneyText");
    int light = 0;
    for (int y = int(money.y); y < int(money.yMax()); ++y)
        for (int x = int(money.x); x < int(money.xMax()); ++x) {
            Rgb c = shot.At(x, y);
            // The comparison adds 1 for each nearly white pixel and 0 for the rest.
            light += c.r > 225 && c.g > 225 && c.b > 225;
        }
    EXPECT_GT(light, int(money.width * money.height * 0.03f)) << "no money text in its rect";

    struct Expect {
        const char* path;
        bool green;
    };
    for (Expect e : {Expect{"LevelObjects", false}, Expect{"LevelSpeed", true}, Expect{"LevelFans", false}}) {
        Rect r = ScreenRect(app, e.path);
        // A strip along the left edge, inside the border: background only.
        Rgb c = shot.Median(r.x + r.width * 0.05f, r.y + r.height * 0.3f, r.x + r.width * 0.1f, r.y + r.height * 0.7f);
        EXPECT_TRUE(e.green ? IsGreen(c) : IsGray(c))
            << e.path << " should be " << (e.green ? "green" : "gray") << ", is " << c.r << "," << c.g << "," << c.b;
    }

    // The world, between the top bar and the buttons: where the camera puts the road, the performer and
    // the fans, their own colours show.
    std::optional<render::Camera> camera = SceneCamera(app);
    ASSERT_TRUE(camera);
    render::Renderer projection;  // only its arithmetic: no context needed
    // WorldToScreen works from this frame size and the camera set after it, so both come before
    // the first projection.
    projection.BeginFrame(kWidth, kHeight, {});
    projection.SetCamera(*camera);
    // Keeps 10 pixels clear of the buttons and stops at 768 of 960, so interface pixels are not
    // taken for the street.
    const float worldBottom = ScreenRect(app, "LevelObjects").yMax() + 10, worldTop = kHeight * 0.8f;
    auto inWorld = [&](Vec3 s) {
        return s.z > 0 && s.z < 1 && s.x > 5 && s.x < kWidth - 5 && s.y > worldBottom && s.y < worldTop;
    };

    GameObject* ground = app.scene().Find("Road/Ground");
    Color road = MeshColour(ground);
    int roadSeen = 0, roadTried = 0;
    // A grid over the asphalt, clear of the lane marks; fans and the performer hide some of it.
    for (float x : {-3.5f, -2.f, 2.5f, 4.f, 5.5f, 7.f})
        for (float z : {-3.f, 0.f, 3.f, 6.f, 9.f, 12.f}) {
            Vec3 s = projection.WorldToScreen({x, 0, z});
            // Points out of view are not counted as tried, so they do not weigh on the share that
            // must be seen.
            if (!inWorld(s)) continue;
            ++roadTried;
            roadSeen += ShadeNear(shot, s, road);
        }
    // Without a minimum, a camera looking elsewhere would leave nothing tried, and the share below
    // would pass with 0 of 0.
    EXPECT_GE(roadTried, 8);
    EXPECT_GE(roadSeen, roadTried * 2 / 3) << "the road is not where the camera sees it";

    GameObject* torso = app.scene().Find("Torso");
    ASSERT_TRUE(torso);
    Vec3 performer = projection.WorldToScreen(torso->position());
    EXPECT_TRUE(inWorld(performer));
    EXPECT_TRUE(ShadeNear(shot, performer, MeshColour(torso), 5))
        << "no performer at " << performer.x << "," << performer.y;

    std::vector<Fan*> fans;
    app.scene().FindObjectsOfType(fans);
    int fansTried = 0, fansSeen = 0;
    for (Fan* fan : fans) {
        GameObject* body = fan->gameObject().Find("Body");
        ASSERT_TRUE(body);
        Vec3 s = projection.WorldToScreen(body->position() + Vec3{0, 0.25f, 0});
        if (!inWorld(s)) continue;
        ++fansTried;
        fansSeen += ShadeNear(shot, s, MeshColour(body), 5);
    }
    EXPECT_GE(fansTried, 1) << "no fan rode into view";
    // One may stand behind another.
    EXPECT_GE(fansSeen, std::max(1, fansTried - 1));
    // With one fan tried it must be seen; with four, three are enough.
    mirror.Close();
}

// ---- a real window ----

// An X server of our own: Xvfb picks a free display and tells it through a pipe.
class Xvfb {
public:
    Xvfb(const std::string& log) {
        int fds[2];
        if (pipe(fds) != 0) return;
        // The 3 after -displayfd is the number under which Spawn hands down the pipe's write end.
        pid_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "800x1000x24", "-nolisten", "tcp"},
                     ChildEnvironment({}), log, fds[1]);
        // Our copy of the write end has to go before reading starts; otherwise the pipe would
        // never report its end if Xvfb died without writing a number, and read would wait for
        // good.
        close(fds[1]);
        std::string number;
        char c;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pid_ > 0 && std::chrono::steady_clock::now() < end && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        // On failure the name stays empty, and that is what the tests check before they use the
        // display.
        if (!number.empty()) display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Reaps the server, and kills it if it has not gone within 10 seconds.
            WaitExit(pid_, 10);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// The command goes through the shell, so a leading DISPLAY= and redirections work. Only standard
// output is collected, and a command that cannot be started gives an empty string.
std::string Capture(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

TEST(DesktopWindow, AClickOnTheObjectsUpgradeBuysIt) {
    TempDir tmp("window");
    const std::string data = tmp / "data";
    PrepareSave(data, 1000);
    Rect objects;
    {
        // A game in this process at the same screen size, asked only where the button lies; it is
        // closed before the real one starts.
        NativeGame layout(GameOptions(":memory:"), ScreenshotSetup());
        layout.Start();
        layout.app().Step(1.f / 60);
        objects = ScreenRect(layout.app(), "LevelObjects");
        layout.Close();
    }
    ASSERT_GT(objects.width, 0);

    Xvfb x(tmp / "xvfb.txt");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start: " << ReadFile(tmp / "xvfb.txt");
    const std::string log = tmp / "game.txt";
    pid_t game = Spawn({Busker(), "--data-dir", data, "--seed", "7", "--verbose"},
                       ChildEnvironment({"DISPLAY=" + x.display()}), log);
    ASSERT_GT(game, 0);
    // The click must wait for the window. The size in the text matters too: the button's place was
    // worked out for 540x960.
    ASSERT_TRUE(WaitForText(log, "window open at 540x960", 30)) << ReadFile(log);

    const std::string xdo = "DISPLAY=" + x.display() + " xdotool ";
    std::string window = Capture(xdo + "search --name '^Busker$' 2>/dev/null");
    ASSERT_FALSE(window.empty()) << "no window called Busker";
    // The search prints one id per line; the first is used.
    window = window.substr(0, window.find('\n'));
    // xdotool counts window pixels from the top.
    const int cx = int(objects.center().x), cy = kHeight - int(objects.center().y);
    ASSERT_EQ(std::system((xdo + "mousemove --window " + window + " " + std::to_string(cx) + " " + std::to_string(cy) +
                           " click 1")
                              .c_str()),
              0);
    // A few frames to take the click, then closed as a desktop closes a program.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(game, SIGTERM);
    ASSERT_EQ(WaitExit(game, 30), 0) << ReadFile(log);

    // Opened only after the game has exited, so it reads what was saved on the way out.
    SqliteSettingsStore store(data);
    std::optional<std::string> text = store.GetString(Storage::kKey);
    ASSERT_TRUE(text);
    std::optional<SaveData> save = SaveData::FromJson(*text);
    ASSERT_TRUE(save);
    const WorldData& w = save->Worlds[0];
    EXPECT_EQ(w.Upgrades.LevelCountObjects, 1);
    // The click must not have reached either of the neighbouring buttons.
    EXPECT_EQ(w.Upgrades.LevelSpeed, 0);
    EXPECT_EQ(w.Upgrades.LevelFans, 0);
    // Paid 600; coins may have come in since.
    EXPECT_GE(w.Money, 400);
    // Below the starting sum, so money did leave the purse: the coins of this short run must not
    // have made up for the price.
    EXPECT_LT(w.Money, 1000);
}

TEST(DesktopWindow, ExportAndImportGoThroughTheDesktopClipboard) {
    TempDir tmp("clipboard");
    const std::string data = tmp / "data", log = tmp / "game.txt";
    PrepareSave(data, 1234567);
    // Export puts the code on X's clipboard; Import's PASTE reads it back, in the window's own run.
    std::ofstream(tmp / "script.txt")
        << "click OptionsButton\nclick ExportButton\nstep\n"
           "get TransferWindow/MessageText\nclick TransferWindow/CloseButton\n"
           "run 0.5\nclick OptionsButton\nclick ImportButton\nstep\nclick TransferWindow/PasteButton\n"
           "step\nget TransferWindow/MessageText\nquit\n";
    Xvfb x(tmp / "xvfb.txt");
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start: " << ReadFile(tmp / "xvfb.txt");
    pid_t game = Spawn({Busker(), "--data-dir", data, "--seed", "7", "--script", tmp / "script.txt"},
                       ChildEnvironment({"DISPLAY=" + x.display()}), log);
    ASSERT_GT(game, 0);
    // The script ends with quit, so the game must leave by itself with status 0; no signal is
    // sent.
    ASSERT_EQ(WaitExit(game, 60), 0) << ReadFile(log);
    const std::string out = ReadFile(log);
    EXPECT_NE(out.find("The code is on the clipboard."), std::string::npos) << out;
    // A backslash and an n, not a line break: the driver prints the label's text with its line
    // breaks escaped.
    EXPECT_NE(out.find("Level 1\\n"), std::string::npos) << out;
    // The 1234567 put in the save, shortened, so the code read back from the clipboard describes
    // this very save.
    EXPECT_NE(out.find(": 1.23M"), std::string::npos) << out;
}

}  // namespace
#endif
