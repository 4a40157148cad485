// The interface through the headless driver: click, toggle, get and the open windows in state.
#include "Engine/UI.h"
#include "tests/GameFixture.h"

namespace {

class UiDriverTest : public GameFixture {
protected:
    nlohmann::json GetNode(const std::string& path) { return nlohmann::json::parse(Do("get " + path)); }
    // A line that must fail; returns its error text.
    std::string Refused(const std::string& line) {
        // Empties the output first, so the parse below sees only the reply to this line.
        out.str("");
        EXPECT_FALSE(driver->Execute(line)) << line;
        // A reply without an "error" entry gives an empty string, so the caller's comparison with
        // the expected message fails instead of throwing.
        return nlohmann::json::parse(out.str()).value("error", "");
    }
};

TEST_F(UiDriverTest, ScriptedClicksTogglesAndReadings) {
    StartGame();
    Do("step");
    EXPECT_EQ(GetNode("LevelText"), (nlohmann::json{{"path", "LevelText"}, {"active", true}, {"text", "Lvl 1"}}));
    EXPECT_EQ(GetNode("LevelObjectsPrice")["text"], "600");
    nlohmann::json objects = GetNode("LevelObjects");
    EXPECT_EQ(objects["interactable"], false);
    EXPECT_EQ(objects["sprite"], "ButtonGray");
    EXPECT_EQ(GetNode("LevelSlider")["value"], 0);
    EXPECT_EQ(GetNode("Tutor1")["active"], true);
    nlohmann::json music = GetNode("ToggleMusic");
    EXPECT_EQ(music["value"], false);
    EXPECT_EQ(music["active"], false);  // the options panel is closed

    // Each refusal has its own text: a button that is disabled, a path that is not found, a node
    // of another type, a hidden toggle and a malformed argument.
    EXPECT_EQ(Refused("click LevelObjects"), "LevelObjects is not clickable");
    EXPECT_EQ(Refused("click Nowhere"), "no Nowhere in the scene");
    EXPECT_EQ(Refused("click LevelText"), "LevelText is not a button");
    EXPECT_EQ(Refused("toggle ToggleMusic on"), "ToggleMusic is hidden");
    EXPECT_EQ(Refused("toggle ToggleMusic maybe"), "usage: toggle PATH on|off");

    Do("click OptionsButton\ntoggle ToggleMusic on\ntoggle ToggleVibro on\nclick LevelSpeed");
    EXPECT_EQ(GetNode("ToggleMusic")["value"], true);
    // Parsed twice because the reply is JSON whose "gamedata" entry is itself a string of JSON.
    nlohmann::json stored = nlohmann::json::parse(nlohmann::json::parse(Do("save"))["gamedata"].get<std::string>());
    // Both toggles are on by now, yet Music is stored as the number 0 and Vibro as false, so the
    // stored values do not mirror the toggles.
    EXPECT_EQ(stored["Settings"]["Music"], 0);
    EXPECT_EQ(stored["Settings"]["Vibro"], false);
    nlohmann::json s = State();
    EXPECT_EQ(s["upgrades"][0][1], 1);
    EXPECT_EQ(s["money"][0], 0);
    EXPECT_EQ(s["windows"], nlohmann::json::array());

    // A level-up to take: the window is listed while open, and its claim pays once.
    save().Experience = 241;
    // The lines run in order, so a frame passes between the change of experience and the click
    // that opens the window.
    Do("dev MainWindow AddMoney\nstep\nclick LevelUp");
    EXPECT_EQ(State()["windows"], nlohmann::json::array({"LevelUpWindow"}));
    EXPECT_EQ(GetNode("LevelUpWindow/RewardAmount")["text"], "818");
    EXPECT_EQ(Refused("click LevelUpWindow/ClaimAdsButton"), "LevelUpWindow/ClaimAdsButton is not clickable");
    // Closing the window also takes the level. The state counts from 0 and the label from 1, so
    // level 1 is shown as "Lvl 2".
    Do("click LevelUpWindow/CloseButton\nrun 0.5");
    s = State();
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["windows"], nlohmann::json::array());
    EXPECT_EQ(GetNode("LevelText")["text"], "Lvl 2");
    EXPECT_EQ(GetNode("LevelUpWindow")["active"], false);
    EXPECT_EQ(GetNode("TimeImage")["fill"], 1);
}

TEST_F(UiDriverTest, ATapOnAButtonClicksItAndATapOnThePlayAreaHurries) {
    StartGame();
    Do("step");
    // The point is computed from the button's current layout, so the tap still hits it if the
    // button moves.
    const Vec2 speed = app().scene().Find("LevelSpeed")->GetComponent<RectTransform>()->ComputeScreenRect().center();
    Do("tap " + std::to_string(speed.x) + " " + std::to_string(speed.y));
    nlohmann::json s = State();
    EXPECT_EQ(s["upgrades"][0][1], 1);
    // Zero shows that the button took the tap and it did not also count as one on the play area;
    // the tutorial hint stays for the same reason.
    EXPECT_EQ(s["tapSpeed"], 0);
    EXPECT_EQ(GetNode("Tutor1")["active"], true);
    // This fixed point has to stay clear of buttons. Only a tap that reaches the play area raises
    // tapSpeed and hides the hint here.
    Do("tap 540 1000");
    EXPECT_GT(State()["tapSpeed"].get<double>(), 0);
    EXPECT_EQ(GetNode("Tutor1")["active"], false);
}

}  // namespace
