/*
 * Pays the reward for time away and keeps it in the settings store until it is taken. SetReward
 * must come before SetAway, which uses the reward for the rate and writes it to the store together
 * with the time. StoredPending reads that record back and checks it, and OnTaken deletes it.
 */
#include "Scripts/UI/WelcomeBackWindow.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "Engine/App.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"

void WelcomeBackWindow::OnShow() { AdsWindowButton->Refresh(); }

void WelcomeBackWindow::SetReward(double moneyReward) {
    _reward = moneyReward;
    RewardAmount->text = MyUtils::MoneyToString(moneyReward);
    RebuildRewardAmount(false);
}

void WelcomeBackWindow::ClaimReward(float factor) {
    MainManager::Instance()->ChangeMoney(_reward * static_cast<double>(factor));
    Storage* storage = Storage::Instance();
    storage->Save_Internal(storage->SaveData);
}

// NaN fails the comparison with zero, so it gives 0 just as a negative time does.
double WelcomeBackWindow::Bounded(double seconds) { return seconds > 0 ? std::min(seconds, kMaxAway) : 0; }

std::string WelcomeBackWindow::AwayTime(double seconds, const Strings& strings) {
    const long long minutes = static_cast<long long>(std::floor(Bounded(seconds) / 60));
    // 3900 seconds are 65 minutes: 0 days, 1 hour and 5 minutes, the minutes padded to "05". From
    // one day on, the minutes are dropped.
    const long long days = minutes / 1440, hours = minutes / 60 % 24, mins = minutes % 60;
    if (days > 0) return strings.Format("welcome.days", {std::to_string(days), std::to_string(hours)});
    if (hours > 0)
        return strings.Format("welcome.hours", {std::to_string(hours), (mins < 10 ? "0" : "") + std::to_string(mins)});
    return strings.Format("welcome.minutes", {std::to_string(mins)});
}

void WelcomeBackWindow::SetAway(double seconds) {
    seconds = Bounded(seconds);
    const Strings& strings = app().strings();
    if (AwayText) AwayText->text = strings.Format("welcome.away", {AwayTime(seconds, strings)});
    // The amount grows with the time away, up to the hour: what it grew by is the rate.
    const double counted = std::min(seconds, kLongestAbsence);
    // A zero time would divide by zero, so the rate text is then left as it was. A reward of 1800
    // for 7200 seconds away counts 3600 of them: 1800 / 3600 * 60 = 30 a minute.
    if (RateText && counted > 0)
        RateText->text = strings.Format("welcome.rate", {MyUtils::MoneyToString(_reward / counted * 60)});
    nlohmann::json kept{{"reward", _reward}, {"away", seconds}};
    SettingsStore& store = app().store();
    store.SetString(Storage::kWelcomeBackKey, kept.dump());
    store.Save();
}

std::optional<WelcomeBackWindow::Pending> WelcomeBackWindow::StoredPending() {
    std::optional<std::string> text = app().store().GetString(Storage::kWelcomeBackKey);
    if (!text) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends in the nullopt below.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object() || !j.contains("reward") || !j["reward"].is_number() || !j.contains("away") ||
        !j["away"].is_number())
        return std::nullopt;
    // Bounded as the save's own numbers are: the store may hold anything.
    Pending p{j["reward"].get<double>(), Bounded(j["away"].get<double>())};
    // A NaN, infinite, zero or negative reward counts as no pending reward; a merely too large one
    // is capped below.
    if (!std::isfinite(p.reward) || p.reward <= 0) return std::nullopt;
    p.reward = std::min(p.reward, SaveData::kMaxMoney);
    return p;
}

void WelcomeBackWindow::OnTaken() {
    SettingsStore& store = app().store();
    store.DeleteKey(Storage::kWelcomeBackKey);
    store.Save();
}
