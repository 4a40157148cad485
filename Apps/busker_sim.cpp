// busker-sim: the balance simulator. Plays the real game headless with bots of several player models,
// one process per run on all cores, and writes a CSV per run, a report and a chart to --out.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Version.h"
#include "Host/Native/InstallPaths.h"
#include "Engine/Log.h"
#include "Targets/sim/PaceGoals.h"
#include "Targets/sim/SimOutput.h"
#include "Targets/sim/SimRun.h"

namespace fs = std::filesystem;

namespace {
// Returns 2 so that main can end with the message in one statement. A code of 1 is left for runs
// or goals that failed. A lone --help also arrives here, as an option without a value.
int Usage(const std::string& problem) {
    std::cerr << "busker-sim: " << problem << "\n"
              << "usage: busker-sim [--hours H] [--seed N] [--seeds COUNT] [--models idle,casual,active]\n"
              << "                  [--policy cheapest,value] [--config FILE] [--compare OTHER.json]\n"
              << "                  [--progression FILE] [--out DIR] [--sample SECONDS] [--jobs N] [--tours on|off]\n"
              << "       busker-sim --goals FILE [--config FILE] [--progression FILE] [--out DIR] [--jobs N]\n"
              << "                  (the goals file sets the hours, seeds, models, policy and tours; exits 1 when a "
                 "goal fails)\n";
    return 2;
}

// Empty items are dropped, so "idle,,casual" gives two names.
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(item);
    return out;
}

// The label names all the files of a run, so it must differ between the jobs of one call.
// Otherwise two processes would write the same files.
struct Job {
    SimSettings settings;
    std::string label;
};

// In a child process: one run, its files, its log.
int RunJob(Job job, const fs::path& out, double* progress) {
    const fs::path log = out / (job.label + ".log");
    // From here on everything the child writes to stderr goes to the run's log. The parent shows
    // the end of that log if the run fails.
    if (!std::freopen(log.c_str(), "w", stderr)) return 1;
    Log::SetPrintLevel(LogLevel::Warning);
    // The process id keeps the saves of runs going on at the same time apart. Ids are reused, so
    // whatever an earlier process left under this name is removed before the run starts.
    const fs::path data = fs::temp_directory_path() / ("busker-sim-" + std::to_string(::getpid()));
    try {
        fs::remove_all(data);
        fs::create_directories(data);
        std::ofstream script(out / (job.label + ".script"));
        job.settings.dataDir = data.string();
        job.settings.script = &script;
        // The pointer leads into memory shared with the parent, which reads this share while the
        // run goes on.
        job.settings.progress = [progress](double share) { *progress = share; };
        RunResult result = SimRun(job.settings).Run();
        // The result cannot go back to the parent in memory, because this is another process. The
        // parent parses this file to get it.
        std::ofstream(out / (job.label + ".json")) << result.ToJson().dump();
        std::ofstream csv(out / (job.label + ".csv"));
        WriteCsv(result, csv);
        fs::remove_all(data);
        return script && csv ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "busker-sim: " << job.label << ": " << e.what() << "\n";
        std::error_code ignored;
        // The overload with an error code does not throw on a file system error, so a failed
        // cleanup does not replace the error being reported.
        fs::remove_all(data, ignored);
        return 1;
    }
}

// The bar shows the mean share over all runs, waiting ones included: four runs at 1, 0.5, 0.5 and
// 0 give 0.5, which fills 15 of the 30 places. The carriage return draws each bar over the last.
// Shares must stay between 0 and 1, or one of the two string lengths would go negative before its
// cast.
void DrawProgress(const double* progress, size_t jobs, size_t done, double seconds) {
    double sum = 0;
    for (size_t i = 0; i < jobs; ++i) sum += progress[i];
    const double share = sum / static_cast<double>(jobs);
    const int width = 30, filled = static_cast<int>(share * width);
    std::fprintf(stderr, "\r[%s%s] %3.0f%%  %zu/%zu runs  %.0f s ",
                 std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(width - filled), '.').c_str(), share * 100, done, jobs, seconds);
    std::fflush(stderr);
}

std::string LastLines(const fs::path& file, size_t count) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    std::string out;
    // With 20 lines and a count of 8 the output starts at index 12. The comparison comes first
    // because the subtraction is unsigned and would wrap for a short file.
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) out += lines[i] + "\n";
    return out;
}
}  // namespace

int main(int argc, char** argv) {
    double hours = 1, sample = 10;
    unsigned long long seed = 1;
    int seeds = 1;
    // hardware_concurrency may return 0 when the number is not known, and then one run at a time
    // is used.
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::string> models = {"idle", "casual", "active"};
    std::vector<std::string> policies = {"cheapest"};
    std::string config, compare, progression, goalsFile, out = "sim-out";
    bool tours = true;
    bool runsGiven = false;  // hours, seeds, models or policy on the command line
    // Handled before the loop, which expects a value after every option.
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::cout << "busker-sim " << BuskerVersion() << "\n";
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage(a == "--help" ? "the balance simulator" : a + " needs a value");
        const std::string v = argv[++i];
        try {
            // Remembered because a goals file sets these itself. Main refuses the two together
            // rather than drop what was typed.
            if (a == "--hours" || a == "--seed" || a == "--seeds" || a == "--models" || a == "--policy" ||
                a == "--tours")
                runsGiven = true;
            if (a == "--hours") hours = std::stod(v);
            else if (a == "--seed") seed = std::stoull(v);
            else if (a == "--seeds") seeds = std::stoi(v);
            else if (a == "--sample") sample = std::stod(v);
            else if (a == "--jobs") jobs = std::stoi(v);
            else if (a == "--models") models = SplitList(v);
            else if (a == "--policy") policies = SplitList(v);
            else if (a == "--config") config = v;
            else if (a == "--compare") compare = v;
            else if (a == "--progression") progression = v;
            else if (a == "--out") out = v;
            else if (a == "--goals") goalsFile = v;
            else if (a == "--tours" && (v == "on" || v == "off")) tours = v == "on";
            else return Usage("unknown option " + a);
        } catch (const std::exception&) { return Usage("bad value for " + a + ": " + v); }
    }
    // Written as !(x > 0) so that NaN, which stod accepts as text, is refused too. The test x <= 0
    // would let it through.
    if (!(hours > 0) || !(sample > 0) || seeds < 1 || jobs < 1)
        return Usage("hours, sample, seeds and jobs must be positive");
    // The names from the command line are checked before any run starts, since the job loop
    // dereferences what Find and FindPolicy return without a test.
    for (const std::string& m : models)
        if (!PlayerModel::Find(m)) return Usage("unknown model " + m + " (idle, casual, active)");
    for (const std::string& p : policies)
        if (!FindPolicy(p)) return Usage("unknown policy " + p + " (cheapest, value)");
    for (const std::string& file : {config, compare, progression, goalsFile})
        if (!file.empty() && !fs::is_regular_file(file)) return Usage("cannot read " + file);
    std::optional<PaceGoals> goals;
    std::vector<unsigned long long> seedList;
    seedList.reserve(static_cast<size_t>(seeds));
    // Seeds are consecutive: --seed 7 --seeds 3 runs 7, 8 and 9.
    for (int k = 0; k < seeds; ++k) seedList.push_back(seed + static_cast<unsigned long long>(k));
    if (!goalsFile.empty()) {
        if (runsGiven || !compare.empty())
            return Usage(
                "--goals sets the runs itself: no --hours, --seed(s), --models, --policy, --tours or --compare");
        try {
            goals = PaceGoals::LoadFile(goalsFile);
        } catch (const std::exception& e) { return Usage(e.what()); }
        // The goals replace the defaults here, while sample, jobs, config and progression still
        // come from the command line.
        hours = goals->hours;
        seedList = goals->seeds;
        models = goals->Models();
        policies = {goals->policy};
        tours = goals->tours;
    }

    // The configurations to run: the one given (or the shipped one), and the one to compare with.
    std::vector<std::pair<std::string, std::string>> configs;  // name, path
    configs.push_back({config.empty() ? "shipped" : fs::path(config).stem().string(), config});
    if (!compare.empty()) {
        std::string name = fs::path(compare).stem().string();
        // Two files of the same name in different directories share a stem. Without the suffix
        // their runs would have equal labels and overwrite each other's files.
        if (name == configs.front().first) name += "-compared";
        configs.push_back({name, compare});
    }
    // One job for each combination: two configurations, three models, one policy and five seeds
    // make 30. A job's place in this list is also its index into progress and status.
    std::vector<Job> list;
    for (const auto& [name, path] : configs)
        for (const std::string& m : models)
            for (const std::string& p : policies)
                for (unsigned long long runSeed : seedList) {
                    Job job;
                    job.settings.assetsDir = AssetsDir();
                    job.settings.configPath = path.empty() ? "" : fs::absolute(path).string();
                    job.settings.configName = name;
                    job.settings.progressionPath = progression.empty() ? "" : fs::absolute(progression).string();
                    job.settings.model = *PlayerModel::Find(m);
                    job.settings.policy = *FindPolicy(p);
                    job.settings.seed = runSeed;
                    job.settings.tours = tours;
                    job.settings.hours = hours;
                    job.settings.sampleSeconds = sample;
                    job.label = name + "-" + m + "-" + p + "-s" + std::to_string(job.settings.seed);
                    list.push_back(std::move(job));
                }

    std::error_code made;
    fs::create_directories(out, made);
    // The error from creating the directory is not looked at; what counts is whether the directory
    // is there now.
    if (!fs::is_directory(out)) return Usage("cannot make " + out);

    // One game per process: the managers and the ad controller are process-wide.
    void* shared =
        ::mmap(nullptr, sizeof(double) * list.size(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        std::perror("busker-sim: mmap");
        return 1;
    }
    // An anonymous mapping starts as zeros, so runs that have not begun count as 0. It stays
    // shared across fork, and each child is given only its own slot.
    auto* progress = static_cast<double*>(shared);
    std::map<pid_t, size_t> running;
    std::vector<int> status(list.size(), -1);
    size_t next = 0, done = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool terminal = ::isatty(2);
    bool drawn = false;
    while (done < list.size()) {
        while (next < list.size() && static_cast<int>(running.size()) < jobs) {
            // Text still in the buffers would be copied into the child, which could then print it
            // a second time.
            std::cout.flush();
            std::cerr.flush();
            const pid_t pid = ::fork();
            if (pid < 0) {
                std::perror("busker-sim: fork");
                return 1;
            }
            // The child must not return into this loop, where it would start runs of its own.
            // _exit also skips the exit handlers and static destructors it inherited from the
            // parent.
            if (pid == 0) ::_exit(RunJob(list[next], out, progress + next));
            running[pid] = next++;
        }
        int st = 0;
        // WNOHANG makes this return at once when no child has ended, so the bar can be drawn while
        // runs go on.
        const pid_t pid = ::waitpid(-1, &st, WNOHANG);
        if (pid > 0) {
            const size_t job = running.at(pid);
            running.erase(pid);
            // A child killed by a signal has no exit status. It gets 128, which counts as a
            // failure below, and the other runs continue.
            status[job] = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
            // A run that failed may have stopped short of a full share, so the parent fills its
            // slot.
            progress[job] = 1;
            ++done;
            // Goes straight back to start the next job and collect other finished children. The
            // sleep below is reached only when there was none to collect.
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (terminal && seconds > 1) {
            DrawProgress(progress, list.size(), done, seconds);
            drawn = true;
        }
    }
    if (drawn) {
        DrawProgress(progress, list.size(), done,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        std::fprintf(stderr, "\n");
    }

    bool failed = false;
    std::vector<RunResult> results;
    // Results are gathered in the order of the list, not in the order the runs ended, so the
    // report does not depend on timing.
    for (size_t i = 0; i < list.size(); ++i) {
        const fs::path log = fs::path(out) / (list[i].label + ".log");
        // A failed run is left out of the results, and the report is made from the rest.
        if (status[i] != 0) {
            std::cerr << "busker-sim: run " << list[i].label << " failed:\n" << LastLines(log, 8);
            failed = true;
            continue;
        }
        std::ifstream in(fs::path(out) / (list[i].label + ".json"));
        results.push_back(RunResult::FromJson(nlohmann::ordered_json::parse(in)));
        // A log with something in it is kept even when the run succeeded.
        if (fs::file_size(log) == 0) fs::remove(log);
    }
    if (results.empty()) return 1;
    std::ofstream report(fs::path(out) / "report.md");
    WriteReport(results, report);
    bool missed = false;
    if (goals) {
        report << "\n## Pace goals (" << goalsFile << ")\n\n";
        for (const PaceGoal& g : goals->goals) {
            const GoalResult r = CheckGoal(g, results);
            // The goal is checked before this line, so each goal is printed even after an earlier
            // one was missed.
            missed = missed || !r.pass;
            std::cout << GoalLine(g, r) << "\n";
            report << "- " << GoalLine(g, r) << "\n";
        }
    }
    std::string title = "Busker balance: " + configs.front().first;
    if (configs.size() > 1) title += " (solid) against " + configs.back().first + " (dashed)";
    std::ofstream chart(fs::path(out) / "chart.html");
    WriteChart(results, title, chart);
    if (!report || !chart) {
        std::cerr << "busker-sim: cannot write the report or the chart in " << out << "\n";
        return 1;
    }
    std::cout << "busker-sim: " << results.size() << " runs; " << (fs::path(out) / "report.md").string() << ", "
              << (fs::path(out) / "chart.html").string() << "\n";
    // The report and chart are already written at this point. If 1 of 30 runs failed, they cover
    // the other 29 and the exit code is still 1.
    return failed || missed ? 1 : 0;
}
