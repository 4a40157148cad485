#include "Targets/sim/PlayerModel.h"

const std::vector<PlayerModel>& PlayerModel::All() {
    // idle never taps or watches; casual taps now and then, takes half of the videos and comes back
    // after 40 minutes away, so the welcome-back pay counts; active taps four times a second and
    // watches every video.
    static const std::vector<PlayerModel> models = {
        {"idle", 0, 0, 0, 0, false, 0, 0},
        {"casual", 4, 8, 45, 0.5, true, 12, 40},
        {"active", 4, 0, 0, 1, true, 0, 0},
    };
    return models;
}

std::optional<PlayerModel> PlayerModel::Find(const std::string& name) {
    for (const PlayerModel& m : All())
        if (m.name == name) return m;
    return std::nullopt;
}

const char* PolicyName(BuyPolicy policy) { return policy == BuyPolicy::Cheapest ? "cheapest" : "value"; }

std::optional<BuyPolicy> FindPolicy(const std::string& name) {
    if (name == "cheapest") return BuyPolicy::Cheapest;
    if (name == "value") return BuyPolicy::BestValue;
    return std::nullopt;
}
