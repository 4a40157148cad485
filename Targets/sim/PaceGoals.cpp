/*
 * Reads a goals file into PaceGoals and judges each goal against the simulated runs. Parse refuses
 * a bad entry by throwing, so the later steps can rely on known measures, models and bounds.
 * CheckGoal takes the runs of the goal's models, gets one figure per run from Measure, compares
 * them with the bounds and words the outcome, which GoalLine turns into a report line. Windows are
 * cut on the player's clock, while waits are mostly measured in seconds of play, so PlayedAt
 * converts between the two.
 */
#include "Targets/sim/PaceGoals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "Targets/sim/PlayerModel.h"
#include "Targets/sim/SimText.h"

using json = nlohmann::ordered_json;

namespace {
struct MeasureName {
    PaceMeasure measure;
    const char* name;
};
// The names a goals file may use; a measure without an entry here is refused by Parse as unknown.
constexpr MeasureName kMeasures[] = {
    {PaceMeasure::LongestGap, "LongestGap"}, {PaceMeasure::LongestStall, "LongestStall"},
    {PaceMeasure::FirstTour, "FirstTour"},   {PaceMeasure::TourSpeedup, "TourSpeedup"},
    {PaceMeasure::Tours, "Tours"},           {PaceMeasure::WorldFirstPurchase, "WorldFirstPurchase"},
};

// The other two are a share and a count, so their bounds are not scaled from minutes to seconds.
bool IsTime(PaceMeasure m) { return m != PaceMeasure::TourSpeedup && m != PaceMeasure::Tours; }

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error("goals: " + where + ": " + what);
}

// Refusing unknown keys means a misspelt optional key, say "AtMots", stops the load instead of
// quietly leaving a bound unset.
void OnlyKeys(const json& j, const std::string& where, std::initializer_list<const char*> keys) {
    if (!j.is_object()) Fail(where, "must be an object");
    for (const auto& item : j.items()) {
        const std::string& key = item.key();
        if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) == keys.end())
            Fail(where, "unknown key " + key);
    }
}

// The key must be present, so callers test for optional ones first. Negative values are refused,
// which keeps -1 free to mean "no bound".
double Number(const json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) Fail(where, std::string("needs ") + key);
    if (!j[key].is_number() || !std::isfinite(j[key].get<double>()) || j[key].get<double>() < 0)
        Fail(where, std::string(key) + " must be a number of 0 or more");
    return j[key].get<double>();
}

// The played seconds at a moment of the player's clock, from the samples around it.
double PlayedAt(const RunResult& run, double time) {
    double played = 0;
    for (size_t i = 0; i < run.samples.size(); ++i) {
        const RunSample& s = run.samples[i];
        // Between two samples the player is taken to play on from the earlier one, up to the later
        // one's played time. With samples at time 600 (played 500) and time 3000 (played 560),
        // moment 630 gives 530, and moment 700 gives 560 rather than 600, the rest being time
        // away.
        if (s.time > time)
            return i == 0 ? std::min(time, s.played) : std::min(played + (time - run.samples[i - 1].time), s.played);
        played = s.played;
    }
    return run.playedSeconds;
}

// One run's figure; nullopt when the run never got there (no tour, too few tours).
std::optional<double> Measure(const PaceGoal& g, const RunResult& run) {
    // In seconds of the player's clock: 30 minutes give 1800; without a window a run of 2 hours
    // gives 7200.
    const double within = g.withinMinutes > 0 ? g.withinMinutes * 60 : run.hours * 3600;
    switch (g.measure) {
        case PaceMeasure::LongestGap: {
            double last = 0, longest = 0;
            for (const Step& s : run.steps) {
                if (s.time >= within) break;
                longest = std::max(longest, s.played - last);
                last = s.played;
            }
            // The wait still going on at the window's end counts too; without it a run with no
            // steps would score a perfect 0. With steps at 100 and 400 played seconds and a window
            // ending at 1000, the waits are 100, 300 and 600, so the figure is 600.
            return std::max(longest, PlayedAt(run, within) - last);
        }
        case PaceMeasure::LongestStall: {
            double longest = 0;
            // A stall belongs to the window it starts in and counts at its full length, even where
            // it runs on past the end.
            for (const Stall& s : run.stalls)
                if (s.start < within) longest = std::max(longest, s.played);
            return longest;
        }
        case PaceMeasure::FirstTour:
            // A tour exactly at the window's end is too late. Having no figure fails the goal in
            // CheckGoal, whatever its bounds are.
            if (run.tours.empty() || run.tours.front().time >= within) return std::nullopt;
            return g.clock ? run.tours.front().time : run.tours.front().played;
        case PaceMeasure::TourSpeedup: {
            if (static_cast<int>(run.tours.size()) < g.tours || g.tours < 2) return std::nullopt;
            // The first tour's length is its own played stamp, as play starts at 0; later lengths
            // are differences. Tours at 1000, 1800 and 2500 last 1000, 800 and 700, so the shares
            // are 0.2 and 0.125 and the figure is 0.125. A tour slower than the one before gives a
            // negative share.
            double least = 1, before = run.tours[0].played;
            for (int i = 1; i < g.tours; ++i) {
                const double length =
                    run.tours[static_cast<size_t>(i)].played - run.tours[static_cast<size_t>(i - 1)].played;
                least = std::min(least, 1 - length / before);
                before = length;
            }
            return least;
        }
        case PaceMeasure::Tours:
            return static_cast<double>(
                std::count_if(run.tours.begin(), run.tours.end(), [&](const TourTaken& t) { return t.time < within; }));
        case PaceMeasure::WorldFirstPurchase: {
            double longest = 0;
            for (size_t i = 0; i < run.arrivals.size(); ++i) {
                const Arrival& a = run.arrivals[i];
                if (a.time >= within) break;
                // Where nothing was bought, the whole stay counts as the wait: arriving at 500 and
                // moving on at 900 gives 400. The last arrival's stay lasts until the run ends.
                const double left = i + 1 < run.arrivals.size() ? run.arrivals[i + 1].played : run.playedSeconds;
                longest = std::max(longest, a.firstPurchase >= 0 ? a.firstPurchase : left - a.played);
            }
            return longest;
        }
    }
    return std::nullopt;
}

std::string Shown(const PaceGoal& g, double figure) {
    if (g.measure == PaceMeasure::Tours) return std::to_string(static_cast<long long>(figure)) + " tours";
    if (g.measure == PaceMeasure::TourSpeedup) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f %% faster", figure * 100);
        return text;
    }
    return DurationText(figure);
}
}  // namespace

PaceGoals PaceGoals::Parse(std::string_view text) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) { Fail("the file", std::string("is not JSON: ") + e.what()); }
    OnlyKeys(j, "the file", {"Hours", "Seeds", "Policy", "Tours", "Goals"});
    PaceGoals out;
    out.hours = Number(j, "Hours", "the file");
    if (!(out.hours > 0)) Fail("the file", "Hours must be above 0");
    if (!j.contains("Seeds") || !j["Seeds"].is_array() || j["Seeds"].empty()) Fail("the file", "needs Seeds, a list");
    for (const json& s : j["Seeds"]) {
        // The parser stores only whole literals without a minus sign as unsigned, so -1 and 1.0
        // are both refused.
        if (!s.is_number_unsigned()) Fail("Seeds", "each seed must be a whole number of 0 or more");
        out.seeds.push_back(s.get<unsigned long long>());
    }
    out.policy = j.value("Policy", "cheapest");
    if (!FindPolicy(out.policy)) Fail("Policy", "unknown policy " + out.policy);
    if (j.contains("Tours") && !j["Tours"].is_boolean()) Fail("Tours", "must be true or false");
    out.tours = j.value("Tours", true);
    if (!j.contains("Goals") || !j["Goals"].is_array() || j["Goals"].empty()) Fail("the file", "needs Goals, a list");
    for (const json& e : j["Goals"]) {
        // Counted from 1. Each earlier entry has been added by now, so the size gives this entry's
        // place in the file.
        const std::string where = "goal " + std::to_string(out.goals.size() + 1);
        OnlyKeys(e, where, {"Text", "Measure", "Models", "WithinMinutes", "Clock", "Tours", "AtLeast", "AtMost"});
        PaceGoal g;
        if (!e.contains("Text") || !e["Text"].is_string()) Fail(where, "needs Text");
        g.text = e["Text"];
        const std::string measure = e.value("Measure", "");
        const auto* m = std::find_if(std::begin(kMeasures), std::end(kMeasures),
                                     [&](const MeasureName& n) { return measure == n.name; });
        if (m == std::end(kMeasures)) Fail(where, "unknown Measure \"" + measure + "\"");
        g.measure = m->measure;
        if (!e.contains("Models") || !e["Models"].is_array() || e["Models"].empty()) Fail(where, "needs Models");
        for (const json& name : e["Models"]) {
            if (!name.is_string() || !PlayerModel::Find(name.get<std::string>()))
                Fail(where, "unknown model " + name.dump());
            g.models.push_back(name);
        }
        if (e.contains("WithinMinutes")) g.withinMinutes = Number(e, "WithinMinutes", where);
        if (e.contains("Clock") && !e["Clock"].is_boolean()) Fail(where, "Clock must be true or false");
        g.clock = e.value("Clock", false);
        if (g.measure == PaceMeasure::TourSpeedup) {
            // The fraction is cut off before the check: 2.9 becomes 2, while 1.9 becomes 1 and is
            // refused. Two tours are the fewest that can be compared.
            g.tours = static_cast<int>(Number(e, "Tours", where));
            if (g.tours < 2) Fail(where, "Tours must be 2 or more");
        }
        // Times are written in minutes and measured in seconds.
        const double unit = IsTime(g.measure) ? 60 : 1;
        // An AtMost of 5 becomes 300 for a time, while an AtLeast of 0.2 for a speedup stays 0.2.
        if (e.contains("AtLeast")) g.atLeast = Number(e, "AtLeast", where) * unit;
        if (e.contains("AtMost")) g.atMost = Number(e, "AtMost", where) * unit;
        if (g.atLeast < 0 && g.atMost < 0) Fail(where, "needs AtLeast or AtMost");
        // Runs are only as long as Hours, so a longer window could not be judged; with 2 hours the
        // limit is 120 minutes.
        if (g.withinMinutes > out.hours * 60) Fail(where, "WithinMinutes goes past the runs' Hours");
        out.goals.push_back(std::move(g));
    }
    return out;
}

PaceGoals PaceGoals::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("goals: cannot read " + path);
    std::stringstream s;
    s << in.rdbuf();
    return Parse(s.str());
}

std::vector<std::string> PaceGoals::Models() const {
    std::vector<std::string> out;
    for (const PaceGoal& g : goals)
        for (const std::string& m : g.models)
            if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(m);
    return out;
}

// A goal passes only if each run of its models has a figure and all the figures lie within the
// bounds, which are themselves allowed values. The figures keep pointers into runs, used only
// until the function returns.
GoalResult CheckGoal(const PaceGoal& goal, const std::vector<RunResult>& runs) {
    GoalResult out;
    std::vector<std::pair<double, const RunResult*>> figures;
    std::string missing;  // a run that never got there
    for (const RunResult& run : runs) {
        if (std::find(goal.models.begin(), goal.models.end(), run.model) == goal.models.end()) continue;
        if (const std::optional<double> figure = Measure(goal, run)) figures.push_back({*figure, &run});
        else if (missing.empty()) missing = run.label;
    }
    // pass is still false here, so a goal that no run played counts as failed.
    if (figures.empty() && missing.empty()) {
        out.shown = "no run of these models";
        return out;
    }
    out.pass = missing.empty();
    for (const auto& [figure, run] : figures)
        if ((goal.atLeast >= 0 && figure < goal.atLeast) || (goal.atMost >= 0 && figure > goal.atMost))
            out.pass = false;
    if (figures.empty()) {
        out.shown = "none";
        out.where = missing;
        return out;
    }
    // Among equal figures low is the first run and high the last, which decides the run named
    // below.
    const auto [low, high] = std::minmax_element(figures.begin(), figures.end(),
                                                 [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string range = Shown(goal, low->first);
    if (high->first != low->first) range += " to " + Shown(goal, high->first);
    if (!missing.empty()) {
        // The run without a figure is named in the text itself, so where stays empty and figure
        // stays 0.
        out.shown = "none in " + missing + "; the others " + range;
        return out;
    }
    // The worst figure names its run; a goal bounded both ways shows the whole range.
    if (goal.atLeast >= 0 && goal.atMost >= 0) {
        out.figure = high->first;
        out.shown = range;
        out.where = low->second->label + (high->first != low->first ? ", " + high->second->label : "");
    } else {
        // Under an upper bound the largest figure is the worst, under a lower bound the smallest:
        // with at most 300 and figures of 200 and 350, the 350 and its run are shown.
        const auto& worst = goal.atMost >= 0 ? *high : *low;
        out.figure = worst.first;
        out.shown = Shown(goal, worst.first);
        out.where = worst.second->label;
    }
    return out;
}

std::string GoalLine(const PaceGoal& goal, const GoalResult& result) {
    std::string models;
    for (const std::string& m : goal.models) models += (models.empty() ? "" : ", ") + m;
    return std::string(result.pass ? "PASS  " : "FAIL  ") + goal.text + " [" + models + "]: " + result.shown +
           (result.where.empty() ? "" : " (" + result.where + ")");
}
