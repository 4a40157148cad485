// Saves a player could never have made, from a damaged disk or a meddler: the game always starts,
// keeps every byte of what it found, and either brings the values into range or starts fresh.
#include <chrono>
#include <string>

#include "Host/Native/SqliteSettingsStore.h"
#include "tests/GameFixture.h"
#include "tests/TempDir.h"

namespace {

// A save of world 0 with the given fields, everything else as a new game has it.
std::string World0(const std::string& money, const std::string& upgrades, const std::string& rest = "") {
    return "{\"CurrentWorld\":0,\"Worlds\":[{\"Money\":" + money + ",\"Upgrades\":{" + upgrades +
           "}},{\"Money\":500},{\"Money\":500}]" + rest + "}";
}

enum class Outcome { Clamped, KeptAside };

struct HostileSave {
    const char* name;
    std::string text;
    Outcome outcome;
    // What the game shows for world 0 after the start (Clamped only).
    double money = 500;
    int objects = 0, speed = 0, fans = 0, level = 0;
};

class HostileSaveTest : public GameFixture {
protected:
    void Plant(const std::string& text) {
        SqliteSettingsStore s(dir.path().string());
        s.SetString("gamedata", text);
        s.Save();
        ASSERT_TRUE(s.WaitUntilStored(std::chrono::seconds(5)));
    }
    // The key under which `text` was kept, byte for byte, or "".
    std::string KeptUnder(const std::string& prefix, const std::string& text) {
        for (const std::string& key : game->store().Keys())
            if (key.rfind(prefix, 0) == 0 && game->store().GetString(key) == text) return key;
        return "";
    }
    std::string Text(const char* path) { return nlohmann::json::parse(Do(std::string("get ") + path))["text"]; }

    TempDir dir{"busker-hostile"};
};

TEST_F(HostileSaveTest, EveryHostileSaveStartsAndNothingOfItIsLost) {
    const int32_t big = 2147483647;
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    const std::vector<HostileSave> cases = {
        {"negative fans level", World0("900", "\"LevelFans\":-2"), Outcome::Clamped, 900},
        {"fans level far past the cap", World0("900", "\"LevelFans\":2147483647"), Outcome::Clamped, 900, 0, 0, 4},
        {"every level far past its cap",
         World0("900", "\"LevelCountObjects\":2147483647,\"LevelSpeed\":2147483647,\"LevelFans\":2147483647"),
         Outcome::Clamped, 900, 4, 4, 4},
        {"every level the lowest int",
         World0("900", "\"LevelCountObjects\":-2147483648,\"LevelSpeed\":-2147483648,\"LevelFans\":-2147483648"),
         Outcome::Clamped, 900},
        {"negative player level", World0("900", "", ",\"PlayerLevel\":-6"), Outcome::Clamped, 900},
        {"huge player level", World0("900", "", ",\"PlayerLevel\":" + std::to_string(big)), Outcome::Clamped, 900, 0, 0,
         0, SaveData::kMaxPlayerLevel},
        {"negative money", World0("-5", "\"LevelFans\":3"), Outcome::Clamped, 0, 0, 0, 3},
        {"money near the largest double", World0("1e308", ""), Outcome::Clamped, SaveData::kMaxMoney},
        {"negative and huge experience", World0("900", "", ",\"Experience\":-1e308"), Outcome::Clamped, 900},
        {"music out of range", World0("900", "", ",\"Settings\":{\"Vibro\":true,\"Music\":-7}"), Outcome::Clamped, 900},
        {"world index past the last", "{\"CurrentWorld\":3}", Outcome::KeptAside},
        {"negative world index", "{\"CurrentWorld\":-1}", Outcome::KeptAside},
        {"two worlds", "{\"Worlds\":[{},{}]}", Outcome::KeptAside},
        {"a level beyond 32 bits", World0("900", "\"LevelFans\":1e10"), Outcome::KeptAside},
        {"a level as text", World0("900", "\"LevelFans\":\"7\""), Outcome::KeptAside},
        {"infinite money", World0("1e999", ""), Outcome::KeptAside},
        {"nested ten thousand deep", deep, Outcome::KeptAside},
        {"not UTF-8", World0("900", "", ",\"LastTimePlay\":\"\xff\xfe\""), Outcome::KeptAside},
        {"empty", "", Outcome::KeptAside},
    };
    for (const HostileSave& c : cases) {
        SCOPED_TRACE(c.name);
        Plant(c.text);
        StartGame(nullptr, dir.path().string());
        Do("run 3");
        nlohmann::json s = State();
        if (c.outcome == Outcome::Clamped) {
            EXPECT_EQ(s["money"][0].get<double>(), c.money);
            EXPECT_EQ(s["upgrades"][0], (nlohmann::json{c.objects, c.speed, c.fans}));
            EXPECT_EQ(s["level"], c.level);
            EXPECT_NE(KeptUnder(Storage::kClampedKey, c.text), "");
            EXPECT_GE(save().Experience, 0);
            EXPECT_GE(save().Settings.Music, 0);
        } else {
            EXPECT_EQ(s["money"], (nlohmann::json{500, 500, 500}));
            EXPECT_EQ(s["level"], 0);
            EXPECT_NE(KeptUnder(Storage::kBrokenKey, c.text), "");
        }
        // What the player reads stays short and sane.
        EXPECT_EQ(Text("LevelText"), "Lvl " + std::to_string(s["level"].get<int>() + 1));
        EXPECT_LE(Text("MoneyText").size(), 8u) << Text("MoneyText");
        EXPECT_EQ(Text("LableLevelFans"), "Lvl " + std::to_string(s["upgrades"][0][2].get<int>() + 1));
        // The fans upgrade is never free, and a purchase keeps the money a number.
        EXPECT_NE(Text("LevelFansPrice"), "0");
        driver->Execute("click LevelFans");  // refused where it is not affordable or at the cap
        EXPECT_TRUE(std::isfinite(save().Worlds[0].Money));
        EXPECT_GE(save().Worlds[0].Money, 0);
        Do("quit");
        TearDown();
        std::filesystem::remove_all(dir.path() / "settings.db");
        std::filesystem::remove(dir.path() / "settings.db-wal");
        std::filesystem::remove(dir.path() / "settings.db-shm");
    }
}

// Hostile values beside the save, through the whole game: claimed, saved and started again, money
// stays a number within the save's range and is kept, and the window's text stays sane.
TEST_F(HostileSaveTest, HostileWelcomeBackValuesCannotLoseMoney) {
    struct Case {
        const char* kept;
        const char* away;  // what the window says
    } cases[] = {
        {R"({"reward":1e308,"away":100})", "You were away 1 min"},
        {R"({"reward":5,"away":1e308})", "You were away 36525 d 0 h"},
        {R"({"reward":5,"away":-1e308})", "You were away 0 min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        StartGame(nullptr, dir.path().string());
        save().Worlds[0].Money = 50828381;
        Storage::Instance()->Save();
        Do(std::string("store set ") + Storage::kWelcomeBackKey + " " + nlohmann::json(c.kept).dump());
        Do("restart\nad ready\nrun 1");
        ASSERT_EQ(State()["windows"], nlohmann::json::array({"WelcomeBackWindow"}));
        EXPECT_EQ(Text("WelcomeBackWindow/AwayText"), c.away);
        Do("click WelcomeBackWindow/ClaimAdsButton\nad reward\nrun 1");
        const double money = State()["money"][0].get<double>();
        EXPECT_TRUE(std::isfinite(money));
        EXPECT_GE(money, 50828381);
        EXPECT_LE(money, SaveData::kMaxMoney);
        EXPECT_LE(Text("MoneyText").size(), 8u) << Text("MoneyText");
        Do("restart\nrun 1");
        EXPECT_EQ(State()["money"][0].get<double>(), money) << "the claimed money is kept";
        Do("quit");
        TearDown();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
    }
}

// A change of money beyond the largest stops there; one that is no number changes nothing; a save
// holding a value that is no number is never written.
TEST_F(HostileSaveTest, MoneyStaysANumberTheSaveCanHold) {
    StartGame();
    mm().ChangeMoney(std::numeric_limits<double>::infinity());
    EXPECT_EQ(save().Worlds[0].Money, SaveData::kMaxMoney);
    mm().ChangeMoney(std::nan(""));
    EXPECT_EQ(save().Worlds[0].Money, SaveData::kMaxMoney);
    mm().ChangeMoney(-std::numeric_limits<double>::infinity());
    EXPECT_EQ(save().Worlds[0].Money, -SaveData::kMaxMoney);
    mm().ChangeMoney(1234);
    Storage::Instance()->Save();
    const std::string before = game->store().GetString(Storage::kKey).value_or("");
    save().Experience = std::numeric_limits<double>::infinity();
    Storage::Instance()->Save();
    EXPECT_EQ(game->store().GetString(Storage::kKey), before);
    EXPECT_EQ(before.find("null"), std::string::npos);
}

}  // namespace
