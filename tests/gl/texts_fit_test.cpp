// Every text of every language on a small phone (360 x 640), at the normal and the larger text size:
// each label, on each screen and window, measured by the real renderer's fonts against its own rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/UI.h"
#include "Render/Native/SdlGlWindow.h"
#include "Render/Renderer.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/FlyBonusController.h"
#include "Scripts/UI/FlyRewardWindow.h"
#include "Scripts/UI/PriceTag.h"
#include "Scripts/UI/SaveStatusBanner.h"
#include "Scripts/Data/SaveCode.h"
#include "Host/MemoryClipboard.h"
#include "Scripts/UI/TourWindow.h"
#include "Targets/headless/Driver.h"
#include "Targets/native/NativeGame.h"
#include "tests/TempDir.h"

namespace {

// A label may shrink by this much and still read on a small phone; beyond it the text is too long.
constexpr float kLeastScale = 0.7f;

struct Overflow {
    std::string where, text;
    float scale;
};

class Game {
public:
    Game(const std::string& language, render::Renderer& renderer) : renderer_(renderer) {
        AppOptions o;
        o.assetsDir = BUSKER_ASSETS_DIR;
        // On disk, so that a restart comes back to the same game, and welcomes it back.
        o.dataDir = data_.path().string();
        o.seed = 7;
        o.screenWidth = 360;
        o.screenHeight = 640;
        o.language = language;
        GameSetup setup;
        setup.windowed = true;
        setup.scriptedAds = true;
        game_ = std::make_unique<NativeGame>(o, setup);
        game_->Start();
        driver_ = std::make_unique<Driver>(*game_, answers_);
        Do("step");
    }
    ~Game() {
        driver_.reset();
        game_.reset();
    }
    App& app() { return game_->app(); }
    MemoryClipboard& clipboard() { return game_->clipboard(); }
    void Do(const std::string& lines) {
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            EXPECT_TRUE(driver_->Execute(line)) << line << ": " << answers_.str();
    }
    void Show(const char* path) { app().scene().Find(path)->SetActive(true); }

    // Every label on screen now that needs more than kLeastScale of shrinking to fit its rectangle.
    void Check(const std::string& state, std::vector<Overflow>& out) {
        ForEachUiElement(app().scene(), [&](const UiDrawItem& item) {
            if (item.kind != UiDrawItem::Kind::Text || item.text.empty()) return;
            render::TextStyle style;
            style.size = item.fontSize;
            style.font = item.bold ? render::FontStyle::Bold : render::FontStyle::Regular;
            float scale = 1;
            // A wrapping label breaks its lines anew at each size, so it is shrunk as the renderer
            // does: by its overflow, at most a tenth at a time.
            for (int tries = 0; tries < 8; ++tries) {
                style.size = item.fontSize * scale;
                const Vec2 size = renderer_.MeasureText(item.text, style, item.wrap ? item.rect.width : 0);
                const float over = std::max(size.x / item.rect.width, size.y / item.rect.height);
                if (over <= 1.0001f) break;
                scale *= item.wrap ? std::max(0.9f, 1 / over) : 1 / over;
            }
            if (scale < kLeastScale) out.push_back({state + ": " + item.node->name(), std::string(item.text), scale});
        });
    }

private:
    TempDir data_{"busker-texts-fit"};
    render::Renderer& renderer_;
    std::unique_ptr<NativeGame> game_;
    std::unique_ptr<Driver> driver_;
    std::ostringstream answers_;
};

// The main screen with every hint, offer and warning it can show and the options open, then each
// window in turn with the texts the game writes into it; `size` names the text size in a failure.
void CheckEveryScreen(Game& game, const std::string& size, std::vector<Overflow>& overflows) {
    for (const char* path : {"Tutor2", "Tutor3", "BonusButton", "SaveStatusBanner", "LevelUp"}) game.Show(path);
    game.app().scene().Find("LevelObjects")->GetComponent<PriceTag>()->Refuse(123456789);  // "Need 123.46M more"
    game.Do("click OptionsButton\nstep");
    game.Check(size + "main", overflows);
    // The save warning's every message, in its strip above the upgrades (shown here, since a healthy
    // store hides it at the next frame).
    Text* warning = game.app().scene().FindObjectOfType<SaveStatusBanner>()->Message.get();
    game.Show("SaveStatusBanner");
    for (const char* key :
         {"save.browserFull", "save.browserOff", "save.diskFailing", "save.notRead", "save.readOnly"}) {
        warning->text = OneClauseALine(game.app().strings().Get(key));
        game.Check(size + "save warning", overflows);
    }
    game.Do("click OptionsButton\nstep");
    Storage::Instance()->SaveData.Experience = 1e9;
    game.Do("step\nclick LevelUp\nstep 0.5");
    game.Check(size + "level up", overflows);
    game.Do("click LevelUpWindow/CloseButton\nstep 0.5\nclick ChangeWorldButton\nstep 0.5");
    game.Check(size + "worlds", overflows);
    game.Do("click WorldSelectionWindow/CloseButton\nstep 0.5\nclick OptionsButton\nclick ExportButton\nstep 0.5");
    game.Check(size + "save code", overflows);
    game.Do("click TransferWindow/CloseButton\nstep 0.5");
    game.app().scene().Find("FlyRewardWindow")->GetComponent<FlyRewardWindow>()->ShowWindow();
    game.Do("step 0.5");
    game.Check(size + "gift", overflows);
    game.Do("click FlyRewardWindow/CloseButton\nstep 0.5\nclick OptionsButton\nclick MilestonesButton\nstep 0.5");
    game.Check(size + "milestones", overflows);
    game.Do("click MilestonesWindow/CloseButton\nstep 0.5\nclick OptionsButton\nclick StatisticsButton\nstep 0.5");
    game.Check(size + "statistics", overflows);
    game.Do("click StatisticsWindow/CloseButton\nstep 0.5");
    game.app().scene().Find("TourWindow")->GetComponent<TourWindow>()->ShowWindow();
    game.Do("step 0.5");
    game.Check(size + "tour", overflows);
    game.Do("click TourWindow/CloseButton\nstep 0.5\nrestart 5000\nstep 0.5");
    game.Check(size + "welcome back", overflows);
    game.Do("click WelcomeBackWindow/CloseButton\nstep 0.5");

    // Every page of the milestones, then the banners as they are reached; the milestones reached go
    // back to what they were, so a second pass sees them afresh.
    game.Do("click OptionsButton\nclick MilestonesButton\nstep 0.5");
    const Button* next = game.app().scene().Find("MilestonesWindow/NextButton")->GetComponent<Button>();
    for (int page = 1; page < 10; ++page) {
        game.Check(size + "milestones page " + std::to_string(page), overflows);
        if (!next->interactable) break;
        game.Do("click MilestonesWindow/NextButton\nstep");
    }
    game.Do("click MilestonesWindow/CloseButton\nstep 0.5");
    // The banner of the longest few: each row's goal has been measured already.
    const Strings& t = game.app().strings();
    std::vector<MilestoneStaticData> longest = MainManager::Instance()->Progression.Milestones;
    auto length = [&](const MilestoneStaticData& m) { return t.GetOr("milestone." + m.Name, m.Text).size(); };
    std::sort(longest.begin(), longest.end(), [&](const auto& a, const auto& b) { return length(a) > length(b); });
    longest.resize(std::min<size_t>(longest.size(), 4));
    std::vector<std::string>& reached = Storage::Instance()->Progress.Milestones;
    const std::vector<std::string> before = reached;
    for (const MilestoneStaticData& m : longest) {
        reached.push_back(m.Name);
        game.Do("step");
        game.Check(size + "banner " + m.Name, overflows);
        game.Do("step 4");
    }
    reached = before;

    // The import's refusals, the longest with a detail of the save's own.
    SaveData tooFar = Storage::Instance()->SaveData;
    tooFar.Worlds[0].Upgrades.LevelFans = 1000;
    tooFar.Worlds[1].Upgrades.LevelSpeed = 1000;
    const std::string code = SaveCode::Encode(tooFar, {});
    std::string damaged = code;
    damaged[code.size() / 2] = damaged[code.size() / 2] == 'Q' ? 'R' : 'Q';
    game.Do("click OptionsButton\nclick ImportButton\nstep 0.5");
    for (const std::string& pasted : {code, damaged, code.substr(0, 40), std::string("hello"),
                                      SaveCode::EncodeJson("{}", SaveCode::kVersion + 1)}) {
        game.clipboard().text_ = pasted;
        game.Do("click TransferWindow/PasteButton\nstep");
        game.Check(size + "import refused", overflows);
    }
    game.Do("click TransferWindow/CloseButton\nstep 0.5");

    game.Show("DebugUI");
    game.Check(size + "debug", overflows);
    game.app().scene().Find("DebugUI")->SetActive(false);
}

TEST(TextsFit, EveryTextOfEveryLanguageFitsItsBoxOnASmallPhoneAtEitherTextSize) {
    std::string error;
    auto window = render::SdlGlWindow::Create("texts_fit_test", 360, 640, false, error);
    if (!window) GTEST_SKIP() << "no OpenGL ES context here: " << error;
    window->MakeCurrent();
    render::Renderer renderer;
    ASSERT_TRUE(renderer.Init()) << renderer.Error();

    for (const Strings::Language& language : Strings::Languages()) {
        SCOPED_TRACE(std::string(language.code));
        Game game(std::string(language.code), renderer);
        EXPECT_EQ(game.app().strings().language(), language.code);
        std::vector<Overflow> overflows;
        CheckEveryScreen(game, "", overflows);
        // The player's larger text, switched on in the options and kept over the restart.
        game.Do("click OptionsButton\ntoggle ToggleText on\nclick OptionsButton\nstep");
        CheckEveryScreen(game, "larger text, ", overflows);
        EXPECT_TRUE(game.app().screen().largerText);
        for (const Overflow& o : overflows)
            ADD_FAILURE() << o.where << " \"" << o.text << "\" would shrink to " << o.scale;
    }
}

}  // namespace
