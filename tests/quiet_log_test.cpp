// What busker writes to standard error while a player plays: nothing, unless something goes wrong;
// the game's own diagnostics only with --verbose.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/TempDir.h"

namespace {

// Ten minutes of a busy player: four taps a second on the street, the three upgrades tried every
// ten seconds (bought or refused), a bonus video watched and paid for.
std::string TenMinutesOfPlay() {
    std::string script = "ad ready\nrun 2\nad show\nstep\nad reward\nrun 1\nad revenue 0.25 House exact\n";
    for (int second = 0; second < 600; ++second) {
        for (int i = 0; i < 4; ++i) script += "tap 540 1100\nrun 0.25\n";
        if (second % 10 == 0) script += "tap 200 400\ntap 540 400\ntap 880 400\n";
    }
    return script;
}

struct Played {
    int status = -1;
    std::string err;
};

Played Play(const std::string& options) {
    TempDir dir("busker-quiet");
    const std::string script = (dir.path() / "play.txt").string(), err = (dir.path() / "err.txt").string();
    std::ofstream(script) << TenMinutesOfPlay();
    // A revenue address nobody answers: the report goes nowhere and says nothing.
    const std::string command = std::string(BUSKER_BINARY_DIR) + "/busker --headless --seed 3 --data-dir " +
                                (dir.path() / "data").string() + " --revenue-url http://127.0.0.1:9 --script " +
                                script + " " + options + " >/dev/null 2>" + err;
    Played run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    run.err = text.str();
    return run;
}

}  // namespace

TEST(QuietLog, TenMinutesOfPlayWriteNothingToStandardErrorAndVerboseTellsEverything) {
    const Played quiet = Play("");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");

    const Played verbose = Play("--verbose");
    EXPECT_EQ(verbose.status, 0);
    for (const char* line : {"error: AdsController: ad SDK initialised\n", "info: haptics: light impact\n",
                             "info: bonusbuttonview check videoloaded=", "info: reward granted\n",
                             "error: AdsController: revenue report http://127.0.0.1:9/"})
        EXPECT_NE(verbose.err.find(line), std::string::npos) << line << "\n" << verbose.err.substr(0, 2000);
}
