// Two games on one data directory, each a `busker --headless` of its own: one writes, the other
// waits under its notice and takes over when the first lets go, quits, crashes or loses its lock.
// No purchase confirmed on either screen is lost.
#include <filesystem>
#include <nlohmann/json.hpp>

#include "Host/Native/SqliteSettingsStore.h"
#include "Scripts/Data/SaveData.h"
#include "Scripts/Managers/Storage.h"
#include "tests/HeadlessProcess.h"
#include "tests/TempDir.h"

namespace {

namespace fs = std::filesystem;

class Game {
public:
    // The first frame starts the interface.
    explicit Game(const std::string& data) : process_(data) { Do("step"); }

    nlohmann::json Ask(const std::string& command) {
        process_.Send(command + "\n");
        return nlohmann::json::parse(process_.Answer(), nullptr, false);
    }
    // Runs the lines and waits until they are done: the other game's next command comes after them.
    void Do(const std::string& lines) {
        process_.Send(lines + "\nstate\n");
        for (std::string line = process_.Answer(); !line.empty(); line = process_.Answer())
            if (line.find("\"world\"") != std::string::npos) return;
        ADD_FAILURE() << "no answer to " << lines;
    }
    nlohmann::json State() { return Ask("state"); }
    bool Waiting() { return State()["storage"] == "in use by another game"; }
    bool NoticeShown() { return Ask("get InUseNotice")["active"] == true; }
    // The objects upgrade of Old Town as this game's screen shows it.
    int Objects() { return State()["upgrades"][0][0].get<int>(); }
    // A purchase as the player makes it; the answer is what the screen then shows.
    int Buy() {
        Do("dev MainWindow AddMoney\nstep\nclick LevelObjects");
        return Objects();
    }
    void Quit() {
        process_.Send("quit\n");
        EXPECT_GE(process_.Exit(30), 0) << "it ends, not crashes";
    }
    void Crash() {
        process_.Signal(SIGKILL);
        process_.Exit(30);
    }

private:
    HeadlessProcess process_;
};

int StoredObjects(const std::string& data) {
    SqliteSettingsStore store(data);
    std::optional<SaveData> save = SaveData::FromJson(store.GetString(Storage::kKey).value_or(""));
    return save ? save->Worlds[0].Upgrades.LevelCountObjects : -1;
}

// The writer commits a purchase a moment after the screen shows it: waits up to a few seconds for it.
bool StoredSoon(const std::string& data, int objects) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (StoredObjects(data) != objects) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class OneWriterTest : public ::testing::Test {
protected:
    TempDir dir{"busker-writer"};
    std::string data = (dir.path() / "data").string();
};

// The second waits, paused, and buys nothing; when the first quits (or crashes) it takes over within a
// second of its frames and plays on from what the first saved.
TEST_F(OneWriterTest, TheSecondGameWaitsAndTakesOverWhenTheFirstEnds) {
    for (bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "the first crashes" : "the first quits");
        fs::remove_all(data);
        Game first(data);
        ASSERT_EQ(first.Buy(), 1);
        ASSERT_TRUE(StoredSoon(data, 1));
        Game second(data);
        EXPECT_TRUE(second.Waiting());
        EXPECT_TRUE(second.NoticeShown());
        EXPECT_EQ(second.Ask("get InUseNotice/Panel/Text")["text"], "Busker is open in another window");
        EXPECT_EQ(second.Objects(), 1) << "it shows the player's progress";
        EXPECT_EQ(second.Buy(), 1) << "a game that may not write never buys";
        EXPECT_NE(second.Ask("import x").dump().find("error"), std::string::npos);

        EXPECT_EQ(first.Buy(), 2);
        ASSERT_TRUE(StoredSoon(data, 2));
        if (crash) first.Crash();
        else first.Quit();
        second.Do("run 1");
        EXPECT_FALSE(second.Waiting());
        EXPECT_FALSE(second.NoticeShown());
        EXPECT_EQ(second.Objects(), 2) << "it reads what the first saved";
        EXPECT_EQ(second.Buy(), 3);
        second.Quit();
        EXPECT_EQ(StoredObjects(data), 3);
    }
}

// "Play here" asks the writing game to let go: it saves, waits under the notice, and can ask back.
TEST_F(OneWriterTest, PlayHereMovesTheRightToWriteBothWays) {
    Game first(data);
    Game second(data);
    EXPECT_EQ(first.Buy(), 1);
    ASSERT_TRUE(StoredSoon(data, 1));
    second.Do("click InUseNotice/PlayHere\nrun 0.5");
    first.Do("run 0.5");
    EXPECT_TRUE(first.Waiting());
    EXPECT_TRUE(first.NoticeShown());
    EXPECT_EQ(first.Buy(), 1);
    second.Do("run 0.5");
    EXPECT_FALSE(second.Waiting());
    EXPECT_EQ(second.Objects(), 1);
    EXPECT_EQ(second.Buy(), 2);

    first.Do("click InUseNotice/PlayHere\nrun 0.5");
    second.Do("run 0.5");
    EXPECT_TRUE(second.Waiting());
    first.Do("run 0.5");
    EXPECT_FALSE(first.Waiting());
    EXPECT_EQ(first.Objects(), 2);
    EXPECT_EQ(first.Buy(), 3);
    // The one that waits quits first: nothing of it reaches the disk.
    second.Quit();
    first.Quit();
    EXPECT_EQ(StoredObjects(data), 3);
}

// The lock file deleted under a running game: the game makes it again at its next look, so a game
// started after that waits; one started before that takes the directory, and the first then stops
// before its next purchase rather than after it.
TEST_F(OneWriterTest, ALockFileDeletedUnderTheGameStillHoldsTheDirectory) {
    const fs::path lock = fs::path(data) / "settings.lock";
    {
        Game first(data);
        EXPECT_EQ(first.Buy(), 1);
        ASSERT_TRUE(StoredSoon(data, 1));
        fs::remove(lock);
        first.Do("run 0.5");
        Game second(data);
        EXPECT_TRUE(second.Waiting());
        EXPECT_EQ(first.Buy(), 2);
        first.Quit();
        second.Do("run 1");
        EXPECT_EQ(second.Objects(), 2);
        second.Quit();
    }
    Game first(data);
    EXPECT_EQ(first.Buy(), 3);
    ASSERT_TRUE(StoredSoon(data, 3));
    fs::remove(lock);
    Game second(data);
    EXPECT_FALSE(second.Waiting()) << "no game held the directory's lock file";
    EXPECT_EQ(second.Objects(), 3);
    EXPECT_EQ(first.Buy(), 3) << "the purchase is refused, not made and lost";
    EXPECT_TRUE(first.Waiting());
    EXPECT_EQ(second.Buy(), 4);
    first.Quit();
    second.Quit();
    EXPECT_EQ(StoredObjects(data), 4);
}

}  // namespace
