/*
 * Turns finished runs into text on the caller's stream: one run as comma-separated samples, or
 * several runs together as a Markdown report or as an HTML page with an inline SVG chart. The
 * three writers only read the runs and share no state, so they can be called in any order. Report
 * and chart take a run's longest waits from the front of RankedStalls and its end state from its
 * last sample, so a run without samples must not reach them. Fixed sets the decimals of a number,
 * and Escape guards free text bound for the page.
 */
#include "Targets/sim/SimOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "Engine/Culture.h"
#include "Scripts/MyUtils.h"
#include "Targets/sim/SimText.h"

namespace {
// Runs with more tours list the milestones of the first ones only.
constexpr size_t kToursInFull = 10;

// Fixed(3.14159, 2) gives "3.14". snprintf takes its decimal mark from the C locale, and it has to
// be a point here: in the CSV and in the chart's point lists a comma separates values.
std::string Fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Works character by character into a new string, so the ampersand of an entity just written is
// not escaped a second time, as chained replacements could do. Double quotes are covered too, so
// the result also fits inside a double-quoted attribute.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Stalls worth a designer's look: the longest waits of a run, a minute of play or more.
std::vector<Stall> NotableStalls(const RunResult& run, size_t count) {
    // The first entries that pass are kept in the order they come, so the result is the longest
    // waits because RankedStalls puts those first. Waits of 300, 90, 60 and 45 seconds with a
    // count of 2 give 300 and 90; with a count of 5 they give the first three.
    std::vector<Stall> ranked = run.RankedStalls();
    std::vector<Stall> out;
    for (const Stall& s : ranked)
        if (s.played >= 60 && out.size() < count) out.push_back(s);
    return out;
}
}  // namespace

// Header and rows are built by separate loops that must stay in the same column order. The header
// names its three money columns as fixed text while a row writes one value per entry of money, so
// a change in the number of worlds touches both.
void WriteCsv(const RunResult& run, std::ostream& out) {
    out << "time_s,played_s,world,level,experience,money_0,money_1,money_2";
    // World outside, upgrade inside, as in the row loop below; the number after the name is the
    // world's index from zero.
    for (int w = 0; w < SaveData::kWorldCount; ++w)
        for (const char* k : kUpgradeNames) out << "," << k << "_" << w;
    out << ",income_per_min,milestones,tours\n";
    for (const RunSample& s : run.samples) {
        out << Fixed(s.time, 2) << "," << Fixed(s.played, 2) << "," << s.world << "," << s.level << ","
            << Fixed(s.experience, 2);
        for (double m : s.money) out << "," << Fixed(m, 2);
        for (const auto& w : s.upgrades)
            for (int l : w) out << "," << l;
        out << "," << Fixed(s.incomePerMinute, 2) << "," << s.milestones << "," << s.tours << "\n";
    }
}

// Writes the table of all runs, then the waits of all runs ranked together, then a section for
// each run in the order given.
void WriteReport(const std::vector<RunResult>& runs, std::ostream& out) {
    out << "# Balance simulation\n\n";
    out << "Each run plays the real game headless for the hours given on the player's clock (time away "
           "included). A stall is a wait, in minutes of play, from one step of progress (a purchase, a "
           "level, a world, a tour) to the next; an open one had not ended when the run did. The game's "
           "milestones are listed with the rest but end no stall: reaching one buys nothing.\n\n";
    out << "| run | hours | played | world | level | money of that world | tours | longest stall | simulated h/s |\n";
    out << "|---|---|---|---|---|---|---|---|---|\n";
    for (const RunResult& r : runs) {
        const std::vector<Stall> ranked = r.RankedStalls();
        // The last sample stands for the end of the run. back() needs at least one, which SimRun
        // provides by sampling after the first frame and again once play is over.
        const RunSample& last = r.samples.back();
        // The world is stored from zero and shown from one, while its money is looked up with the
        // unshifted index; the level in a sample is already the shown one. Speed is hours played
        // per second of real time: 36000 seconds played in 4 seconds give 2.50, and a run without
        // a measured time gives 0.00.
        out << "| " << r.label << " | " << Fixed(r.hours, 2) << " | " << DurationText(r.playedSeconds) << " | "
            << last.world + 1 << " | " << last.level << " | " << MoneyText(last.money[static_cast<size_t>(last.world)])
            << " | " << r.tours.size() << " | " << (ranked.empty() ? "-" : DurationText(ranked.front().played)) << " | "
            << Fixed(r.wallSeconds > 0 ? r.playedSeconds / 3600 / r.wallSeconds : 0, 2) << " |\n";
    }
    // The longest waits of all runs together: where the tuning stalls whoever plays.
    std::vector<std::pair<Stall, const RunResult*>> all;
    // Each stall is copied but its run is only pointed at; the pointers hold because the vector of
    // runs is not changed here.
    for (const RunResult& r : runs)
        for (const Stall& s : r.stalls) all.push_back({s, &r});
    // Stable, so equal waits keep the order of the runs and the same results give the same report.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first.played > b.first.played; });
    // The cut has to follow the sort, or it would keep the first ten found instead of the ten
    // longest.
    if (all.size() > 10) all.resize(10);
    out << "\n## The longest stalls of all runs\n\n";
    int rank = 0;
    for (const auto& [s, r] : all)
        out << ++rank << ". " << DurationText(s.played) << ", " << r->label << " from " << DurationText(s.start)
            << (s.open ? ", still waiting at the end, for: " : ", waiting for: ") << s.waitingFor << "\n";
    for (const RunResult& r : runs) {
        out << "\n## " << r.label << "\n\n";
        out << "Model " << r.model << ", buying " << r.policy << " first, seed " << r.seed << ", configuration "
            << r.config << ".\n\n### Milestones\n\n";
        // Past the first tours each tour plays like the one before, only faster: their tours say enough.
        const double fullUntil =
            r.tours.size() > kToursInFull ? r.tours[kToursInFull - 1].time : std::numeric_limits<double>::infinity();
        // With 25 tours the limit is the time of the tenth. What happened at that very moment is
        // still listed, because just later times are skipped; with ten tours or fewer the limit is
        // infinite and nothing is.
        for (const Milestone& m : r.milestones) {
            // rfind from position 0 tests the beginning of the text alone. The prefix has to match
            // the one SimRun::Tour writes; the game's own milestones start with "milestone: " and
            // so are not taken for tours.
            if (m.time > fullUntil && m.text.rfind("tour ", 0) != 0) continue;
            out << "- " << DurationText(m.time) << " (" << DurationText(m.played) << " played): " << m.text << "\n";
        }
        if (r.tours.size() > kToursInFull) out << "\nAfter tour " << kToursInFull << " only the tours are listed.\n";
        // What the money text must show at most: the fullest purse of any sample.
        double most = 0;
        // Looks at the purses of all worlds, not just the one being played. A peak between two
        // samples is not seen.
        for (const RunSample& sample : r.samples)
            for (double money : sample.money) most = std::max(most, money);
        out << "\nThe most money held at a sample: " << MoneyText(most) << ", shown as \""
            << xShrink::Shrink(most, Culture::EnUS()) << "\".\n";
        out << "\n### Stalls, longest first\n\n";
        // No minimum length applies here, unlike in the chart, so a run with few waits may list
        // some of a few seconds.
        std::vector<Stall> ranked = r.RankedStalls();
        if (ranked.size() > 10) ranked.resize(10);
        int i = 0;
        for (const Stall& s : ranked)
            out << ++i << ". " << DurationText(s.played) << " of play from " << DurationText(s.start)
                << (s.open ? ", still waiting at the end, for: " : ", waiting for: ") << s.waitingFor << "\n";
    }
}

// Goes over all runs once to find the common scales, then draws grid, lines and stall lanes, and
// ends with the table. SVG paints in the order written, so moving a block changes what lies on
// top.
void WriteChart(const std::vector<RunResult>& runs, const std::string& title, std::ostream& out) {
    // The plot is 1180 - 160 - 20 = 1000 units wide. Downwards, the level chart starts at 60 + 300
    // + 60 = 420 and the lanes at 420 + 240 + 50 = 710; each run adds a lane of 14 to the height.
    const double W = 1180, left = 160, right = 20, plotW = W - left - right;
    const double moneyTop = 60, moneyH = 300, levelTop = moneyTop + moneyH + 60, levelH = 240;
    const double laneTop = levelTop + levelH + 50, laneH = 14;
    const double H = laneTop + laneH * static_cast<double>(runs.size()) + 40;

    // The starting values keep the scales below from dividing by zero: hours stays above 0,
    // log10(10) is 1, and maxLevel - 1 is at least 1.
    double hours = 0.01, maxMoney = 10;
    int maxLevel = 2;
    std::set<std::string> configs;
    for (const RunResult& r : runs) {
        hours = std::max(hours, r.hours);
        configs.insert(r.config);
        for (const RunSample& s : r.samples) {
            maxMoney = std::max(maxMoney, s.money[static_cast<size_t>(s.world)]);
            maxLevel = std::max(maxLevel, s.level);
        }
    }
    // Rounded up to a whole power of ten, so the top grid line lies at or above the richest
    // sample: 25000 has a logarithm of about 4.4 and gives 5.
    const double logMax = std::ceil(std::log10(maxMoney));
    // In a chart of 10 hours, 18000 seconds are 5 hours, half the width: 160 + 500 = 660.
    auto X = [&](double seconds) { return left + seconds / 3600 / hours * plotW; };
    // SVG's y grows downwards, hence the subtraction. Money below 1 is drawn on the base line,
    // since zero has no logarithm. With logMax 5, 1000 lies at 60 + 300 - 180 = 180.
    auto YMoney = [&](double m) { return moneyTop + moneyH - std::log10(std::max(1.0, m)) / logMax * moneyH; };
    // Level 1 lies on the base line. The parameter is a double, which keeps the division from
    // being one of whole numbers.
    auto YLevel = [&](double l) { return levelTop + levelH - (l - 1) / (maxLevel - 1) * levelH; };

    // One colour for each model and policy, one dash for each configuration.
    const std::map<std::string, const char*> colours = {{"idle-cheapest", "#7f7f7f"},   {"idle-value", "#2ca02c"},
                                                        {"casual-cheapest", "#1f77b4"}, {"casual-value", "#17becf"},
                                                        {"active-cheapest", "#d62728"}, {"active-value", "#ff7f0e"}};
    // The key is the model's name, a hyphen and the policy's name; a pair missing from the table
    // gets the one fallback colour.
    auto Colour = [&](const RunResult& r) {
        auto it = colours.find(r.model + "-" + r.policy);
        return it == colours.end() ? "#9467bd" : it->second;
    };
    // The set is sorted, so the solid line goes to the configuration whose name sorts first,
    // whatever the order of the runs.
    auto Dash = [&](const RunResult& r) { return r.config == *configs.begin() ? "" : " stroke-dasharray=\"8 4\""; };

    out << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" << Escape(title)
        << "</title>\n<style>body{font-family:sans-serif;margin:20px;color:#222}svg text{font-size:12px}"
           "table{border-collapse:collapse;margin-top:16px}td,th{border:1px solid #ccc;padding:3px 8px;"
           "font-size:13px;text-align:left}</style></head><body>\n<h2>"
        << Escape(title) << "</h2>\n";
    out << "<svg width=\"" << W << "\" height=\"" << H << "\" viewBox=\"0 0 " << W << " " << H << "\">\n";
    // Axes and grid.
    out << "<text x=\"" << left << "\" y=\"" << moneyTop - 12
        << "\" font-weight=\"bold\">Money of the world being played (log scale)</text>\n";
    for (int e = 0; e <= logMax; ++e) {
        const double y = YMoney(std::pow(10.0, e));
        out << "<line x1=\"" << left << "\" x2=\"" << left + plotW << "\" y1=\"" << y << "\" y2=\"" << y
            << "\" stroke=\"#eee\"/><text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">1e" << e
            << "</text>\n";
    }
    out << "<text x=\"" << left << "\" y=\"" << levelTop - 12 << "\" font-weight=\"bold\">Player level</text>\n";
    // Whole-number division: a top level of 47 gives a line every 4 levels, and below 20 every
    // level has one.
    const int levelStep = std::max(1, maxLevel / 10);
    for (int l = 1; l <= maxLevel; l += levelStep) {
        const double y = YLevel(l);
        out << "<line x1=\"" << left << "\" x2=\"" << left + plotW << "\" y1=\"" << y << "\" y2=\"" << y
            << "\" stroke=\"#eee\"/><text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << l
            << "</text>\n";
    }
    const int ticks = 10;
    for (int i = 0; i <= ticks; ++i) {
        // Eleven ticks, both ends included. Below two hours they lie less than 0.2 hours apart, so
        // their labels get a second decimal.
        const double h = hours * i / ticks, x = X(h * 3600);
        for (double top : {moneyTop, levelTop}) {
            const double bottom = top + (top == moneyTop ? moneyH : levelH);
            out << "<line x1=\"" << x << "\" x2=\"" << x << "\" y1=\"" << top << "\" y2=\"" << bottom
                << "\" stroke=\"#eee\"/><text x=\"" << x << "\" y=\"" << bottom + 14 << "\" text-anchor=\"middle\">"
                << Fixed(h, hours < 2 ? 2 : 1) << " h</text>\n";
        }
    }
    out << "<text x=\"" << left << "\" y=\"" << laneTop - 8
        << "\" font-weight=\"bold\">Stalls: waits of a minute of play or more, the five longest of each run "
           "(hover for what the player waited for); dark marks: tours</text>\n";

    // Lines, thinned to about a thousand points each.
    for (const RunResult& r : runs) {
        // 3500 samples give a stride of 3 and 1167 points. The lower bound of 1 matters: with a
        // stride of 0 the loop below would not end.
        const size_t stride = std::max<size_t>(1, r.samples.size() / 1000);
        std::ostringstream money, level;
        for (size_t i = 0; i < r.samples.size(); i += stride) {
            const RunSample& s = r.samples[i];
            money << Fixed(X(s.time), 1) << "," << Fixed(YMoney(s.money[static_cast<size_t>(s.world)]), 1) << " ";
            level << Fixed(X(s.time), 1) << "," << Fixed(YLevel(s.level), 1) << " ";
        }
        // Runs with another seed than the first run's are drawn fainter, so that repeats of a
        // setup stand back behind it.
        const bool extraSeed = r.seed != runs.front().seed;
        const std::string style = std::string("fill=\"none\" stroke=\"") + Colour(r) + "\" stroke-width=\"1.6\"" +
                                  Dash(r) + (extraSeed ? " stroke-opacity=\"0.45\"" : "");
        out << "<polyline " << style << " points=\"" << money.str() << "\"><title>" << Escape(r.label)
            << "</title></polyline>\n";
        out << "<polyline " << style << " points=\"" << level.str() << "\"><title>" << Escape(r.label)
            << "</title></polyline>\n";
    }
    // One lane of stalls per run, and the same spans shaded on the level chart.
    double y = laneTop;
    for (const RunResult& r : runs) {
        out << "<text x=\"" << left - 6 << "\" y=\"" << y + laneH - 3 << "\" text-anchor=\"end\" font-size=\"11\">"
            << Escape(r.model + " " + r.policy + (configs.size() > 1 ? " " + r.config : "")) << "</text>\n";
        for (const Stall& s : NotableStalls(r, 5)) {
            // At least two units wide, so that a short wait can still be seen and hovered over: in
            // a chart of 100 hours one minute is about 0.17 units.
            const double x0 = X(s.start), x1 = std::max(X(s.end), x0 + 2);
            const std::string tip = Escape(DurationText(s.played) + " waiting for " + s.waitingFor +
                                           (s.open ? " (still waiting at the end)" : ""));
            out << "<rect x=\"" << Fixed(x0, 1) << "\" y=\"" << y << "\" width=\"" << Fixed(x1 - x0, 1)
                << "\" height=\"" << laneH - 3 << "\" fill=\"" << Colour(r) << "\""
                << (s.open ? " fill-opacity=\"0.5\"" : "") << "><title>" << tip << "</title></rect>\n";
            // Nearly transparent, so waits that several runs share add up to a darker band. It
            // lies above the level lines, so hovering there shows the stall's text.
            out << "<rect x=\"" << Fixed(x0, 1) << "\" y=\"" << levelTop << "\" width=\"" << Fixed(x1 - x0, 1)
                << "\" height=\"" << levelH << "\" fill=\"" << Colour(r) << "\" fill-opacity=\"0.06\"><title>" << tip
                << "</title></rect>\n";
        }
        for (size_t i = 0; i < r.tours.size(); ++i) {
            const TourTaken& t = r.tours[i];
            // A triangle with its tip at the time of the tour, 8 wide and 11 high; after the first
            // point the path uses relative steps.
            out << "<path d=\"M" << Fixed(X(t.time), 1) << " " << y << " l-4 " << laneH - 3
                << " h8 z\" fill=\"#222\"><title>tour " << i + 1 << " at " << DurationText(t.time) << ": +" << t.stars
                << " stars</title></path>\n";
        }
        y += laneH;
    }
    out << "</svg>\n";

    // The legend and the longest stall of each run, in words.
    out << "<table><tr><th>run</th><th>line</th><th>final world, level</th><th>longest stall</th>"
           "<th>waiting for</th></tr>\n";
    // The longest stall is taken without the one-minute limit of the lanes, so a run with an empty
    // lane can still name one here.
    for (const RunResult& r : runs) {
        const std::vector<Stall> ranked = r.RankedStalls();
        const RunSample& last = r.samples.back();
        out << "<tr><td>" << Escape(r.label) << "</td><td><svg width=\"40\" height=\"10\"><line x1=\"0\" x2=\"40\" "
            << "y1=\"5\" y2=\"5\" stroke=\"" << Colour(r) << "\" stroke-width=\"2\"" << Dash(r) << "/></svg></td><td>"
            << last.world + 1 << ", " << last.level << "</td><td>"
            << (ranked.empty() ? "-" : DurationText(ranked.front().played) + (ranked.front().open ? " (open)" : ""))
            << "</td><td>" << (ranked.empty() ? "" : Escape(ranked.front().waitingFor)) << "</td></tr>\n";
    }
    out << "</table>\n</body></html>\n";
}
