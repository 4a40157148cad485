// The balance simulator: its runs replay exactly through the driver, a configuration that walls the
// player in is reported as an open stall with its cause, and the executable writes what it promises.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Targets/headless/Driver.h"
#include "Targets/sim/SimOutput.h"
#include "Targets/sim/SimRun.h"
#include "Targets/sim/SimText.h"
#include "tests/HttpTestServer.h"
#include "tests/TestApp.h"
#include "tests/TempDir.h"

namespace {
using json = nlohmann::ordered_json;

// A file that cannot be opened gives an empty string, so a missing output shows up in the caller's
// comparison or parse.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The model name must be one that Find knows, because the result is dereferenced unchecked. The
// fixed seed makes a run repeatable.
SimSettings Settings(const std::string& model, double hours, const std::filesystem::path& data) {
    SimSettings s;
    s.assetsDir = BUSKER_ASSETS_DIR;
    s.model = *PlayerModel::Find(model);
    s.hours = hours;
    s.seed = 11;
    s.dataDir = data.string();
    return s;
}

TEST(SimTest, ARunWithTapsVideosAndTimeAwayReplaysThroughTheDriverToTheSameState) {
    TempDir simData("busker-sim-run"), replayData("busker-sim-replay");
    SimSettings s = Settings("casual", 0.2, simData.path());
    // Short bouts, so the run holds a return with welcome-back pay.
    s.model.boutMinutes = 2;
    s.model.awayMinutes = 5;
    std::ostringstream script;
    s.script = &script;
    const RunResult run = SimRun(s).Run();
    ASSERT_NE(script.str().find("restart 300"), std::string::npos);
    ASSERT_NE(script.str().find("ad reward"), std::string::npos);
    ASSERT_NE(script.str().find("tap "), std::string::npos);
    EXPECT_GT(run.finalState["level"].get<int>(), 3);

    SimSettings replay = s;
    replay.dataDir = replayData.path().string();
    NativeGame game(SimRun::Options(replay), SimRun::Setup());
    game.Start();
    std::ostringstream answers;
    Driver driver(game, answers);
    std::istringstream lines(script.str());
    std::string line;
    while (std::getline(lines, line)) {
        answers.str("");
        ASSERT_TRUE(driver.Execute(line)) << line << " -> " << answers.str();
    }
    EXPECT_EQ(json::parse(answers.str()), run.finalState);
}

// A closed stall counts the play between its two steps: all of its span for a player who never leaves,
// the span less whole times away for one who does.
TEST(SimTest, AClosedStallsPlayedTimeIsItsSpanLessTheTimeAway) {
    for (const double away : {0.0, 5.0}) {
        TempDir data("busker-sim-stalls");
        SimSettings s = Settings("casual", 0.25, data.path());
        s.model.boutMinutes = away > 0 ? 2 : 0;
        s.model.awayMinutes = away;
        const RunResult run = SimRun(s).Run();
        int closed = 0, awayInside = 0;
        for (const Stall& stall : run.stalls) {
            if (stall.open) continue;
            ++closed;
            const double outside = stall.end - stall.start - stall.played;
            ASSERT_GE(stall.played, 1) << stall.waitingFor;
            if (away == 0) {
                EXPECT_NEAR(outside, 0, 1e-6) << stall.waitingFor << " from " << stall.start;
            } else {
                const double times = outside / (away * 60);
                EXPECT_NEAR(times, std::round(times), 1e-6) << stall.waitingFor << " from " << stall.start;
                awayInside += times > 0.5;
            }
        }
        EXPECT_GT(closed, 5);
        if (away > 0) EXPECT_GT(awayInside, 0) << "no stall held a time away";
    }
}

// With one level of everything and the worlds a level apart, a run reaches the last world in seconds:
// the bot tours once it has bought all there is there, and the run counts it everywhere it reports.
TEST(SimTest, TheBotToursOnceTheLastWorldHasNothingLeftToBuy) {
    TempDir files("busker-sim-tours");
    std::ifstream in(std::string(BUSKER_ASSETS_DIR) + "/StaticData.json");
    json config = json::parse(in);
    for (int w = 0; w < 3; ++w) {
        config["WorldsStatic"][w]["UpgradesStatic"] = {
            {"MaxLevelObjects", 1}, {"MaxLevelSpeed", 1}, {"MaxLevelFans", 1}};
        config["WorldsStatic"][w]["WorldRequestLevel"] = w + 1;
    }
    const std::filesystem::path path = files.path() / "short.json";
    std::ofstream(path) << config.dump(2);
    for (const bool tours : {true, false}) {
        TempDir data("busker-sim-tour-run");
        SimSettings s = Settings("active", 0.15, data.path());
        s.configPath = path.string();
        s.tours = tours;
        const RunResult run = SimRun(s).Run();
        if (!tours) {
            EXPECT_TRUE(run.tours.empty());
            EXPECT_EQ(run.finalState["tour"]["tours"], 0);
            continue;
        }
        ASSERT_GE(run.tours.size(), 2u);
        EXPECT_EQ(run.finalState["tour"]["tours"], run.tours.size());
        EXPECT_GT(run.tours[0].stars, 0);
        // Each tour starts again in the first world, where a purchase follows at once.
        EXPECT_GE(run.arrivals.size(), 3 * run.tours.size());
        EXPECT_EQ(run.samples.back().tours, static_cast<int>(run.tours.size()));
        EXPECT_GT(run.samples.back().milestones, 0);
        std::ostringstream csv, report;
        WriteCsv(run, csv);
        WriteReport({run}, report);
        EXPECT_NE(csv.str().find(",income_per_min,milestones,tours\n"), std::string::npos);
        EXPECT_NE(report.str().find("tour 1: +" + std::to_string(run.tours[0].stars) + " stars"), std::string::npos);
        EXPECT_NE(report.str().find("milestone: "), std::string::npos);
    }
}

// A bot watches thousands of videos: none of them may be reported as revenue. The same impression in
// a game with the network on reaches the collector, so the server would have seen it.
TEST(SimTest, ASimulatedGamesAdRevenueReachesNoCollector) {
    HttpTestServer collector;
    collector.Answer("/rt-revenue-api/", 200, "stored");
    for (bool network : {true, false}) {
        TempDir data("busker-sim-offline");
        AppOptions o = SimRun::Options(Settings("active", 0.01, data.path()));
        o.revenueUrl = collector.url();
        GameSetup setup = SimRun::Setup();
        setup.network = network;
        NativeGame game(o, setup);
        game.Start();
        std::ostringstream answers;
        Driver driver(game, answers);
        ASSERT_TRUE(driver.Execute("step"));
        ASSERT_TRUE(driver.Execute("ad revenue 0.5 House exact"));
        const size_t before = collector.Count();
        const bool reached =
            PollUntil([&] { game.Step(1.f / 60); }, [&] { return collector.Count() > before; },
                      std::chrono::milliseconds(network ? 30000 : 1000));  // a loaded machine is slow to send
        EXPECT_EQ(reached, network);
    }
}

TEST(SimTest, AWorldThatOpensAboveTheLastLevelOfExperienceIsTheLongestOpenStallWithItsCause) {
    TempDir data("busker-sim-walled"), files("busker-sim-files");
    std::ifstream in(std::string(BUSKER_ASSETS_DIR) + "/StaticData.json");
    json config = json::parse(in);
    config["WorldsStatic"][1]["WorldRequestLevel"] = 40;
    const std::filesystem::path path = files.path() / "walled.json";
    std::ofstream(path) << config.dump(2);

    SimSettings s = Settings("active", 0.1, data.path());
    s.configPath = path.string();
    s.configName = "walled";
    const RunResult run = SimRun(s).Run();
    const std::vector<Stall> ranked = run.RankedStalls();
    ASSERT_FALSE(ranked.empty());
    EXPECT_TRUE(ranked.front().open);
    EXPECT_GT(ranked.front().played, 2 * 60);
    EXPECT_EQ(ranked.front().waitingFor,
              "nothing: every upgrade of Old Town is maxed, experience from coins stops at level 10 and Harbour "
              "opens at level 40");
    EXPECT_EQ(run.finalState["world"], 0);
    EXPECT_EQ(run.finalState["level"], 9);

    // The report ranks it first and the chart marks it, with nothing fetched from elsewhere.
    std::ostringstream report, chart;
    WriteReport({run}, report);
    WriteChart({run}, "walled", chart);
    EXPECT_NE(report.str().find("1. " + DurationText(ranked.front().played) + " of play"), std::string::npos);
    EXPECT_NE(chart.str().find("waiting for nothing: every upgrade of Old Town is maxed"), std::string::npos);
    for (const char* outside : {"<script src", "<link", "<img", "http://", "https://"})
        EXPECT_EQ(chart.str().find(outside), std::string::npos) << outside;
}

TEST(SimTest, TheExecutableRunsEveryModelAgainstASecondConfigurationAndWritesItsFiles) {
    TempDir out("busker-sim-out");
    const std::filesystem::path other = out.path() / "fewer-fans.json";
    std::ifstream in(std::string(BUSKER_ASSETS_DIR) + "/StaticData.json");
    json config = json::parse(in);
    config["WorldsStatic"][0]["UpgradesStatic"]["MaxLevelFans"] = 2;
    std::ofstream(other) << config.dump(2);

    // A few processes at a time: the other tests run beside this one.
    const std::string command = std::string(BUSKER_BINARY_DIR) +
                                "/busker-sim --hours 0.01 --sample 2 --seeds 2 --jobs 3 --out " + out.path().string() +
                                " --compare " + other.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* config : {"shipped", "fewer-fans"})
        for (const char* model : {"idle", "casual", "active"})
            for (int seed : {1, 2}) {
                const std::string label = std::string(config) + "-" + model + "-cheapest-s" + std::to_string(seed);
                const std::string csv = Read(out.path() / (label + ".csv"));
                EXPECT_EQ(csv.rfind("time_s,played_s,world,level,experience,money_0,money_1,money_2,objects_0,", 0), 0u)
                    << label;
                EXPECT_GT(std::count(csv.begin(), csv.end(), '\n'), 5) << label;
            }
    const std::string chart = Read(out.path() / "chart.html");
    EXPECT_NE(chart.find("shipped (solid) against fewer-fans (dashed)"), std::string::npos);
    EXPECT_NE(chart.find("stroke-dasharray"), std::string::npos);
    EXPECT_NE(Read(out.path() / "report.md").find("## fewer-fans-active-cheapest-s2"), std::string::npos);

    // The game itself replays a run's script to the state the run ended in.
    const std::filesystem::path answers = out.path() / "answers.txt";
    const std::string replay =
        std::string(BUSKER_BINARY_DIR) + "/busker --headless --game-clock --seed 2 --revenue-url " + kNoRevenueServer +
        " --config " + other.string() + " --data-dir " + (out.path() / "replay-data").string() + " --script " +
        (out.path() / "fewer-fans-active-cheapest-s2.script").string() + " >" + answers.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(replay.c_str()), 0);
    const json run = json::parse(Read(out.path() / "fewer-fans-active-cheapest-s2.json"));
    std::string last, line;
    std::istringstream lines(Read(answers));
    while (std::getline(lines, line)) last = line;
    EXPECT_EQ(json::parse(last), run["final"]);

    EXPECT_NE(std::system((std::string(BUSKER_BINARY_DIR) + "/busker-sim --models lazy >/dev/null 2>&1").c_str()), 0);
}
}  // namespace
