#pragma once
// The welcome-back reward for the time away: once through the close button, three times after a
// watched video. The amount is kept, so a late video reward pays what was shown; until the player
// takes it, it is also kept in the store, so quitting with the window open loses nothing.
#include <optional>

#include "Engine/Strings.h"
#include "Scripts/UI/RewardWindow.h"

class WelcomeBackWindow : public RewardWindow {
public:
    Ref<Text> RateText;                              // the pay a minute away and its one-hour limit
    static constexpr double kLongestAbsence = 3600;  // seconds away that count
    Ref<Text> AwayText;                              // how long the player was away

    struct Pending {
        double reward = 0;
        double away = 0;  // seconds
    };

    void OnShow() override;
    void SetReward(double moneyReward);
    void ClaimReward(float factor) override;
    double reward() const { return _reward; }

    // Shows the time away and keeps the shown reward in the store until it is taken.
    void SetAway(double seconds);
    // A reward shown in an earlier run and never taken.
    std::optional<Pending> StoredPending();
    // "45 min", "1 h 05 min", "3 d 4 h".
    static std::string AwayTime(double seconds, const Strings& strings);
    // The longest time away told, a century: the clock goes no further.
    static constexpr double kMaxAway = 100 * 365.25 * 86400;
    // Seconds away within 0..kMaxAway (NaN as 0).
    static double Bounded(double seconds);

protected:
    void OnTaken() override;

private:
    double _reward = 0;
};
