// The headless game as a program, its driver fed over a pipe: what reaches the disk when the input
// ends or a quit signal comes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Host/Native/SqliteSettingsStore.h"
#include "Scripts/Data/SaveData.h"
#include "Scripts/Managers/Storage.h"
#include "tests/HeadlessProcess.h"
#include "tests/TempDir.h"

namespace {

double StoredMoney(const std::string& dataDir) {
    SqliteSettingsStore store(dataDir);
    std::optional<std::string> text = store.GetString(Storage::kKey);
    if (!text) return -1;
    std::optional<SaveData> save = SaveData::FromJson(*text);
    return save ? save->Worlds[0].Money : -1;
}

// Money that only the quit save can have written: no frame ran since it came.
double GiveUnsavedMoney(HeadlessProcess& game) {
    game.Send("step\ndev MainWindow AddMoney\nstate\n");
    const std::string state = game.Answer();
    auto j = nlohmann::json::parse(state, nullptr, false);
    if (j.is_discarded() || !j.contains("money")) return -1;
    return j["money"][0].get<double>();
}

// A game over a pipe on a data directory of its own, holding money that only its quit save can write.
struct UnsavedGame {
    TempDir dir{"busker-process"};
    std::string data = (dir.path() / "data").string();
    HeadlessProcess game{data};
    double money = game.started() ? GiveUnsavedMoney(game) : -1;
};

TEST(DriverProcess, QuitSignalsSaveAndEndAsTheEndOfInputDoes) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        UnsavedGame g;
        ASSERT_GT(g.money, 500);
        g.game.Signal(sig);  // the input stays open: only the signal can end it
        EXPECT_EQ(g.game.Exit(30), 0);
        EXPECT_EQ(StoredMoney(g.data), g.money);
    }
}

TEST(DriverProcess, AQuitSignalStopsALongRunBetweenFrames) {
    UnsavedGame g;
    ASSERT_GT(g.money, 500);
    g.game.Send("run 1000000\n");  // hours of frames
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    g.game.Signal(SIGTERM);
    EXPECT_EQ(g.game.Exit(30), 0);
    EXPECT_GE(StoredMoney(g.data), g.money);
}

TEST(DriverProcess, BytesThatAreNotUtf8GetAnErrorLineAndTheQuitSaveStillComes) {
    UnsavedGame g;
    ASSERT_GT(g.money, 500);
    g.game.Send("\xff\xfe\nget Money\xc3(\n");
    for (int i = 0; i < 2; ++i) {
        auto j = nlohmann::json::parse(g.game.Answer(), nullptr, false);  // refuses text that is not UTF-8
        ASSERT_FALSE(j.is_discarded());
        EXPECT_TRUE(j.contains("error"));
    }
    g.game.CloseInput();
    EXPECT_EQ(g.game.Exit(30), 1);  // a command failed
    EXPECT_EQ(StoredMoney(g.data), g.money);
}

TEST(DriverProcess, TheNativeGameLoadsNoneOfTheWindowsLibraries) {
    TempDir dir("busker-libraries");
    HeadlessProcess game((dir.path() / "data").string());
    ASSERT_TRUE(game.started());
    game.Send("step\nstate\n");
    ASSERT_NE(game.Answer(), "");
    std::ifstream maps("/proc/" + std::to_string(game.pid()) + "/maps");
    std::stringstream text;
    text << maps.rdbuf();
    ASSERT_NE(text.str().find("libc.so"), std::string::npos);
    for (const char* library : {"libSDL2", "libGLESv2", "libX11", "libwayland", "libpulse", "libasound"})
        EXPECT_EQ(text.str().find(library), std::string::npos) << library;
}

// A script that ends the reading side of the pipe early (`busker --headless | head -1`) must not take
// the unsaved progress with it.
TEST(DriverProcess, AReaderThatGoesAwayEndsTheRunWithTheQuitSave) {
    UnsavedGame g;
    ASSERT_GT(g.money, 500);
    g.game.CloseOutput();
    g.game.Send("state\n");         // its answer has nowhere to go; the input stays open
    EXPECT_EQ(g.game.Exit(30), 1);  // ended by the game, not by a signal
    EXPECT_EQ(StoredMoney(g.data), g.money);
}
}  // namespace
