/*
 * Reads the designers' numbers of the long game and answers from them how many stars a tour gives
 * and how far fame multiplies the coins. Parse takes each field by name through Fields, which
 * checks its type and limits, then compares fields with one another; the first failure ends the
 * load. LoadForApp gets the path from FileFor, and LoadFile hands Parse to the loader. StarsFor
 * and CoinFactor do not check the designers' numbers again and count on Parse's limits.
 */
#include "Scripts/Data/Progression.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Engine/App.h"
#include "Engine/ExactMath.h"
#include "Scripts/Data/DesignerFields.h"
#include "Scripts/Data/StaticData.h"

namespace {

using designer::Fail;
using designer::Json;
using designer::Shown;

// Parse looks a milestone's Stat up in this list, so a new enum value is refused as unknown until
// it stands here and has a name in MilestoneStatName.
constexpr MilestoneStat kStats[] = {
    MilestoneStat::CoinsCaught,   MilestoneStat::Taps,          MilestoneStat::MoneyEarned,
    MilestoneStat::PlayerLevel,   MilestoneStat::WorldsReached, MilestoneStat::UpgradesMaxed,
    MilestoneStat::VideosWatched, MilestoneStat::Tours,         MilestoneStat::MinutesPlayed};

// One JSON object's fields, taken by name; whatever is left over is refused as a misspelt field.
class Fields : public designer::Fields {
public:
    using designer::Fields::Fields;
    double Number(const char* key, double least, double most) {
        const Json& v = Take(key);
        if (!v.is_number()) Fail(PathOf(key) + " is " + Shown(v) + "; it must be a number");
        const double d = v.get<double>();
        if (!(d >= least && d <= most))
            Fail(PathOf(key) + " is " + Shown(v) + "; it must be from " + Json(least).dump() + " to " +
                 Json(most).dump());
        return d;
    }
    int32_t Int(const char* key, int32_t least, int32_t most) {
        const Json& v = Take(key);
        if (!v.is_number_integer()) Fail(PathOf(key) + " is " + Shown(v) + "; it must be a whole number");
        const auto i = v.get<int64_t>();
        if (i < least || i > most)
            Fail(PathOf(key) + " is " + Shown(v) + "; it must be from " + std::to_string(least) + " to " +
                 std::to_string(most));
        return static_cast<int32_t>(i);
    }
    std::string Text(const char* key) {
        const Json& v = Take(key);
        if (!v.is_string() || v.get<std::string>().empty())
            Fail(PathOf(key) + " is " + Shown(v) + "; it must be a text that is not empty");
        return v.get<std::string>();
    }
};

// Far beyond any tuning: the stars of a tour and the goals stay in the exact range of a double.
constexpr double kMostMoney = 1e18;
constexpr int32_t kMostStars = 100000;
// With a StarBonus of 0.05 this allows a MaxStars of 141, a factor of about 972, and refuses 142,
// about 1021.
constexpr double kMostFactor = 1000;

}  // namespace

const char* MilestoneStatName(MilestoneStat stat) {
    switch (stat) {
        case MilestoneStat::CoinsCaught: return "CoinsCaught";
        case MilestoneStat::Taps: return "Taps";
        case MilestoneStat::MoneyEarned: return "MoneyEarned";
        case MilestoneStat::PlayerLevel: return "PlayerLevel";
        case MilestoneStat::WorldsReached: return "WorldsReached";
        case MilestoneStat::UpgradesMaxed: return "UpgradesMaxed";
        case MilestoneStat::VideosWatched: return "VideosWatched";
        case MilestoneStat::Tours: return "Tours";
        case MilestoneStat::MinutesPlayed: return "MinutesPlayed";
    }
    return "";
}

Progression Progression::Parse(std::string_view json) {
    Json j;
    try {
        j = Json::parse(json.begin(), json.end());
    } catch (const Json::exception& e) { Fail(std::string("Progression is not JSON: ") + e.what()); }
    Progression p;
    Fields root(j, "Progression");
    Fields tour(root.Take("Tour"), "Progression.Tour");
    TourStaticData& t = p.Tour;
    t.StarsBaseMoney = tour.Number("StarsBaseMoney", 1, kMostMoney);
    t.StarsScale = tour.Number("StarsScale", 0, kMostStars);
    t.StarsExponent = tour.Number("StarsExponent", 0, 1);
    t.MinStarsPerTour = tour.Int("MinStarsPerTour", 1, kMostStars);
    t.StarBonus = tour.Number("StarBonus", 0.0001, 10);
    t.MaxStars = tour.Int("MaxStars", 1, kMostStars);
    // Done refuses whatever has not been taken by then, so a new field must be taken above it; the
    // same holds for each milestone and the root.
    tour.Done();
    // The cap bounds every coin: at most a thousandfold, so a coin of the dearest street, doubled, stays
    // far inside the money text's largest suffix.
    if (const double most = p.CoinFactor(t.MaxStars); !(most <= kMostFactor)) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.6g", most);
        Fail(std::string("Progression.Tour: the coin factor at MaxStars is ") + shown + "; it must be at most " +
             Json(kMostFactor).dump() + ", or coins outgrow the money text");
    }
    // StarsFor returns the larger of this minimum and its own count, which stays within the cap
    // only because of this check.
    if (t.MinStarsPerTour > t.MaxStars) Fail("Progression.Tour.MinStarsPerTour is above MaxStars");

    const Json& list = root.Take("Milestones");
    if (!list.is_array() || list.empty()) Fail("Progression.Milestones must be an array of at least one milestone");
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        Fields m(list[i], "Progression.Milestones[" + std::to_string(i) + "]");
        MilestoneStaticData d;
        d.Name = m.Text("Name");
        // Find stops at the first match and the save keeps only names, so a second milestone of
        // the same name could never be found.
        if (!names.insert(d.Name).second) Fail(m.PathOf("Name") + " \"" + d.Name + "\" is used twice");
        d.Text = m.Text("Text");
        const std::string stat = m.Text("Stat");
        bool known = false;
        for (MilestoneStat s : kStats)
            if (stat == MilestoneStatName(s)) d.Stat = s, known = true;
        if (!known) Fail(m.PathOf("Stat") + " \"" + stat + "\" is not a figure the game counts");
        d.Goal = m.Number("Goal", 1, kMostMoney);
        d.Stars = m.Int("Stars", 0, kMostStars);
        m.Done();
        p.Milestones.push_back(std::move(d));
    }
    root.Done();
    return p;
}

Progression Progression::LoadFile(const std::string& path) { return LoadDesignerFile(path, "Progression", &Parse); }

Progression Progression::LoadForApp(const App& app) { return LoadFile(FileFor(app.options())); }

std::string Progression::FileFor(const AppOptions& o) {
    return o.progressionPath.empty() ? o.assetsDir + "/Progression.json" : o.progressionPath;
}

// With StarsBaseMoney 1000, StarsScale 10 and StarsExponent 0.5, earning 4000 gives 10 * 4^0.5 =
// 20 stars, while earning 5 gives about 0.7, floored to 0 and lifted to MinStarsPerTour. The first
// test also turns away NaN and negative sums.
int32_t Progression::StarsFor(double earned) const {
    if (!(earned > 0)) return 0;
    double stars = std::floor(Tour.StarsScale * exact::Pow(earned / Tour.StarsBaseMoney, Tour.StarsExponent));
    if (std::isnan(stars)) stars = 0;  // no scale times an endless sum
    // Compared as a double before the cast, because converting infinity or a number beyond int32_t
    // is undefined; NaN would slip past this comparison, hence the line above.
    if (stars >= Tour.MaxStars) return Tour.MaxStars;
    return std::max(Tour.MinStarsPerTour, static_cast<int32_t>(stars));
}

// With a StarBonus of 0.05, fame 2 gives 1.05^2 = 1.1025. Parse already calls this before the
// milestones are read, so it may depend only on Tour.
double Progression::CoinFactor(int32_t fame) const { return exact::Pow(1.0 + Tour.StarBonus, fame); }

// The pointer leads into Milestones and is good only while that list is unchanged; an unknown name
// gives null.
const MilestoneStaticData* Progression::Find(std::string_view name) const {
    for (const MilestoneStaticData& m : Milestones)
        if (m.Name == name) return &m;
    return nullptr;
}
