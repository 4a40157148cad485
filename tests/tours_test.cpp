// Tours, milestones and statistics through the driver: a tour taken and its fame on the next coin,
// kills around a tour, a tour cut short on disk, hostile progress, and save codes old and new.
#include <cmath>
#include <filesystem>

#include "Scripts/Data/Crc32.h"
#include "Scripts/Data/ProgressData.h"
#include "Scripts/Data/Progression.h"
#include "Scripts/Data/SaveCode.h"
#include "Scripts/Data/StaticData.h"
#include "Scripts/UI/TourWindow.h"
#include "tests/GameFixture.h"
#include "tests/TempDir.h"

namespace {

using Json = nlohmann::json;

class ToursTest : public GameFixture {
protected:
    // The last world opens at level 3 (2 in the save), so a tour is a few settings away.
    void Start(const std::string& dataDir) {
        StartGame(
            [](nlohmann::ordered_json& j) {
                j["WorldsStatic"][1]["WorldRequestLevel"] = 2;
                j["WorldsStatic"][2]["WorldRequestLevel"] = 3;
            },
            dataDir);
    }
    // A game well into the last world, with money earned.
    void PlayToTheLastWorld() {
        SaveData& s = save();
        s.PlayerLevel = 2;
        s.CurrentWorld = 2;
        s.Experience = 123;
        for (WorldData& w : s.Worlds) w = {123456, {2, 3, 1}};
        Storage::Instance()->Progress.Statistics.MoneyThisTour = 4e6;
        mm().ReCreateWorld();
        Do("step");
    }
    Json Tour() { return State()["tour"]; }
    std::string Text(const std::string& path) { return Json::parse(Do("get " + path))["text"]; }
    bool Shown(const std::string& path) { return Json::parse(Do("get " + path))["active"]; }
    Json Stored(const std::string& key) {
        const Json text = Json::parse(Do("store get " + key));
        return text.is_null() ? text : Json::parse(text.get<std::string>());
    }
    void StoreSet(const std::string& key, const std::string& text) { Do("store set " + key + " " + Json(text).dump()); }
    // Money a coin brings, from the next one caught.
    double NextCoin() {
        const double before = mm().GetCurrentMoney();
        for (int i = 0; i < 60 * 60 && mm().GetCurrentMoney() == before; ++i) Do("step");
        return mm().GetCurrentMoney() - before;
    }
    std::vector<std::string> KeysStartingWith(const std::string& prefix) {
        std::vector<std::string> found;
        for (const Json& k : Json::parse(Do("store keys")))
            if (k.get<std::string>().rfind(prefix, 0) == 0) found.push_back(k);
        return found;
    }
    // Members, so that they outlive the game, which TearDown ends.
    TempDir dir{"busker-tours"}, other{"busker-tours-other"};
};

TEST_F(ToursTest, ATourStartsEveryWorldAgainAndItsFameLiftsEveryCoin) {
    Start(dir.path().string());
    // Before the last world: no tour, and a coin pays what it always did.
    EXPECT_FALSE(Shown("TourButton"));
    EXPECT_EQ(Tour()["factor"], 1.0);
    EXPECT_EQ(NextCoin(), 50);

    PlayToTheLastWorld();
    ASSERT_TRUE(Shown("TourButton"));
    Do("click TourButton\nrun 1");
    const Json offer = Tour();
    const int gain = offer["gain"];
    // The money of this tour (4M: 52 stars) and the milestones banked so far.
    EXPECT_EQ(gain, 52 + offer["banked"].get<int>());
    EXPECT_EQ(Text("TourWindow/GainText"), "+" + std::to_string(gain) + " stars");
    // Each star compounds on the ones before.
    const double factor = std::pow(1 + 0.0042, gain);
    EXPECT_EQ(Text("TourWindow/FactorText"),
              "Every coin then pays " + TourWindow::FactorLabel(factor, Culture::EnUS()));

    Do("click TourWindow/ConfirmButton\nrun 1");
    Json s = State();
    EXPECT_EQ(s["tour"]["tours"], 1);
    EXPECT_EQ(s["tour"]["fame"], gain);
    EXPECT_EQ(s["tour"]["banked"], 1);  // the milestone of the first tour, for the next
    EXPECT_EQ(s["tour"]["earned"], 0);
    EXPECT_EQ(s["world"], 0);
    EXPECT_EQ(s["level"], 0);
    EXPECT_EQ(s["experience"], 0);
    EXPECT_EQ(s["money"], Json::array({500, 500, 500}));
    EXPECT_EQ(s["upgrades"], Json::parse("[[0,0,0],[0,0,0],[0,0,0]]"));
    EXPECT_EQ(s["windows"], Json::array());
    EXPECT_EQ(Text("MoneyText"), "500");
    EXPECT_TRUE(Shown("TourButton"));  // for good, once toured

    // The next coin pays the fame's share more; its experience follows the coin.
    EXPECT_NEAR(NextCoin(), 50 * factor, 1e-9);  // as the purse adds it
    EXPECT_DOUBLE_EQ(save().Experience, 50 * factor);
    // So does the experience from the worlds before this one, which carries the level before the last world.
    save().PlayerLevel = 1;  // coins give none from here
    save().CurrentWorld = 1;
    save().Worlds[0].Upgrades = {0, 1, 2};  // objects, speed, fans
    const double experience = save().Experience;
    Frames(static_cast<int>(std::ceil(mm().timeToAddExp() * 60)) + 1);
    EXPECT_DOUBLE_EQ(save().Experience - experience, 50 * factor * 5 / 60);
    save().PlayerLevel = 0;
    save().CurrentWorld = 0;

    // On disk the save and its progress went together.
    const Json progress = Stored("gamedata.progress");
    EXPECT_EQ(progress["Tours"], 1);
    EXPECT_EQ(progress["Fame"], gain);
    EXPECT_EQ(progress["SaveCheck"], Crc32(Json::parse(Do("save"))["gamedata"].get<std::string>()));

    // Every tour gives at least a star, so the next is faster still; the window says so before.
    save().PlayerLevel = 2;
    Do("click TourButton\nrun 1\nclick TourWindow/ConfirmButton\nrun 1");
    EXPECT_GT(Tour()["fame"].get<int>(), gain);
    EXPECT_EQ(Tour()["tours"], 2);

    // A reset starts the long game again too.
    Storage::Instance()->ClearSaveData();
    app().ReloadActiveScene();
    Do("step\nstep");
    EXPECT_EQ(Tour()["tours"], 0);
    EXPECT_EQ(Tour()["fame"], 0);
    EXPECT_EQ(Tour()["milestones"], 0);
}

// A tour the player cannot take yet is not offered, and its button does nothing.
TEST_F(ToursTest, BeforeTheLastWorldTheOfferSaysWhatOpensIt) {
    Start(":memory:");
    Storage::Instance()->Progress.Tours = 1;  // the button stays once toured
    Do("dev MainWindow AddMoney\nstep\nclick TourButton\nrun 1");
    EXPECT_EQ(Text("TourWindow/NoteText"), "Reach Neon Boulevard (level 3)\nto go on tour.");
    EXPECT_FALSE(Json::parse(Do("get TourWindow/ConfirmButton"))["interactable"]);
    EXPECT_FALSE(driver->Execute("click TourWindow/ConfirmButton"));
    EXPECT_EQ(Tour()["tours"], 1);
    EXPECT_GT(mm().GetCurrentMoney(), 500);
}

TEST_F(ToursTest, KillsAroundATourLeaveTheGameBeforeItOrAfterItWhole) {
    Start(dir.path().string());
    int tours = 0;
    // Killed with the offer open, at the frame of the tour, and frames after it.
    for (int frames : {-1, 0, 1, 2, 5, 30, 200}) {
        SCOPED_TRACE("frames after the tour: " + std::to_string(frames));
        PlayToTheLastWorld();
        Do("run 4\nclick TourButton\nrun 1");
        if (frames >= 0) {
            Do("click TourWindow/ConfirmButton");
            ++tours;
            for (int i = 0; i < frames; ++i) Do("step");
        }
        const int fame = Tour()["fame"];
        Do("kill\nstep");
        const Json s = State();
        EXPECT_EQ(s["tour"]["tours"], tours);
        EXPECT_EQ(s["tour"]["fame"], fame);
        if (frames >= 0) {
            EXPECT_EQ(s["level"], 0);
            EXPECT_EQ(s["world"], 0);
        } else {
            EXPECT_EQ(s["level"], 2);
        }
    }
}

// Were the store to keep the tour's progress and lose its save, the next start finishes the tour.
TEST_F(ToursTest, ATourWhoseSaveNeverReachedTheDiskIsFinishedAtTheNextStart) {
    Start(dir.path().string());
    PlayToTheLastWorld();
    Do("run 4");
    for (bool touring : {false, true}) {
        SCOPED_TRACE(touring ? "written by a tour" : "written by an autosave");
        StoreSet("gamedata.progress", "{\"Tours\":1,\"Fame\":5,\"Touring\":" + std::string(touring ? "true" : "false") +
                                          ",\"SaveCheck\":1}");
        Do("kill\nstep");
        const Json s = State();
        EXPECT_EQ(s["tour"]["fame"], 5);
        // An autosave's progress a step ahead of its save changes nothing of the save.
        EXPECT_EQ(s["level"], touring ? 0 : 2);
        EXPECT_EQ(s["money"][1], touring ? 500 : 123456);
    }
}

TEST_F(ToursTest, HostileProgressIsRefusedOrBroughtIntoRangeByName) {
    Start(dir.path().string());
    const struct {
        std::string text;
        int fame, tours, milestones;
        const char* aside;  // the key the text as it was is kept under
    } cases[] = {
        {"{\"Fame\":\"lots\"}", 0, 0, 0, "gamedata.progress.unreadable."},
        {"{\"Fame\":", 0, 0, 0, "gamedata.progress.unreadable."},
        {"[1,2]", 0, 0, 0, "gamedata.progress.unreadable."},
        {"{\"Fame\":1e30}", 0, 0, 0, "gamedata.progress.unreadable."},
        {"{\"Fame\":100000000,\"Tours\":-3,\"Banked\":7,\"Milestones\":[\"Coins100\",\"Nope\",\"Coins100\"],"
         "\"Statistics\":{\"CoinsCaught\":-5,\"FirstStarted\":1e300}}",
         930, 0, 1, "gamedata.progress.beforeclamp."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const std::string& key : KeysStartingWith("gamedata.progress.")) Do("store delete " + key);
        StoreSet("gamedata.progress", c.text);
        Do("kill\nstep");
        const Json tour = Tour();
        EXPECT_EQ(tour["fame"], c.fame);
        EXPECT_EQ(tour["tours"], c.tours);
        EXPECT_EQ(tour["milestones"], c.milestones);
        const std::vector<std::string> kept = KeysStartingWith(c.aside);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(Json::parse(Do("store get " + kept[0])), c.text);
        // What is stored now reads back without a change.
        const Json stored = Stored("gamedata.progress");
        EXPECT_EQ(stored["Fame"], c.fame);
        EXPECT_GE(stored["Statistics"]["CoinsCaught"].get<int64_t>(), 0);
        EXPECT_LE(stored["Statistics"]["FirstStarted"].get<double>(), 253402300799.0);
    }
}

TEST_F(ToursTest, CodesCarryTheToursAndCodesOfTheFirstVersionImportAsAGameWithNoTour) {
    Start(dir.path().string());
    PlayToTheLastWorld();
    Do("click TourButton\nrun 1\nclick TourWindow/ConfirmButton\nrun 1");
    const Json toured = Tour();
    const std::string code = Json::parse(Do("export"))["code"];
    TearDown();

    Start(other.path().string());
    EXPECT_EQ(Do("import " + code), "{\"imported\": true}\n");
    EXPECT_EQ(Tour()["tours"], 1);
    EXPECT_EQ(Tour()["fame"], toured["fame"]);
    // What the import replaced is kept aside, its progress too.
    EXPECT_EQ(KeysStartingWith("gamedata.progress.beforeimport.").size(), 1u);

    // A code of the first version holds the save alone: the game goes on as one that never toured.
    SaveData old = SaveData::CreateEmpty();
    old.PlayerLevel = 5;
    old.Worlds[0].Money = 777;
    EXPECT_EQ(Do("import " + SaveCode::EncodeJson(old.ToJson(), 1)), "{\"imported\": true}\n");
    const Json s = State();
    EXPECT_EQ(s["level"], 5);
    EXPECT_EQ(s["money"][0], 777);
    EXPECT_EQ(s["tour"]["tours"], 0);
    EXPECT_EQ(s["tour"]["fame"], 0);
    EXPECT_EQ(s["tour"]["factor"], 1.0);

    // Fame beyond the designers' cap is refused by name, and nothing changes.
    const std::string greedy = SaveCode::EncodeJson(old.ToJson() + "\n{\"Fame\":100000}", 2);
    EXPECT_FALSE(driver->Execute("import " + greedy));
    EXPECT_NE(out.str().find("out of range: Fame"), std::string::npos) << out.str();
    EXPECT_EQ(Tour()["fame"], 0);
}

TEST_F(ToursTest, MilestonesShowWhenReachedAndTheWindowsShowProgressAndStatistics) {
    Start(":memory:");
    for (int i = 0; i < 10; ++i) Do("tap 540 900");
    Do("run 1.1");
    // Ten taps: a milestone, shown with its stars, which wait for the next tour.
    EXPECT_TRUE(Shown("MilestoneBanner/Banner"));
    EXPECT_EQ(Text("MilestoneBanner/Banner/BannerText"),
              "Milestone! Tap the street 10 times\n+1 star for the next tour");
    EXPECT_EQ(Tour()["banked"], 1);
    EXPECT_EQ(Tour()["fame"], 0);
    EXPECT_EQ(Tour()["factor"], 1.0);
    Do("run 4");
    EXPECT_FALSE(Shown("MilestoneBanner/Banner"));

    Do("click OptionsButton\nclick MilestonesButton\nrun 1");
    EXPECT_EQ(State()["windows"], Json::array({"MilestonesWindow"}));
    EXPECT_EQ(Text("MilestonesWindow/Milestone0/Goal"), "Catch 100 coins");
    EXPECT_EQ(Text("MilestonesWindow/Milestone0/Reward"), "+1 star");
    const double coins = static_cast<double>(Storage::Instance()->Progress.Statistics.CoinsCaught);
    EXPECT_FLOAT_EQ(Json::parse(Do("get MilestonesWindow/Milestone0/Bar"))["value"].get<float>(), coins / 100);
    EXPECT_EQ(Text("MilestonesWindow/Milestone6/Goal"), "Tap the street 10 times");
    EXPECT_EQ(Text("MilestonesWindow/Milestone6/Reward"), "Done");
    EXPECT_EQ(Text("MilestonesWindow/PageText"), "1 / 5");
    EXPECT_EQ(Text("MilestonesWindow/CountText"), "1 of 39 reached, 1 star for the next tour");
    Do("click MilestonesWindow/NextButton");
    EXPECT_EQ(Text("MilestonesWindow/PageText"), "2 / 5");
    EXPECT_EQ(Text("MilestonesWindow/Milestone0/Goal"), "Tap the street 1,000 times");
    Do("click MilestonesWindow/CloseButton\nrun 1");

    Do("click OptionsButton\nclick StatisticsButton\nrun 1");
    EXPECT_EQ(Text("StatisticsWindow/Statistic2/Value"), "10");  // taps
    EXPECT_EQ(Text("StatisticsWindow/Statistic7/Value"), "0");   // tours
    EXPECT_EQ(
        Text("StatisticsWindow/Statistic9/Value"),
        app().culture().FormatShortDate(DateTime::FromSeconds(Storage::Instance()->Progress.Statistics.FirstStarted)));
}

// Reached milestones are known by name: progress replaced under the game (an import) with as many
// names but others counts what it holds, not what the game last saw.
TEST_F(ToursTest, MilestonesFollowTheReachedNamesOfTheProgressAsItIsNow) {
    Start(":memory:");
    for (int i = 0; i < 10; ++i) Do("tap 540 900");
    Do("run 1.1");
    ProgressData& p = Storage::Instance()->Progress;
    ASSERT_EQ(p.Milestones, std::vector<std::string>{"Taps10"});
    ASSERT_EQ(p.Banked, 1);
    p.Milestones = {"Coins1000000"};
    Do("run 1.1");
    EXPECT_EQ(p.Milestones, (std::vector<std::string>{"Coins1000000", "Taps10"}));
    EXPECT_EQ(p.Banked, 2);
    Do("run 1.1");
    EXPECT_EQ(p.Banked, 2);
}

TEST(Progression, TheShippedFileHoldsEnoughMilestonesAndBadDataFailsLoudly) {
    const std::string path = std::string(BUSKER_ASSETS_DIR) + "/Progression.json";
    const Progression shipped = Progression::LoadFile(path);
    EXPECT_GE(shipped.Milestones.size(), 25u);
    // The cap holds whatever a tour earns, and a tour never gives less than its least.
    EXPECT_EQ(shipped.StarsFor(1e300), shipped.Tour.MaxStars);
    EXPECT_EQ(shipped.StarsFor(1), shipped.Tour.MinStarsPerTour);
    EXPECT_EQ(shipped.StarsFor(16e6), 208);
    // Stars compound: two tours of a hundred stars lift a coin as the first one did, twice over.
    EXPECT_DOUBLE_EQ(shipped.CoinFactor(200), shipped.CoinFactor(100) * shipped.CoinFactor(100));
    EXPECT_EQ(shipped.CoinFactor(0), 1);
    EXPECT_LE(shipped.CoinFactor(shipped.Tour.MaxStars), 50);

    const std::string good = R"({"Tour": {"StarsBaseMoney": 1000, "StarsScale": 1, "StarsExponent": 0.5,
        "MinStarsPerTour": 1, "StarBonus": 0.05, "MaxStars": 10},
        "Milestones": [{"Name": "A", "Text": "Catch a coin", "Stat": "CoinsCaught", "Goal": 1, "Stars": 1}]})";
    EXPECT_NO_THROW(Progression::Parse(good));
    const struct {
        std::string from, to, message;
    } bad[] = {
        {"\"MaxStars\": 10", "\"MaxStars\": 0", "Progression.Tour.MaxStars is 0; it must be from 1 to 100000"},
        {"\"StarBonus\": 0.05, \"MaxStars\": 10", "\"StarBonus\": 0.05, \"MaxStars\": 142",
         "the coin factor at MaxStars is 1020.66; it must be at most 1000"},
        {"\"StarBonus\": 0.05, \"MaxStars\": 10", "\"StarBonus\": 10, \"MaxStars\": 100000",
         "the coin factor at MaxStars is inf"},
        {"\"StarsScale\": 1,", "", "Progression.Tour.StarsScale is missing"},
        {"\"Stars\": 1}", "\"Stars\": 1, \"Star\": 2}", "Progression.Milestones[0] has the unknown field \"Star\""},
        {"\"CoinsCaught\"", "\"Coins\"", "Progression.Milestones[0].Stat \"Coins\" is not a figure the game counts"},
        {"\"Goal\": 1", "\"Goal\": \"one\"", "Progression.Milestones[0].Goal is \"one\"; it must be a number"},
    };
    for (const auto& b : bad) {
        std::string text = good;
        text.replace(text.find(b.from), b.from.size(), b.to);
        try {
            Progression::Parse(text);
            ADD_FAILURE() << "accepted: " << b.to;
        } catch (const StaticDataError& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

// Progress is read back the way the save is: a text that would lose what follows a NUL at the next
// write, or nest deeper than any progress does, is refused whole rather than read in part or overflowing
// the stack when its refusal is written out.
TEST(ProgressData, TextsTheParserWouldCutOrThatNestTooDeepAreRefused) {
    const std::string deep = "{\"Milestones\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const struct {
        std::string text, error;
    } cases[] = {
        {std::string("{\"Fame\":3}\0{\"Fame\":4}", 21), "the progress is not JSON: it holds a NUL character"},
        {deep, "the progress is not JSON: it nests more than 64 levels deep"},
        {"{\"Fame\":", "the progress is not JSON: "},
        {"[1,2]", "the progress is [1,2]; it must be a JSON object"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ProgressData::FromJson(c.text, &error).has_value()) << c.error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    std::string error;
    const std::optional<ProgressData> read =
        ProgressData::FromJson("{\"Fame\":3,\"Milestones\":[\"Coins100\"]}", &error);
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_EQ(read->Fame, 3);
}

}  // namespace
