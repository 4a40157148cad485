/*
 * Runs a whole game through the driver's text commands and checks what the player sees when saving
 * is in trouble. The tests set the store's health by hand, or leave a broken save on disk, then
 * run frames and read the screen's nodes and the game's state as JSON. Causes such as a full disk
 * show a strip that leaves play alone, while a game open elsewhere is paused under a notice. An
 * unreadable save gets a notice of its own, shown at one start.
 */
#include "Host/MemorySettingsStore.h"
#include "Scripts/UI/InUseNotice.h"
#include "Scripts/UI/SaveStatusBanner.h"
#include "Host/Native/SqliteSettingsStore.h"
#include "tests/GameFixture.h"
#include "tests/TempDir.h"

namespace {

class SaveStatusTest : public GameFixture {
protected:
    // Runs the driver's get command and parses its printed answer, so a path that yields no JSON
    // makes the parse throw and fails the test.
    nlohmann::json Node(const std::string& path) { return nlohmann::json::parse(Do("get " + path)); }
    bool Shown(const std::string& path) { return Node(path)["active"].get<bool>(); }
};

// The strip follows the store's health both ways, says why and what to do, and never takes a tap.
TEST_F(SaveStatusTest, TheStripSaysWhySavingStoppedAndGoesWithTheCause) {
    StartGame();
    // The cast is unchecked: it relies on StartGame without a folder giving the game a store held
    // in memory. The health can then be set directly, with no real disk fault.
    auto& store = static_cast<MemorySettingsStore&>(game->store());
    EXPECT_FALSE(Shown("SaveStatusBanner"));
    EXPECT_EQ(State()["storage"], "ok");

    // The first two causes ask for a new start, while a failing write asks for space and saving
    // then resumes by itself.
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
        // The strip follows the health when a frame runs, so one must pass before the screen is
        // read.
        Frames(1);
        EXPECT_TRUE(Shown("SaveStatusBanner")) << StoreHealthName(health);
        EXPECT_EQ(Node("SaveStatusBanner/Text")["text"], text);
        EXPECT_EQ(State()["storage"], StoreHealthName(health));
        EXPECT_FALSE(Shown("InUseNotice"));
    }
    // A tap where the strip lies still reaches the street.
    const float before = mm().CurrentTapSpeed;
    // The loop ended on WriteFailing, so the strip is still showing when this tap lands.
    Do("tap 540 630");
    EXPECT_GT(mm().CurrentTapSpeed, before);

    store.SetHealth(StoreHealth::Ok);
    Frames(1);
    EXPECT_FALSE(Shown("SaveStatusBanner"));
}

// The second argument of KeyFor picks the wording for a browser page, which speaks of site data
// and browser storage instead of a save file and a disk.
TEST_F(SaveStatusTest, ThePageNamesTheBrowsersStorage) {
    StartGame();
    const Strings& strings = app().strings();
    EXPECT_EQ(strings.Get(SaveStatusBanner::KeyFor(StoreHealth::WriteFailing, true)),
              "Your browser's storage is full: free some space, then the game saves again");
    EXPECT_EQ(strings.Get(SaveStatusBanner::KeyFor(StoreHealth::Unread, true)),
              "Your browser does not let this page store anything: allow site data for it, then the game saves again");
    // No key means that the strip has nothing to say: saving works, or the in-use notice speaks in
    // its place.
    EXPECT_EQ(SaveStatusBanner::KeyFor(StoreHealth::Ok, true), nullptr);
    EXPECT_EQ(SaveStatusBanner::KeyFor(StoreHealth::InUse, false), nullptr);
}

// While another game writes, this one is dimmed and paused under the notice: no purchase, no claim,
// no import goes through, and every pointer lands on the notice.
TEST_F(SaveStatusTest, AGameThatMayNotWriteIsPausedAndBuysNothing) {
    StartGame();
    auto& store = static_cast<MemorySettingsStore&>(game->store());
    // Gives enough money to buy with, so that the refused purchases below are due to the pause and
    // not to an empty purse.
    Do("dev MainWindow AddMoney");
    Frames(2);
    // Exported while the store is healthy, so the import below is given a good code and can fail
    // only because of the notice.
    const std::string code = nlohmann::json::parse(Do("export"))["code"];
    store.SetHealth(StoreHealth::InUse);
    Frames(1);
    EXPECT_TRUE(Shown("InUseNotice"));
    EXPECT_FALSE(Shown("SaveStatusBanner"));
    EXPECT_EQ(Node("InUseNotice/Panel/Text")["text"], "Busker is open in another window");
    EXPECT_EQ(Node("InUseNotice/PlayHere/Caption")["text"], "Play here");
    EXPECT_EQ(app().time().timeScale, 0);

    const nlohmann::json before = State();
    // The two seconds at the end also show that no income arrives while the time scale is 0.
    Do("click LevelObjects\nclick LevelSpeed\nclick LevelFans\ntap 540 1500\nrun 2");
    const nlohmann::json after = State();
    EXPECT_EQ(after["upgrades"], before["upgrades"]);
    EXPECT_EQ(after["money"], before["money"]);
    EXPECT_EQ(mm().CurrentTapSpeed, 0) << "the tap lands on the notice";
    // Empties the captured output, so the sentence found below must come from the import.
    out.str("");
    EXPECT_FALSE(driver->Execute("import " + code));
    EXPECT_NE(out.str().find("Busker is open in another window: Play here first"), std::string::npos) << out.str();

    store.SetHealth(StoreHealth::Ok);
    Frames(1);
    EXPECT_FALSE(Shown("InUseNotice"));
    EXPECT_EQ(app().time().timeScale, 1);
    // The same click that did nothing under the notice now buys the first upgrade of the first
    // world.
    Do("click LevelObjects");
    EXPECT_EQ(State()["upgrades"][0][0], 1);
}

}  // namespace

namespace {

// A save that does not read: the player is told once, at that start, can copy the kept text as it
// was stored, and closes the notice; the next start has nothing to tell.
TEST_F(SaveStatusTest, AnUnreadableSaveIsToldAndItsTextCanBeCopied) {
    TempDir dir("busker-unread");
    const std::string broken = "{\"Worlds\": [unreadable";
    {
        // The inner block closes this store before the game opens the same folder.
        SqliteSettingsStore store(dir.path().string());
        store.SetString(Storage::kKey, broken);
        store.Save();
        // Save does not wait for the disk, so the test must, or the game could start before the
        // broken text is there.
        ASSERT_TRUE(store.WaitUntilStored(std::chrono::seconds(5)));
    }
    StartGame(nullptr, dir.path().string());
    EXPECT_TRUE(Shown("UnreadSaveNotice"));
    EXPECT_EQ(Node("UnreadSaveNotice/Text")["text"],
              "Your saved game could not be read.\nIt is kept safe;\na new game has started");
    // The starting money of a new save: the broken text gave nothing to the game that runs now.
    EXPECT_EQ(State()["money"][0], 500);
    Do("click UnreadSaveNotice/CopyButton");
    // The clipboard gets the stored text unchanged, broken as it is, since a repaired or shortened
    // copy would be no use for recovery.
    EXPECT_EQ(game->clipboard().text_, broken);
    EXPECT_EQ(Node("UnreadSaveNotice/Text")["text"],
              "Copied:\nkeep the text somewhere safe to have your game recovered");
    // Makes the next copy fail; the notice must then replace its earlier success text and say
    // where the save still lies.
    game->clipboard().refuse = true;
    Do("click UnreadSaveNotice/CopyButton");
    EXPECT_EQ(Node("UnreadSaveNotice/Text")["text"], "It could not be copied:\nthe text is kept in the game's storage");
    Do("click UnreadSaveNotice/CloseButton");
    EXPECT_FALSE(Shown("UnreadSaveNotice"));
    // The restart uses the same folder, so the notice stays away because the game has dealt with
    // the broken save, not because the storage is new.
    Do("restart\nstep");
    EXPECT_FALSE(Shown("UnreadSaveNotice"));
}

}  // namespace
