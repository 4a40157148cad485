/*
 * Drives the Storage component in a small app over an in-memory store and checks what reaches the
 * key gamedata, and when. A test starts a scene holding only Storage, changes the live SaveData or
 * steps the time, then reads the stored JSON back or compares the number of writes. Storage is
 * reached through a static instance, so the manager statics are reset around each test. The store
 * outlives the app, which lets a test start the game again on what an earlier run left.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Host/MemorySettingsStore.h"
#include "Engine/Log.h"
#include "Scripts/Managers/Storage.h"
#include "tests/TestApp.h"

namespace {

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override { ManagerStatics::ResetAll(); }
    void TearDown() override { ManagerStatics::ResetAll(); }

    // A scene holding just the storage, as the main scene does first.
    void Start() {
        t = std::make_unique<TestApp>(AppServices{&store});
        t->app.LoadScene([](Scene& s) { s.CreateObject("Storage")->AddComponent<Storage>(); });
    }
    nlohmann::ordered_json Stored() { return nlohmann::ordered_json::parse(*store.GetString("gamedata")); }
    int Writes() { return store.writes; }

    struct CountingStore : MemorySettingsStore {
        int writes = 0;
        void SetString(const std::string& key, const std::string& value) override {
            // Only writes of gamedata count, so a text put aside under another key does not
            // disturb the numbers.
            if (key == "gamedata") ++writes;
            MemorySettingsStore::SetString(key, value);
        }
    } store;
    // Declared after the store it is given a pointer to, so the app is destroyed first.
    std::unique_ptr<TestApp> t;
};

TEST_F(StorageTest, FirstStartWritesAFreshStampedSave) {
    Start();
    ASSERT_TRUE(store.HasKey("gamedata"));
    auto j = Stored();
    std::vector<std::string> keys;
    // ordered_json keeps the order of the text, so the order of the keys is checked too; plain
    // json would sort them.
    for (auto& [k, v] : j.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"Player", "CurrentWorld", "Worlds", "Settings", "LastTimePlay",
                                              "Experience", "PlayerLevel", "Version"}));
    ASSERT_EQ(j["Worlds"].size(), 3u);
    for (auto& w : j["Worlds"]) EXPECT_EQ(w["Money"].get<double>(), 500);
    EXPECT_EQ(j["LastTimePlay"], Culture::EnUS().FormatG(t->clock.now));
    EXPECT_EQ(Storage::Instance()->SaveData.LastTimePlay, j["LastTimePlay"]);
}

TEST_F(StorageTest, ReadsBackEveryValueExactly) {
    Start();
    SaveData& s = Storage::Instance()->SaveData;
    // 0.1 + 0.2 is 0.30000000000000004: a save rounded to 15 digits would read back as 0.3 and
    // fail the exact comparison.
    s.Worlds[1].Money = 0.1 + 0.2;
    s.Experience = 1.0 / 3.0;
    s.PlayerLevel = 7;
    s.Settings.Music = 0.01f;
    Storage::Instance()->Save();
    // A copy, because s refers into the Storage that goes away with the app on the next line.
    SaveData written = s;
    t.reset();
    ManagerStatics::ResetAll();
    Start();
    const SaveData& back = Storage::Instance()->SaveData;
    EXPECT_EQ(back.Worlds[1].Money, written.Worlds[1].Money);
    EXPECT_EQ(back.Experience, written.Experience);
    EXPECT_EQ(back.Settings.Music, written.Settings.Music);
    EXPECT_EQ(back.PlayerLevel, 7);
    EXPECT_EQ(back.ToJson(), written.ToJson());
}

TEST_F(StorageTest, AutomaticSaveOnlyAfterMoreThanThreeSecondsOfRealTime) {
    Start();
    // The start has already written, so later counts are taken relative to this one.
    const int first = Writes();
    t->app.time().timeScale = 0;  // game time does not matter
    t->app.Step(2.9f);
    EXPECT_EQ(Writes(), first);
    t->app.Step(0.1f);  // 3.0 s: not more than 3
    EXPECT_EQ(Writes(), first);
    t->app.Step(0.1f);  // 3.1 s
    EXPECT_EQ(Writes(), first + 1);
    // An immediate save in between does not move the schedule.
    t->app.Step(1.f);
    Storage::Instance()->Save();
    EXPECT_EQ(Writes(), first + 2);
    // 1 + 2.05 makes 3.05 s since the automatic save but only 2.05 s since the immediate one: a
    // timer restarted by Save() would not write here.
    t->app.Step(2.05f);
    EXPECT_EQ(Writes(), first + 3);
}

TEST_F(StorageTest, UnreadableTextIsKeptAsideAndTheGameStartsFresh) {
    store.SetString("gamedata", "{\"Worlds\": oops");
    Log::ClearRecent();
    Start();
    EXPECT_EQ(Storage::Instance()->SaveData.Worlds[0].Money, 500);
    std::string aside;
    // The key may carry a suffix after kBrokenKey, so it is found by its prefix.
    for (const std::string& k : store.Keys())
        if (k.rfind(Storage::kBrokenKey, 0) == 0) aside = k;
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(store.GetString(aside), "{\"Worlds\": oops");
    bool said = false;
    for (const LogLine& l : Log::Recent())
        said |= l.level == LogLevel::Error && l.text.find(aside) != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(StorageTest, ResetErasureIsNeverWrittenBackBeforeTheReload) {
    Start();
    Storage::Instance()->SaveData.Worlds[0].Money = 12345;
    Storage::Instance()->ClearSaveData();
    EXPECT_FALSE(store.HasKey("gamedata"));
    EXPECT_EQ(Storage::Instance()->SaveData.Worlds[0].Money, 12345);  // the live copy is untouched
    t->app.Step(5.f);                                                 // the timer comes due
    Storage::Instance()->Save();
    t->app.SetFocus(false);
    EXPECT_FALSE(store.HasKey("gamedata"));
    t->app.ReloadActiveScene();
    t->app.Step(0.1f);
    EXPECT_EQ(Storage::Instance()->SaveData.Worlds[0].Money, 500);
    EXPECT_EQ(Stored()["Worlds"][0]["Money"].get<double>(), 500);
}

TEST_F(StorageTest, DeveloperCommands) {
    Start();
    Storage* st = Storage::Instance();
    const int before = Writes();
    ASSERT_TRUE(st->CallByName("Save"));  // nothing loaded yet: writes nothing
    EXPECT_EQ(Writes(), before);

    st->SaveData.Worlds[2].Money = 77;
    ASSERT_TRUE(st->CallByName("Clear"));
    EXPECT_FALSE(store.HasKey("gamedata"));
    // On its own the command is followed by no reload: the next automatic save writes the live copy.
    t->app.Step(3.5f);
    EXPECT_EQ(Stored()["Worlds"][2]["Money"].get<double>(), 77);

    store.DeleteKey("gamedata");
    ASSERT_TRUE(st->CallByName("Load"));  // nothing stored: a fresh save is created and stored
    EXPECT_TRUE(st->wasLoad);
    EXPECT_EQ(st->EditorSaveData->Worlds[2].Money, 500);
    // Load fills EditorSaveData and leaves the live SaveData alone, hence 500 in one and 77 in the
    // other.
    EXPECT_EQ(st->SaveData.Worlds[2].Money, 77);
    st->EditorSaveData->PlayerLevel = 3;
    // With the clock moved on, a stamp equal to the new time must come from the Save below and not
    // from the Load above.
    t->clock.Advance(60);
    ASSERT_TRUE(st->CallByName("Save"));
    EXPECT_EQ(Stored()["PlayerLevel"], 3);
    EXPECT_EQ(st->EditorSaveData->LastTimePlay, Culture::EnUS().FormatG(t->clock.now));
    EXPECT_FALSE(st->CallByName("Nope"));
}

}  // namespace
