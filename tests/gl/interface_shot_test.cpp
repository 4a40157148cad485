// The interface as the player sees it: the whole game drawn by the real renderer into an offscreen
// OpenGL ES context (Mesa llvmpipe), checked region by region on the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/UI.h"
#include "Host/HouseAdService.h"
#include "Render/Native/SdlGlWindow.h"
#include "Render/Renderer.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/BonusButtonView.h"
#include "Scripts/UI/FlyBonusController.h"
#include "Targets/headless/Driver.h"
#include "Targets/native/NativeGame.h"
#include "Targets/view/View.h"

namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// WCAG's relative luminance of an sRGB colour.
double Luminance(Rgb c) {
    auto lin = [](float v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double Contrast(Rgb a, Rgb b) {
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The game at one screen size, drawn on demand.
class Shot {
public:
    // liveAds: the house ads run on their own time, as on the desktop.
    Shot(int width, int height, int world = 0, bool liveAds = false) {
        window_ = render::SdlGlWindow::Create("interface_shot_test", width, height, false, error_);
        if (!window_) return;
        window_->MakeCurrent();
        if (!renderer_.Init()) {
            error_ = renderer_.Error();
            window_.reset();
            return;
        }
        AppOptions o;
        o.assetsDir = BUSKER_ASSETS_DIR;
        o.dataDir = ":memory:";
        o.seed = 7;
        o.screenWidth = width;
        o.screenHeight = height;
        GameSetup setup;
        setup.windowed = true;
        setup.scriptedAds = !liveAds;
        game_ = std::make_unique<NativeGame>(o, setup);
        game_->Start();
        driver_ = std::make_unique<Driver>(*game_, answers_);
        game_->app().Step(1.f / 60);
        if (world != 0) {
            Storage::Instance()->SaveData.CurrentWorld = world;
            Storage::Instance()->SaveData.PlayerLevel = 20;
            MainManager::Instance()->ReCreateWorld();
            game_->app().Step(1.f / 60);
        }
    }
    ~Shot() {
        driver_.reset();
        game_.reset();
    }
    bool ok() const { return window_ != nullptr; }
    const std::string& error() const { return error_; }
    App& app() { return game_->app(); }
    void Do(const std::string& lines) {
        std::istringstream in(lines);
        std::string line;
        while (std::getline(in, line)) EXPECT_TRUE(driver_->Execute(line)) << line << ": " << answers_.str();
    }
    GameObject* Node(const char* path) {
        GameObject* o = app().scene().Find(path);
        EXPECT_TRUE(o) << path;
        return o;
    }
    Rect RectOf(const char* path) {
        LayoutUi(app().scene());
        return Node(path)->GetComponent<RectTransform>()->screenRect();
    }
    HouseAdService& ads() { return game_->ads(); }
    void Draw() {
        ViewOptions v;
        v.ads = &game_->ads();
        DrawScene(app(), renderer_, v);
        image_ = renderer_.ReadPixels();
    }
    // Screen pixels, origin at the bottom left.
    Rgb At(int x, int y) const {
        x = std::clamp(x, 0, image_.width - 1);
        y = std::clamp(y, 0, image_.height - 1);
        const uint8_t* p = image_.At(x, image_.height - 1 - y);
        return {float(p[0]), float(p[1]), float(p[2])};
    }
    Rgb Median(Rect r) const {
        std::vector<float> c[3];
        for (int y = int(r.y); y < int(r.yMax()); ++y)
            for (int x = int(r.x); x < int(r.xMax()); ++x) {
                Rgb p = At(x, y);
                c[0].push_back(p.r), c[1].push_back(p.g), c[2].push_back(p.b);
            }
        float m[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            if (!c[i].empty()) {
                std::nth_element(c[i].begin(), c[i].begin() + long(c[i].size() / 2), c[i].end());
                m[i] = c[i][c[i].size() / 2];
            }
        return {m[0], m[1], m[2]};
    }
    // The share of a region's pixels that pass a test.
    template <class Test>
    float Share(Rect r, Test test) const {
        int n = 0, hit = 0;
        for (int y = int(r.y); y < int(r.yMax()); ++y)
            for (int x = int(r.x); x < int(r.xMax()); ++x, ++n) hit += test(At(x, y));
        return n ? float(hit) / float(n) : 0;
    }

private:
    std::string error_;
    std::unique_ptr<render::SdlGlWindow> window_;
    render::Renderer renderer_;
    std::unique_ptr<NativeGame> game_;
    std::unique_ptr<Driver> driver_;
    std::ostringstream answers_;
    render::Image image_;
};

bool Light(Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; }
bool Ink(Rgb c) { return c.r + c.g + c.b < 420; }
bool Gold(Rgb c) { return c.r > 200 && c.g > 130 && c.b < 110; }

#define NEED_CONTEXT(shot) \
    if (!(shot).ok()) GTEST_SKIP() << "no OpenGL ES context here: " << (shot).error()

TEST(InterfaceShot, APurchaseBurstsCoinsOutOfItsButton) {
    Shot shot(360, 640);
    NEED_CONTEXT(shot);
    shot.Do("dev MainWindow AddMoney\nstep");
    Rect button = shot.RectOf("LevelObjects");
    // The band just above the button shows the street until the coins fly through it.
    const Rect above{button.x, button.yMax() + 4, button.width, 70};
    shot.Draw();
    const float before = shot.Share(above, Gold);
    // 0.1 s after buying, the button has swelled; 0.3 s after, its coins are out above it.
    shot.Do("click LevelObjects\nstep 0.1");
    EXPECT_GT(shot.RectOf("LevelObjects").width, button.width * 1.04f);
    shot.Do("step 0.2");
    shot.Draw();
    const float after = shot.Share(above, Gold);
    EXPECT_LT(before, 0.01f);
    EXPECT_GT(after, 0.04f) << "no coins above the bought upgrade";
}

// The money and the level stay readable with every hint, panel and offer open, on a 9:16, a 9:19.5
// and a 3:4 screen.
TEST(InterfaceShot, TheTopBarStaysReadableWithEachHintAndPanelOpen) {
    struct Size {
        int w, h;
    } sizes[] = {{360, 640}, {360, 780}, {480, 640}};
    for (Size size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Shot shot(size.w, size.h);
        NEED_CONTEXT(shot);
        shot.Do("ad ready\nstep");
        struct Open {
            const char* what;
            std::function<void()> open, close;
            bool levelUp;
        } opens[] = {
            {"the worlds hint", [&] { shot.Node("Tutor2")->SetActive(true); },
             [&] { shot.Node("Tutor2")->SetActive(false); }, false},
            {"the level-up button and its hint",
             [&] {
                 Storage::Instance()->SaveData.Experience = 1e9;
                 MainManager::Instance()->ChangeMoney(0);
                 shot.Do("step");
             },
             [&] {}, true},
            {"the options", [&] { shot.Do("click OptionsButton\nstep"); },
             [&] { shot.Do("click OptionsButton\nstep"); }, true},
            {"the x2 offer and the gift",
             [&] {
                 shot.app().scene().FindObjectOfType<BonusButtonView>()->ShowBonus();
                 FlyBonusController* fly = shot.app().scene().FindObjectOfType<FlyBonusController>();
                 fly->StartShowBonus();
                 shot.Do("step 1");
                 // The gift at the very top of its rectangle, where it comes closest to the bar.
                 RectTransform* rt = fly->FlyButton->gameObject().GetComponent<RectTransform>();
                 rt->SetAnchors({0.5f, 1}, {0.5f, 1});
             },
             [&] {}, true},
        };
        for (Open& o : opens) {
            SCOPED_TRACE(o.what);
            o.open();
            shot.Draw();
            const Rect money = shot.RectOf("MoneyText");
            EXPECT_GT(shot.Share(money, Light), 0.03f) << "the money text is covered";
            if (o.levelUp) {
                EXPECT_GT(shot.Share(shot.RectOf("LevelUp/Caption"), Light), 0.03f)
                    << "the level-up caption is covered";
            } else {
                EXPECT_GT(shot.Share(shot.RectOf("LevelText"), Light), 0.03f) << "the level is covered";
                // The experience bar: its gold fill or its dark groove, not a hint's white bubble.
                Rect bar = shot.RectOf("LevelSlider");
                EXPECT_LT(shot.Share(bar, Light), 0.2f) << "the experience bar is covered";
            }
            o.close();
        }
    }
}

TEST(InterfaceShot, TheNewWindowTextsAreOnTheirCards) {
    Shot shot(360, 640);
    NEED_CONTEXT(shot);
    Storage::Instance()->SaveData.Experience = 1e9;
    MainManager::Instance()->ChangeMoney(0);
    shot.Do("step\nclick LevelUp\nrun 0.5");
    shot.Draw();
    EXPECT_GT(shot.Share(shot.RectOf("LevelUpWindow/LevelReached"), Ink), 0.04f);
    EXPECT_GT(shot.Share(shot.RectOf("LevelUpWindow/NoVideoCaption"), Ink), 0.03f);
    shot.Do("click LevelUpWindow/CloseButton\nrun 0.5");
    shot.Do("clock +1500\ndev MainWindow CheckWelcomeBack\nrun 0.5");
    shot.Draw();
    EXPECT_GT(shot.Share(shot.RectOf("WelcomeBackWindow/AwayText"), Ink), 0.04f);
    EXPECT_GT(shot.Share(shot.RectOf("WelcomeBackWindow/Note"), Ink), 0.03f);
}

// On Neon Boulevard's night, the performer and the glass panels stand out by at least 3:1.
TEST(InterfaceShot, NeonBoulevardsPerformerAndPanelsStandOutOfTheNight) {
    Shot shot(360, 640, 2);
    NEED_CONTEXT(shot);
    shot.Do("run 2");
    shot.Draw();
    std::optional<render::Camera> camera = SceneCamera(shot.app());
    ASSERT_TRUE(camera);
    render::Renderer projection;
    projection.BeginFrame(360, 640, {});
    projection.SetCamera(*camera);
    GameObject* torso = shot.app().scene().Find("Torso");
    ASSERT_TRUE(torso);
    const Vec3 t = projection.WorldToScreen(torso->position());
    const Rgb body = shot.Median({t.x - 2, t.y - 2, 5, 5});
    // The street behind the performer, on both sides at the height of the body.
    Vec3 left = projection.WorldToScreen(torso->position() + Vec3{-1.1f, 0, 0});
    Vec3 right = projection.WorldToScreen(torso->position() + Vec3{1.1f, 0, 0});
    const Rgb street = shot.Median({std::min(left.x, right.x) - 3, left.y - 3, 7, 7});
    const double performer = Contrast(body, street);

    // The money panel between its coin and its text, against the strip of scene just above it.
    Rect panel = shot.RectOf("MoneyPanel");
    const float k = panel.width / 560;
    const Rgb glass = shot.Median({panel.x + 140 * k, panel.y + panel.height * 0.3f, 70 * k, panel.height * 0.4f});
    const Rgb night = shot.Median({panel.x + 140 * k, panel.yMax() + 2, 70 * k, 8});
    const double glassContrast = Contrast(glass, night);
    RecordProperty("performer_contrast", std::to_string(performer));
    RecordProperty("panel_contrast", std::to_string(glassContrast));
    std::printf("Neon Boulevard: performer %.2f:1, panel %.2f:1\n", performer, glassContrast);
    EXPECT_GE(performer, 3.0);
    EXPECT_GE(glassContrast, 3.0);
}

// Once the video may be closed, its close button is a white cross on a red disc: plain on the dark spot.
TEST(InterfaceShot, TheVideosCloseButtonStandsOut) {
    Shot shot(360, 640, 0, true);
    NEED_CONTEXT(shot);
    for (int i = 0; i < 120 && !AdsController::Instance->IsRewardedReady(); ++i) shot.Do("step 0.25");
    shot.Do("ad show\nstep");
    ASSERT_TRUE(shot.ads().IsShowingVideo());
    for (int i = 0; i < 40 && !shot.ads().CanClose(); ++i) shot.Do("step 0.25");
    ASSERT_TRUE(shot.ads().CanClose());
    shot.Draw();
    const render::Rect c = AdOverlayLayout::For(360, 640).videoClose;
    const Rgb cross = shot.Median({c.x + c.w * 0.47f, c.y + c.h * 0.45f, c.w * 0.06f, c.h * 0.06f});
    const Rgb disc = shot.Median({c.x + c.w * 0.2f, c.y + c.h * 0.45f, c.w * 0.08f, c.h * 0.08f});
    EXPECT_TRUE(Light(cross)) << cross.r << "," << cross.g << "," << cross.b;
    EXPECT_TRUE(disc.r > 180 && disc.g < 120 && disc.b < 120) << disc.r << "," << disc.g << "," << disc.b;
    EXPECT_GE(Contrast(cross, disc), 3.0);
}

}  // namespace
