/*
 * Feeds text commands to the headless driver over a live game and checks both the JSON it answers
 * with and what the game does as a result. Answers gather in the shared stream out, so tests that
 * read it directly empty it before the next line. Execute tells by its return value whether a line
 * was accepted, while Run takes a whole script and sums it up in an exit status. Tests of saving
 * use a directory on disk and look at Storage after a restart or a kill; the others start the game
 * without one.
 */
#include <filesystem>

#include "Host/HouseAdService.h"

#include "tests/GameFixture.h"

namespace {

class DriverTest : public GameFixture {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's saves.
        dir =
            std::filesystem::temp_directory_path() / ("busker-driver-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, and a save left under the same name would spoil the
        // first start.
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        // The base is torn down first, so the directory is removed only after its part is over.
        GameFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(DriverTest, FirstStartIsStoredAndARestartReadsItBackExactly) {
    StartGame(nullptr, dir.string());
    // The answer is JSON whose gamedata is itself a string of JSON, hence the two parses.
    auto first = nlohmann::ordered_json::parse(Do("save"));
    auto save = nlohmann::ordered_json::parse(first["gamedata"].get<std::string>());
    EXPECT_EQ(save["Worlds"][2]["Money"], 500);
    EXPECT_FALSE(save["LastTimePlay"].get<std::string>().empty());

    Do("run 2");
    // In doubles this sum is 0.7999999999999999, so a writer that keeps too few digits would bring
    // back 0.8. The 1e-300 below likewise turns to zero if it passes through a float.
    Storage::Instance()->SaveData.Worlds[1].Money = 0.1 + 0.7;
    Storage::Instance()->SaveData.Experience = 1e-300;
    Storage::Instance()->Save();
    // A copy, taken before the restart, so that what is read back later has something independent
    // to be compared with.
    SaveData written = Storage::Instance()->SaveData;
    Do("restart 5");
    SaveData back = Storage::Instance()->SaveData;
    back.LastTimePlay = written.LastTimePlay;  // the close saved again, with a later stamp
    EXPECT_EQ(back.ToJson(), written.ToJson());
    // Two texts could agree after losing the same digits, so the numbers themselves are compared
    // as well.
    EXPECT_EQ(Storage::Instance()->SaveData.Worlds[1].Money, 0.1 + 0.7);
    EXPECT_EQ(Storage::Instance()->SaveData.Experience, 1e-300);
}

// A restart saves on its way out, a kill must not: 999 is on disk and 5 only in memory, so reading
// 5 afterwards would mean the kill had saved.
TEST_F(DriverTest, KillLosesOnlyWhatWasNeverSaved) {
    StartGame(nullptr, dir.string());
    Storage::Instance()->SaveData.Worlds[0].Money = 999;
    Storage::Instance()->Save();
    Storage::Instance()->SaveData.Worlds[0].Money = 5;  // never saved
    Do("kill");
    EXPECT_EQ(Storage::Instance()->SaveData.Worlds[0].Money, 999);
}

TEST_F(DriverTest, StoreCommandsAndErrors) {
    StartGame();
    Do("store set note \"two words\"");
    // Values are answered as JSON, so a string keeps its quotes, and a deleted key reads as null
    // instead of an error.
    EXPECT_EQ(Do("store get note"), "\"two words\"\n");
    Do("store delete note");
    EXPECT_EQ(Do("store get note"), "null\n");
    EXPECT_NE(Do("store keys").find("gamedata"), std::string::npos);

    struct Bad {
        const char* line;
    } bad[] = {{"jump"},           {"step x"},  {"run -1"}, {"store get"}, {"dev Storage Fly"}, {"dev Nobody Load"},
               {"focus sideways"}, {"clock 5"}, {"tap 1"}};
    for (const Bad& b : bad) {
        // Without this the parse below would meet the answers of earlier lines too.
        out.str("");
        EXPECT_FALSE(driver->Execute(b.line)) << b.line;
        auto j = nlohmann::json::parse(out.str());
        EXPECT_TRUE(j.contains("error")) << b.line;
    }
    // The driver goes on after errors, and its exit status tells.
    std::istringstream script("jump\nstate\nquit\n");
    out.str("");
    // One failed line is enough for status 1, though state succeeds and quit ends the script in
    // order. The world in the output can only come from state, which shows that the script went on
    // after jump.
    EXPECT_EQ(driver->Run(script), 1);
    EXPECT_NE(out.str().find("\"world\""), std::string::npos);
}

TEST_F(DriverTest, StepRunAndClock) {
    StartGame();
    double t0 = app().time().time;
    // Four frames of half a second make 2.0; the run below brings the total to 3.0.
    Do("step 0.5 4");
    EXPECT_NEAR(app().time().time - t0, 2.0, 1e-6);
    Do("run 1");
    EXPECT_NEAR(app().time().time - t0, 3.0, 1e-4);
    DateTime before = app().clock().Now();
    Do("clock +3600");
    EXPECT_NEAR(app().clock().Now().ToSeconds() - before.ToSeconds(), 3600, 1);
    // The longest frame the driver takes passes in one step; the silent mix does not make it wait
    // for a day of music.
    Do("step 86400");
    EXPECT_NEAR(app().time().time - t0, 3.0 + 86400, 1e-2);
    EXPECT_FALSE(State()["music"].is_null());
}

}  // namespace

namespace {

TEST_F(DriverTest, AVideoStopsTheGamesTimeAndTakesItsFocusAsOnAPhone) {
    StartGame();
    Do("run 1\nad ready\nrun 0.2\nad show\nstep");
    ASSERT_TRUE(game->ads().IsShowingVideo());
    EXPECT_FALSE(app().hasFocus());
    // Read while the video is up, so the two seconds run below must leave it exactly equal, not
    // merely close.
    const double t = app().time().time;
    Do("run 2");
    EXPECT_EQ(app().time().time, t);
    Do("ad reward\nstep");
    EXPECT_TRUE(app().hasFocus());
    EXPECT_GT(app().time().time, t);
}

}  // namespace

namespace {

// Each refused with an error line, and nothing done: no frame, no clock moved, no close.
TEST_F(DriverTest, NumbersOutOfRangeAreErrorsThatChangeNothing) {
    StartGame();
    // The list mixes what is not finite, what is finite but too large, and what has the wrong
    // form: 1e400 overflows a double, 1e39 a float and 3e9 a 32-bit int, while 2.5 is no count of
    // frames.
    const char* bad[] = {"run 1e30",
                         "run nan",
                         "run inf",
                         "run 1e400",
                         "step 0.01 3e9",
                         "step 0.01 -1",
                         "step 0.01 2.5",
                         "step nan 1",
                         "step 1e30 1",
                         "step -0.1",
                         "tap nan 5",
                         "tap 1e39 5",
                         "ad revenue nan House exact",
                         "ad revenue inf House exact",
                         "ad revenue -1 House exact",
                         "restart 3e38",
                         "restart nan",
                         "kill 1e300",
                         "clock +3e38",
                         "clock +nan",
                         "clock +-5"};
    const double t0 = app().time().time;
    const double clock0 = app().clock().Now().ToSeconds();
    for (const char* line : bad) {
        out.str("");
        EXPECT_FALSE(driver->Execute(line)) << line;
        auto j = nlohmann::json::parse(out.str());
        EXPECT_TRUE(j.contains("error")) << line;
        // Stops the test here, since the checks after the loop need a running game.
        ASSERT_TRUE(game->running()) << line;
    }
    EXPECT_EQ(app().time().time, t0);
    // The wall clock may move on while the loop runs, so it gets a minute of slack; the game's
    // time moves only with frames and must be equal.
    EXPECT_NEAR(app().clock().Now().ToSeconds(), clock0, 60);

    // The largest amounts still work, up to the clock's century in all.
    Do("clock +3155760000");
    // 3155760000 seconds are 100 years of 365.25 days. One more second is refused although small
    // in itself, so the limit holds for the sum, and a restart that waits counts towards it.
    EXPECT_FALSE(driver->Execute("clock +1"));
    EXPECT_FALSE(driver->Execute("restart 1"));
    EXPECT_TRUE(game->running());
    Do("restart 0");
}

// Bytes that are not UTF-8 reach the answer as U+FFFD; every answer is one line that parses.
TEST_F(DriverTest, EveryAnswerIsValidUtf8) {
    StartGame();
    Do("store set odd \"a\\u00e9b\"");
    // Set directly in the store, past the driver's own parsing, so the bad bytes are first met
    // when an answer is written.
    game->store().SetString("raw", std::string("caf\xc3\xa9 \xff\xfe end"));
    // Each kind of damage differs: a byte UTF-8 never uses, sequences cut short after one or two
    // bytes, a surrogate encoded as three bytes, and a lone surrogate written as a JSON escape.
    const char* lines[] = {"\xff",          "get Money\xc3(", "click \xed\xa0\x80", "dev \xe2\x82 Load", "\"\xff\" ",
                           "store get raw", "store get odd",  "get \"\\ud800\"",    "store keys"};
    for (const char* line : lines) {
        out.str("");
        // The result is ignored because some of these lines succeed and others fail; only the form
        // of the answer counts.
        driver->Execute(line);
        const std::string answer = out.str();
        ASSERT_FALSE(answer.empty()) << line;
        EXPECT_EQ(answer.find('\n'), answer.size() - 1) << line;
        auto j = nlohmann::json::parse(answer, nullptr, false);  // refuses text that is not UTF-8
        EXPECT_FALSE(j.is_discarded()) << line << " -> " << answer;
    }
    EXPECT_EQ(Do("store get raw"), "\"caf\xc3\xa9 \xef\xbf\xbd\xef\xbf\xbd end\"\n");
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(Do("store get odd"),
              "\"a\xc3\xa9"
              "b\"\n");
}

}  // namespace

namespace {

// help lists every command of the table; each is known to Execute, and a wrong count of words
// answers with the command's usage.
TEST_F(DriverTest, HelpListsEveryCommandAndAWrongArityShowsItsUsage) {
    StartGame();
    const nlohmann::json help = nlohmann::json::parse(Do("help"));
    // The loop below indexes both lists by the same i, so unequal sizes must end the test here.
    ASSERT_EQ(help["commands"].size(), Driver::Commands().size());
    for (size_t i = 0; i < Driver::Commands().size(); ++i) {
        const Driver::Command& c = Driver::Commands()[i];
        EXPECT_EQ(help["commands"][i].get<std::string>().rfind(std::string(c.usage) + ": ", 0), 0u) << c.name;
        out.str("");
        std::string tooMany = c.name;
        // Counting from 0 up to and including maxArgs adds one word too many: a command that takes
        // two gets three.
        for (size_t k = 0; k <= c.maxArgs; ++k) tooMany += " 1";
        EXPECT_FALSE(driver->Execute(tooMany));
        EXPECT_EQ(nlohmann::json::parse(out.str())["error"],
                  "wrong number of arguments for " + std::string(c.name) + "; usage: " + c.usage);
    }
    out.str("");
    EXPECT_FALSE(driver->Execute("jump"));
    EXPECT_EQ(nlohmann::json::parse(out.str())["error"], "unknown command: jump (help lists them)");
    EXPECT_TRUE(game->running());
}

}  // namespace
