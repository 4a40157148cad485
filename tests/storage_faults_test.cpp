// The whole game on a data directory in trouble: what the player sees, and what stays on disk.
#include <sqlite3.h>

#include "tests/GameFixture.h"
#include "tests/TempDir.h"

namespace {

class StorageFaultsTest : public GameFixture {
protected:
    TempDir dir{"busker-game-store"};
    std::string data() const { return dir.path().string(); }
    bool BannerShown() { return nlohmann::json::parse(Do("get SaveStatusBanner"))["active"].get<bool>(); }
    double Money() { return State()["money"][0].get<double>(); }
};

TEST_F(StorageFaultsTest, ASaveThatCouldNotBeReadAtStartIsNeverReplacedByAFreshGame) {
    StartGame(nullptr, data());
    save().Worlds[0].Money = 50828381;
    Storage::Instance()->Save();
    Do("quit");
    TearDown();

    // Another program holds settings.db for the whole start of the next game.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "settings.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM settings WHERE 0;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    StartGame(nullptr, data());
    EXPECT_EQ(State()["storage"], "not read");
    EXPECT_TRUE(BannerShown());
    EXPECT_EQ(Money(), 500);
    // The file becomes free while this game still plays: nothing of the fresh game goes into it.
    sqlite3_close(other);
    Do("run 10\nfocus lost\nfocus gained\nrun 4");
    Do("quit");
    TearDown();

    StartGame(nullptr, data());
    EXPECT_EQ(State()["storage"], "ok");
    EXPECT_FALSE(BannerShown());
    EXPECT_EQ(Money(), 50828381);
}

TEST_F(StorageFaultsTest, ASecondGameOnTheSameDataPlaysWithoutSaving) {
    StartGame(nullptr, data());
    save().Worlds[0].Money = 777777;
    Storage::Instance()->Save();
    game->store().WaitUntilStored(std::chrono::seconds(5));

    AppOptions o;
    o.assetsDir = BUSKER_ASSETS_DIR;
    o.dataDir = data();
    o.seed = 8;
    {
        NativeGame second(o);
        second.Start();
        second.app().Step(1.f / 60);
        EXPECT_EQ(second.store().Health(), StoreHealth::InUse);
        EXPECT_EQ(Storage::Instance()->SaveData.Worlds[0].Money, 777777) << "it shows the player's progress";
        Storage::Instance()->SaveData.Worlds[0].Money = 1;
        Storage::Instance()->Save();
        second.Close();
    }
    TearDown();
    StartGame(nullptr, data());
    EXPECT_EQ(Money(), 777777);
}

}  // namespace
