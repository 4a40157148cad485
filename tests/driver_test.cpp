#include <filesystem>

#include "Host/HouseAdService.h"

#include "tests/GameFixture.h"

namespace {

class DriverTest : public GameFixture {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("busker-driver-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        GameFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(DriverTest, FirstStartIsStoredAndARestartReadsItBackExactly) {
    StartGame(nullptr, dir.string());
    auto first = nlohmann::ordered_json::parse(Do("save"));
    auto save = nlohmann::ordered_json::parse(first["gamedata"].get<std::string>());
    EXPECT_EQ(save["Worlds"][2]["Money"], 500);
    EXPECT_FALSE(save["LastTimePlay"].get<std::string>().empty());

    Do("run 2");
    Storage::Instance()->SaveData.Worlds[1].Money = 0.1 + 0.7;
    Storage::Instance()->SaveData.Experience = 1e-300;
    Storage::Instance()->Save();
    SaveData written = Storage::Instance()->SaveData;
    Do("restart 5");
    SaveData back = Storage::Instance()->SaveData;
    back.LastTimePlay = written.LastTimePlay;  // the close saved again, with a later stamp
    EXPECT_EQ(back.ToJson(), written.ToJson());
    EXPECT_EQ(Storage::Instance()->SaveData.Worlds[1].Money, 0.1 + 0.7);
    EXPECT_EQ(Storage::Instance()->SaveData.Experience, 1e-300);
}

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
    EXPECT_EQ(Do("store get note"), "\"two words\"\n");
    Do("store delete note");
    EXPECT_EQ(Do("store get note"), "null\n");
    EXPECT_NE(Do("store keys").find("gamedata"), std::string::npos);

    struct Bad {
        const char* line;
    } bad[] = {{"jump"}, {"step x"}, {"run -1"}, {"store get"}, {"dev Storage Fly"}, {"dev Nobody Load"},
               {"focus sideways"}, {"clock 5"}, {"tap 1"}};
    for (const Bad& b : bad) {
        out.str("");
        EXPECT_FALSE(driver->Execute(b.line)) << b.line;
        auto j = nlohmann::json::parse(out.str());
        EXPECT_TRUE(j.contains("error")) << b.line;
    }
    // The driver goes on after errors, and its exit status tells.
    std::istringstream script("jump\nstate\nquit\n");
    out.str("");
    EXPECT_EQ(driver->Run(script), 1);
    EXPECT_NE(out.str().find("\"world\""), std::string::npos);
}

TEST_F(DriverTest, StepRunAndClock) {
    StartGame();
    double t0 = app().time().time;
    Do("step 0.5 4");
    EXPECT_NEAR(app().time().time - t0, 2.0, 1e-6);
    Do("run 1");
    EXPECT_NEAR(app().time().time - t0, 3.0, 1e-4);
    DateTime before = app().clock().Now();
    Do("clock +3600");
    EXPECT_NEAR(app().clock().Now().ToSeconds() - before.ToSeconds(), 3600, 1);
}

}  // namespace

namespace {

TEST_F(DriverTest, AVideoStopsTheGamesTimeAndTakesItsFocusAsOnAPhone) {
    StartGame();
    Do("run 1\nad ready\nrun 0.2\nad show\nstep");
    ASSERT_TRUE(game->ads().IsShowingVideo());
    EXPECT_FALSE(app().hasFocus());
    const double t = app().time().time;
    Do("run 2");
    EXPECT_EQ(app().time().time, t);
    Do("ad reward\nstep");
    EXPECT_TRUE(app().hasFocus());
    EXPECT_GT(app().time().time, t);
}

}  // namespace
