#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "Host/Native/SqliteSettingsStore.h"
#include "tests/TempDir.h"
#include "tests/tools/StoreCrashText.h"

namespace fs = std::filesystem;

namespace {
// Starts the writer, lets it run `ms`, kills it with SIGKILL. False when it ended any other way.
bool RunAndKill(const std::string& tool, const std::string& dir, int ms, std::string& how) {
    // Everything exec needs is built before fork: the child may only exec or _exit.
    std::vector<char*> argv = {const_cast<char*>(tool.c_str()), const_cast<char*>(dir.c_str()), nullptr};
    const pid_t pid = fork();
    if (pid < 0) {
        how = "fork failed";
        return false;
    }
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    how = WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                            : "died of signal " + std::to_string(WTERMSIG(status));
    return false;
}

TEST(StoreCrash, KilledWriterAlwaysLeavesTheLastCompleteSave) {
    const std::string tool = BUSKER_BINARY_DIR "/tests/store_crash_child";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    TempDir dir("busker-crash");
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    // A loaded machine (or the sanitizers) can take longer than 60 ms to reach the first save: find how
    // long a writer needs here, so that kills still fall both before and after its saves.
    int needMs = 60;
    for (;; needMs *= 2) {
        std::string how;
        ASSERT_TRUE(RunAndKill(tool, dir.path().string(), needMs, how)) << "the writer " << how;
        if (SqliteSettingsStore(dir.path().string()).GetString("gamedata")) break;
        ASSERT_LT(needMs, 8000) << "the writer never saved";
    }
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    std::uniform_int_distribution<int> lifetimeMs(5, std::max(60, 2 * needMs));

    long long lastN = -1;
    int runsThatSaved = 0;
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::string how;
        ASSERT_TRUE(RunAndKill(tool, dir.path().string(), lifetimeMs(rng), how)) << "the writer " << how;

        SqliteSettingsStore store(dir.path().string());
        const auto text = store.GetString("gamedata");
        if (!text) {
            ASSERT_EQ(lastN, -1) << "a save was there after an earlier kill and is gone now";
            continue;
        }
        const auto json = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << "the stored text does not parse whole";
        const long long n = json.at("n").get<long long>();
        ASSERT_EQ(json.at("sum").get<uint64_t>(), CrashSum(n, json.at("pad").get<std::string>()));
        ASSERT_EQ(*text, CrashSave(n));
        ASSERT_GE(n, lastN) << "an older save came back";
        if (n > lastN) ++runsThatSaved;
        lastN = n;
    }
    // Most runs live long enough to save (even under ASan); with hardly any, the test proves little.
    EXPECT_GT(runsThatSaved, 20);
    std::printf("%d of 200 killed runs (5 to %d ms) had saved; last counter %lld\n", runsThatSaved,
                std::max(60, 2 * needMs), lastN);
}
}  // namespace
