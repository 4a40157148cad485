// The game manager's long game: tours, fame, milestones and the statistics of play.
#include <algorithm>
#include <cmath>

#include "Engine/Log.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"

// Decides when a tour can be taken, turns a run's earnings into fame, and keeps the play
// statistics and milestones that add to it. Money earned this tour and stars banked by milestones
// meet in TourGain; GoOnTour adds that gain to fame, and CoinFactor turns fame into the coin
// multiplier. CountPlay feeds the clocks and runs CheckMilestones about once a second. The state
// lives in the save and the progress, with a few cached values beside them.
bool MainManager::CanTour() const {
    const int32_t last = StaticData.WorldsStatic[SaveData::kWorldCount - 1].WorldRequestLevel;
    return Save().PlayerLevel >= last - 1;
}

int32_t MainManager::TourGain() const {
    if (!CanTour()) return 0;
    const ProgressData& p = Progress();
    // Added in 64 bits so that large stars plus banked ones cannot overflow. The clamp needs Fame
    // no higher than MaxStars: with MaxStars 1000 and fame 990, 7 + 8 stars give 10.
    const int64_t gain = int64_t{Progression.StarsFor(p.Statistics.MoneyThisTour)} + p.Banked;
    return static_cast<int32_t>(std::clamp<int64_t>(gain, 0, Progression.Tour.MaxStars - p.Fame));
}

double MainManager::CoinFactor() const {
    const int32_t fame = Progress().Fame;
    if (fame <= 0) return 1.0;
    // Every caught coin asks; the power is worked out again only when fame or the bonus a star gives changes.
    if (fame != _factorFame || Progression.Tour.StarBonus != _factorStarBonus) {
        _coinFactor = Progression.CoinFactor(fame);
        _factorFame = fame;
        _factorStarBonus = Progression.Tour.StarBonus;
    }
    return _coinFactor;
}

void MainManager::GoOnTour() {
    if (!CanTour() || !Storage::Instance(_storage)->MayWrite()) return;
    ProgressData& p = Progress();
    // Read before the resets below, since it is worked out from Banked and MoneyThisTour.
    const int32_t gain = TourGain();
    p.Fame += gain;
    p.Banked = 0;
    p.Tours = std::min(p.Tours + 1, ProgressData::kMaxTours);
    StatisticsData& s = p.Statistics;
    s.LastTourTime = s.TourTime;
    s.TourTime = 0;
    s.MoneyThisTour = 0;
    ResetForTour(Save());
    // Saved only once fame and the reset save agree. The write marks the progress as touring, so a
    // start that finds the save's half absent finishes the tour.
    Storage::Instance(_storage)->SaveTour();
    Log::Info("A tour was taken: " + std::to_string(gain) + " stars, fame " + std::to_string(p.Fame));
    // Runs after Banked was cleared, so stars from a milestone this tour reaches wait for the next
    // one.
    CheckMilestones();
    ReCreateWorld();
}

double MainManager::MilestoneValue(MilestoneStat stat) const {
    const ::SaveData& save = Save();
    const StatisticsData& s = Progress().Statistics;
    switch (stat) {
        case MilestoneStat::CoinsCaught: return static_cast<double>(s.CoinsCaught);
        case MilestoneStat::Taps: return static_cast<double>(s.Taps);
        case MilestoneStat::MoneyEarned: return s.MoneyAllTime;
        case MilestoneStat::PlayerLevel: return save.PlayerLevel + 1.0;
        case MilestoneStat::WorldsReached: return save.CurrentWorld + 1.0;
        // Each upgrade at its cap counts by itself: levels 10 of 10, 4 of 10 and 5 of 5 add 2 for
        // that world.
        case MilestoneStat::UpgradesMaxed: {
            int maxed = 0;
            for (int i = 0; i < SaveData::kWorldCount; ++i) {
                const UpgradesData& u = save.Worlds[i].Upgrades;
                const UpgradeStaticData& caps = StaticData.WorldsStatic[i].UpgradesStatic;
                maxed += (u.LevelCountObjects >= caps.MaxLevelObjects) + (u.LevelSpeed >= caps.MaxLevelSpeed) +
                         (u.LevelFans >= caps.MaxLevelFans);
            }
            return maxed;
        }
        case MilestoneStat::VideosWatched: return static_cast<double>(s.VideosWatched);
        case MilestoneStat::Tours: return Progress().Tours;
        case MilestoneStat::MinutesPlayed: return std::floor(static_cast<double>(s.TimePlayed) / 60);  // whole minutes
    }
    return 0;
}

void MainManager::CountPlay(float dt) {
    StatisticsData& s = Progress().Statistics;
    // The part below a second is carried over: 0.75 + 0.5 adds one second and leaves 0.25.
    _playFraction += dt;
    if (_playFraction >= 1) {
        const float whole = std::floor(_playFraction);
        s.TimePlayed += static_cast<int64_t>(whole);
        s.TourTime += static_cast<int64_t>(whole);
        _playFraction -= whole;
    }
    _minuteTime += dt;
    if (_minuteTime >= 60) {
        // Compared only when a window of at least 60 seconds closes, so an unfinished minute never
        // sets the best.
        s.BestIncomePerMinute = std::max(s.BestIncomePerMinute, _minuteEarned);
        _minuteTime = 0;
        _minuteEarned = 0;
    }
    _timeToCheckMilestones -= dt;
    if (_timeToCheckMilestones >= 0) return;
    _timeToCheckMilestones = 1;
    CheckMilestones();
}

void MainManager::CheckMilestones() {
    ProgressData& p = Progress();
    const std::vector<MilestoneStaticData>& all = Progression.Milestones;
    // Which are reached, looked up by name again only when the reached names changed (a milestone, an
    // import, a new progress): once a second the names would be compared with each other's.
    if (_reachedFlags.size() != all.size() || _reachedNames != p.Milestones) {
        _reachedNames = p.Milestones;
        _reachedFlags.resize(all.size());
        for (size_t i = 0; i < all.size(); ++i) _reachedFlags[i] = p.Reached(all[i].Name);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const MilestoneStaticData& m = all[i];
        if (_reachedFlags[i] || MilestoneValue(m.Stat) < m.Goal) continue;
        p.Milestones.push_back(m.Name);
        p.Banked = std::min(p.Banked + m.Stars, Progression.Tour.MaxStars);
        // Kept equal to p.Milestones, or the next check would rebuild every flag.
        _reachedNames.push_back(m.Name);
        _reachedFlags[i] = true;
    }
}
