#include "Scripts/UI/StatisticsWindow.h"

#include <cmath>

#include "Engine/App.h"
#include "Engine/NumberFormat.h"
#include "Scripts/Data/ProgressData.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"

const std::vector<std::string>& StatisticsWindow::Labels() {
    static const std::vector<std::string> kLabels = {
        "Time played",    "Coins caught", "Taps", "Earned this tour", "Earned in all", "Best a minute",
        "Videos watched", "Tours",        "Fame", "Playing since"};
    return kLabels;
}

std::string StatisticsWindow::PlayTime(double seconds) {
    const long long minutes = seconds > 0 ? static_cast<long long>(std::floor(seconds / 60)) : 0;
    const long long days = minutes / 1440, hours = minutes / 60 % 24, mins = minutes % 60;
    if (days > 0) return std::to_string(days) + " d " + std::to_string(hours) + " h";
    if (hours > 0) return std::to_string(hours) + " h " + (mins < 10 ? "0" : "") + std::to_string(mins) + " min";
    return std::to_string(mins) + " min";
}

std::vector<std::string> StatisticsWindow::ValueTexts(const ProgressData& p, const Culture& culture) {
    const StatisticsData& s = p.Statistics;
    return {PlayTime(static_cast<double>(s.TimePlayed)),
            NumberFormat::Grouped(s.CoinsCaught, culture),
            NumberFormat::Grouped(s.Taps, culture),
            MyUtils::MoneyToString(s.MoneyThisTour, culture),
            MyUtils::MoneyToString(s.MoneyAllTime, culture),
            MyUtils::MoneyToString(s.BestIncomePerMinute, culture),
            NumberFormat::Grouped(s.VideosWatched, culture),
            NumberFormat::Grouped(int64_t{p.Tours}, culture),
            NumberFormat::Grouped(int64_t{p.Fame}, culture) + (p.Fame == 1 ? " star" : " stars"),
            culture.FormatShortDate(DateTime::FromSeconds(s.FirstStarted))};
}

void StatisticsWindow::OnAwake() {
    BaseWindow::OnAwake();
    CloseButton->onClick.AddListener([this] { HideWindow(); });
}

void StatisticsWindow::OnShow() { Refresh(); }

void StatisticsWindow::Update() {
    // The time played runs on while the window is open.
    _refresh -= app().time().deltaTime;
    if (_refresh >= 0) return;
    _refresh = 1;
    if (isWindowActive()) Refresh();
}

void StatisticsWindow::Refresh() {
    const std::vector<std::string> texts = ValueTexts(Storage::Instance()->Progress, app().culture());
    for (size_t i = 0; i < Values.size() && i < texts.size(); ++i) Values[i]->text = texts[i];
}
