// The pace goals: a goals file that is wrong says where, each measure reads the runs the way its text
// promises, and `busker-sim --goals` fails when a goal does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Targets/sim/PaceGoals.h"
#include "tests/TempDir.h"

namespace {
std::string Goals(const std::string& goal) {
    return R"({"Hours": 10, "Seeds": [1, 2], "Policy": "cheapest", "Goals": [)" + goal + "]}";
}

TEST(PaceGoalsTest, AFileThatIsWrongNamesTheGoalAndTheField) {
    const struct {
        std::string text, message;
    } cases[] = {
        {"[]", "the file: must be an object"},
        {R"({"Hours": 10, "Seeds": [1], "Goals": [], "Speed": 2})", "unknown key Speed"},
        {R"({"Hours": 0, "Seeds": [1], "Goals": []})", "Hours must be above 0"},
        {R"({"Hours": 1, "Seeds": [-1], "Goals": []})", "Seeds: each seed must be a whole number"},
        {R"({"Hours": 1, "Seeds": [1], "Policy": "richest", "Goals": []})", "unknown policy richest"},
        {Goals(R"({"Text": "t", "Measure": "Fastest", "Models": ["idle"], "AtMost": 1})"),
         "goal 1: unknown Measure \"Fastest\""},
        {Goals(R"({"Text": "t", "Measure": "Tours", "Models": ["lazy"], "AtLeast": 1})"), "goal 1: unknown model"},
        {Goals(R"({"Text": "t", "Measure": "Tours", "Models": ["idle"]})"), "goal 1: needs AtLeast or AtMost"},
        {Goals(R"({"Text": "t", "Measure": "Tours", "Models": ["idle"], "AtMost": -2})"), "AtMost must be a number"},
        {Goals(R"({"Text": "t", "Measure": "TourSpeedup", "Models": ["idle"], "AtLeast": 0.2})"),
         "goal 1: needs Tours"},
        {Goals(R"({"Text": "t", "Measure": "Tours", "Models": ["idle"], "WithinMinutes": 601, "AtLeast": 1})"),
         "WithinMinutes goes past the runs' Hours"},
    };
    for (const auto& c : cases) {
        try {
            PaceGoals::Parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The shipped goals read, and name every model.
    const PaceGoals shipped = PaceGoals::LoadFile(std::string(BUSKER_ASSETS_DIR) + "/PaceGoals.json");
    EXPECT_EQ(shipped.Models(), (std::vector<std::string>{"idle", "casual", "active"}));
}

// Two hours of an active player: tours at 40, 70 and 90 minutes of play, a stall from minute 20 to 29,
// and three worlds, one of them left without a purchase.
RunResult Fixture() {
    RunResult r;
    r.label = "fixture-active";
    r.model = "active";
    r.hours = 2;
    r.playedSeconds = 7200;
    r.samples = {{0, 0}, {3600, 3600}, {7200, 7200}};
    r.steps = {{30, 30}, {100, 100}, {150, 150}, {560, 560}};
    r.stalls = {{1200, 1740, 540, "level 9", false}, {7000, 7200, 200, "speed 4 in Old Town", true}};
    r.arrivals = {{0, 0, 0, 5}, {300, 300, 300, 75}, {900, 900, 900, -1}, {3600, 3600, 3600, 2}};
    r.tours = {{2400, 2400, 4}, {4200, 4200, 6}, {5400, 5400, 9}};
    return r;
}

TEST(PaceGoalsTest, EachMeasureReadsTheRunsAsItsTextSays) {
    const RunResult run = Fixture();
    const struct {
        const char* goal;
        bool pass;
        const char* shown;
    } cases[] = {
        // Steps at 30, 100, 150 and 560 s: the longest gap is 560 - 150; the window's open end counts too.
        {R"("Measure": "LongestGap", "WithinMinutes": 10, "AtMost": 7)", true, "6 min 50 s"},
        {R"("Measure": "LongestGap", "WithinMinutes": 20, "AtMost": 7)", false, "10 min 40 s"},
        {R"("Measure": "LongestStall", "WithinMinutes": 60, "AtMost": 9)", true, "9 min 00 s"},
        {R"("Measure": "LongestStall", "WithinMinutes": 60, "AtMost": 8)", false, "9 min 00 s"},
        {R"("Measure": "FirstTour", "AtLeast": 30, "AtMost": 90)", true, "40 min 00 s"},
        {R"("Measure": "FirstTour", "AtLeast": 45)", false, "40 min 00 s"},
        // 30 min after 40 is 25 % faster, 20 after 30 a third.
        {R"("Measure": "TourSpeedup", "Tours": 3, "AtLeast": 0.25)", true, "25 % faster"},
        {R"("Measure": "TourSpeedup", "Tours": 4, "AtLeast": 0.25)", false, "none"},
        {R"("Measure": "Tours", "WithinMinutes": 80, "AtLeast": 2)", true, "2 tours"},
        {R"("Measure": "Tours", "WithinMinutes": 80, "AtLeast": 3)", false, "2 tours"},
        // The third world had no purchase in the 45 min before the player left it.
        {R"("Measure": "WorldFirstPurchase", "WithinMinutes": 10, "AtMost": 1.5)", true, "1 min 15 s"},
        {R"("Measure": "WorldFirstPurchase", "AtMost": 1.5)", false, "45 min 00 s"},
    };
    for (const auto& c : cases) {
        const std::string entry = std::string(R"({"Text": "t", "Models": ["active"], )") + c.goal + "}";
        const PaceGoal goal = PaceGoals::Parse(Goals(entry)).goals.at(0);
        const GoalResult result = CheckGoal(goal, {run});
        EXPECT_EQ(result.pass, c.pass) << c.goal;
        EXPECT_EQ(result.shown, c.shown) << c.goal;
    }
    // A model with no run cannot pass, and a run of another model does not count.
    const PaceGoal idle =
        PaceGoals::Parse(Goals(R"({"Text": "t", "Models": ["idle"], "Measure": "Tours", "AtLeast": 0})")).goals.at(0);
    EXPECT_FALSE(CheckGoal(idle, {run}).pass);
}

TEST(PaceGoalsTest, TheSimulatorExitsWithFailureWhenAGoalFailsAndPrintsEachFigure) {
    TempDir out("busker-sim-goals");
    auto run = [&](const std::string& bound) {
        const std::filesystem::path file = out.path() / "goals.json";
        std::ofstream(file) << R"({"Hours": 0.02, "Seeds": [3], "Goals": [
            {"Text": "Old Town's first purchase at once", "Measure": "WorldFirstPurchase", "Models": ["idle"], "AtMost": 0.1},
            {"Text": "A tour in a minute", "Measure": "Tours", "Models": ["idle"], "AtLeast": )"
                            << bound << "}]}";
        const std::string command = std::string(BUSKER_BINARY_DIR) + "/busker-sim --goals " + file.string() +
                                    " --jobs 1 --out " + (out.path() / "runs").string() + " >" +
                                    (out.path() / "printed.txt").string() + " 2>/dev/null";
        const int status = std::system(command.c_str());
        std::ifstream in(out.path() / "printed.txt");
        std::stringstream printed;
        printed << in.rdbuf();
        return std::make_pair(WEXITSTATUS(status), printed.str());
    };
    const auto [failed, failures] = run("1");
    EXPECT_EQ(failed, 1);
    EXPECT_NE(failures.find("PASS  Old Town's first purchase at once [idle]: 0 min 00 s (shipped-idle-cheapest-s3)"),
              std::string::npos)
        << failures;
    EXPECT_NE(failures.find("FAIL  A tour in a minute [idle]: 0 tours"), std::string::npos) << failures;
    EXPECT_EQ(run("0").first, 0);
    // The goals choose the runs: a command line that also does is refused.
    const std::string both = std::string(BUSKER_BINARY_DIR) + "/busker-sim --goals " +
                             (out.path() / "goals.json").string() + " --hours 1 >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(both.c_str())), 2);
}
}  // namespace
