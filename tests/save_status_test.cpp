#include "Host/MemorySettingsStore.h"
#include "Scripts/UI/InUseNotice.h"
#include "Scripts/UI/SaveStatusBanner.h"
#include "tests/GameFixture.h"

namespace {

class SaveStatusTest : public GameFixture {
protected:
    nlohmann::json Node(const std::string& path) { return nlohmann::json::parse(Do("get " + path)); }
    bool Shown(const std::string& path) { return Node(path)["active"].get<bool>(); }
};

// The strip follows the store's health both ways, says why and what to do, and never takes a tap.
TEST_F(SaveStatusTest, TheStripSaysWhySavingStoppedAndGoesWithTheCause) {
    StartGame();
    auto& store = static_cast<MemorySettingsStore&>(game->store());
    EXPECT_FALSE(Shown("SaveStatusBanner"));
    EXPECT_EQ(State()["storage"], "ok");

    const std::pair<StoreHealth, const char*> cases[] = {
        {StoreHealth::Unread,
         "Progress can't be saved:\nthe save file could not be read.\nClose what holds it, then "
         "start the game again"},
        {StoreHealth::ReadOnly,
         "Progress can't be saved:\nthe save file can only be read.\nMake it writable, then "
         "start the game again"},
        {StoreHealth::WriteFailing,
         "Progress can't be saved right now:\nfree some disk space, then the game saves "
         "again"},
    };
    for (const auto& [health, text] : cases) {
        store.SetHealth(health);
        Frames(1);
        EXPECT_TRUE(Shown("SaveStatusBanner")) << StoreHealthName(health);
        EXPECT_EQ(Node("SaveStatusBanner/Text")["text"], text);
        EXPECT_EQ(State()["storage"], StoreHealthName(health));
        EXPECT_FALSE(Shown("InUseNotice"));
    }
    // A tap where the strip lies still reaches the street.
    const float before = mm().CurrentTapSpeed;
    Do("tap 540 630");
    EXPECT_GT(mm().CurrentTapSpeed, before);

    store.SetHealth(StoreHealth::Ok);
    Frames(1);
    EXPECT_FALSE(Shown("SaveStatusBanner"));
}

TEST_F(SaveStatusTest, ThePageNamesTheBrowsersStorage) {
    StartGame();
    const Strings& strings = app().strings();
    EXPECT_EQ(strings.Get(SaveStatusBanner::KeyFor(StoreHealth::WriteFailing, true)),
              "Your browser's storage is full: free some space, then the game saves again");
    EXPECT_EQ(strings.Get(SaveStatusBanner::KeyFor(StoreHealth::Unread, true)),
              "Your browser does not let this page store anything: allow site data for it, then the game saves again");
    EXPECT_EQ(SaveStatusBanner::KeyFor(StoreHealth::Ok, true), nullptr);
    EXPECT_EQ(SaveStatusBanner::KeyFor(StoreHealth::InUse, false), nullptr);
}

// While another game writes, this one is dimmed and paused under the notice: no purchase, no claim,
// no import goes through, and every pointer lands on the notice.
TEST_F(SaveStatusTest, AGameThatMayNotWriteIsPausedAndBuysNothing) {
    StartGame();
    auto& store = static_cast<MemorySettingsStore&>(game->store());
    Do("dev MainWindow AddMoney");
    Frames(2);
    const std::string code = nlohmann::json::parse(Do("export"))["code"];
    store.SetHealth(StoreHealth::InUse);
    Frames(1);
    EXPECT_TRUE(Shown("InUseNotice"));
    EXPECT_FALSE(Shown("SaveStatusBanner"));
    EXPECT_EQ(Node("InUseNotice/Panel/Text")["text"], "Busker is open in another window");
    EXPECT_EQ(Node("InUseNotice/PlayHere/Caption")["text"], "Play here");
    EXPECT_EQ(app().time().timeScale, 0);

    const nlohmann::json before = State();
    Do("click LevelObjects\nclick LevelSpeed\nclick LevelFans\ntap 540 1500\nrun 2");
    const nlohmann::json after = State();
    EXPECT_EQ(after["upgrades"], before["upgrades"]);
    EXPECT_EQ(after["money"], before["money"]);
    EXPECT_EQ(mm().CurrentTapSpeed, 0) << "the tap lands on the notice";
    out.str("");
    EXPECT_FALSE(driver->Execute("import " + code));
    EXPECT_NE(out.str().find("Busker is open in another window: Play here first"), std::string::npos) << out.str();

    store.SetHealth(StoreHealth::Ok);
    Frames(1);
    EXPECT_FALSE(Shown("InUseNotice"));
    EXPECT_EQ(app().time().timeScale, 1);
    Do("click LevelObjects");
    EXPECT_EQ(State()["upgrades"][0][0], 1);
}

}  // namespace
