#pragma once
// The designers' numbers of the long game, beside StaticData and in a file of their own: what a tour
// gives, how far its fame lifts every coin, and the milestones along the way.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class App;
struct AppOptions;

// The figures a milestone may count.
enum class MilestoneStat {
    CoinsCaught,
    Taps,
    MoneyEarned,
    PlayerLevel,
    WorldsReached,
    UpgradesMaxed,
    VideosWatched,
    Tours,
    MinutesPlayed
};

struct TourStaticData {
    // The stars of one tour: floor(StarsScale * (earned / StarsBaseMoney) ^ StarsExponent), at least
    // MinStarsPerTour, "earned" being the money the tour caught.
    double StarsBaseMoney = 0;
    double StarsScale = 0;
    double StarsExponent = 0;
    int32_t MinStarsPerTour = 0;
    // What each star adds to every coin, as a share (0.05: five per cent); the stars compound, so each
    // tour lifts the coins by a like share of what they already were and every tour is faster by about
    // as much as the one before.
    double StarBonus = 0;
    // Fame stops here, so no coin grows without bound.
    int32_t MaxStars = 0;
};

struct MilestoneStaticData {
    std::string Name;  // the key the save keeps
    std::string Text;  // what the player reads
    MilestoneStat Stat = MilestoneStat::CoinsCaught;
    double Goal = 0;
    int32_t Stars = 0;  // banked, they join the fame at the next tour
};

struct Progression {
    TourStaticData Tour;
    std::vector<MilestoneStaticData> Milestones;

    // Every field is required and unknown keys are refused; throws StaticDataError naming the field.
    static Progression Parse(std::string_view json);
    static Progression LoadFile(const std::string& path);
    static Progression LoadForApp(const App& app);
    static std::string FileFor(const AppOptions& options);

    // The stars a tour would give now, before the cap: 0 while nothing was earned.
    int32_t StarsFor(double earned) const;
    // What every coin, and the experience from the other worlds, is multiplied by at this fame:
    // (1 + StarBonus) ^ fame.
    double CoinFactor(int32_t fame) const;
    const MilestoneStaticData* Find(std::string_view name) const;
};

const char* MilestoneStatName(MilestoneStat stat);
