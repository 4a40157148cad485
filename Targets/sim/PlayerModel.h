#pragma once
// How a simulated player plays: taps, videos, bouts of play with time away, and what they buy first.
#include <optional>
#include <string>
#include <vector>

enum class BuyPolicy {
    Cheapest,   // the cheapest upgrade that is affordable, at once
    BestValue,  // the upgrade with the most extra income per coin spent, waiting for it if need be
};

struct PlayerModel {
    std::string name;
    float tapsPerSecond = 0;  // while tapping
    float burstSeconds = 0;   // tapping lasts this long...
    float burstEvery = 0;     // ...every this many seconds; 0 with taps: tapping all the time
    double watchChance = 0;   // share of video offers taken (bonus, reward windows)
    bool takesFlyBonus = false;
    double boutMinutes = 0;  // 0: one bout for the whole run
    double awayMinutes = 0;  // between two bouts

    static const std::vector<PlayerModel>& All();
    static std::optional<PlayerModel> Find(const std::string& name);
};

const char* PolicyName(BuyPolicy policy);
std::optional<BuyPolicy> FindPolicy(const std::string& name);
