/*
 * Fills the statistics window's value column from the stored progress. ValueTexts turns that
 * progress into display strings, and Refresh copies them into Values by index, so Labels and
 * ValueTexts must change together, entry for entry. Refresh runs when the window is shown, and
 * Update repeats it about once a second while the window is active.
 */
#include "Scripts/UI/StatisticsWindow.h"

#include "Engine/App.h"
#include "Engine/NumberFormat.h"
#include "Scripts/Data/ProgressData.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"
#include "Scripts/UI/TourWindow.h"
#include "Scripts/UI/WelcomeBackWindow.h"

const std::vector<std::string>& StatisticsWindow::Labels() {
    static const std::vector<std::string> kLabels = {
        "stats.time",       "stats.coins",  "stats.taps",  "stats.earnedTour", "stats.earnedAll",
        "stats.bestMinute", "stats.videos", "stats.tours", "stats.fame",       "stats.since"};
    return kLabels;
}

std::vector<std::string> StatisticsWindow::ValueTexts(const ProgressData& p, const Culture& culture,
                                                      const Strings& strings) {
    const StatisticsData& s = p.Statistics;
    // Fame's number keeps the culture's group separator, as the counts do.
    std::string fame = TourWindow::Stars(p.Fame, strings);
    const std::string digits = std::to_string(p.Fame);
    // With a comma as separator, a fame of 1234 turns "1234 stars" into "1,234 stars". Where the
    // plain digits don't appear in the text, it stays as Stars gave it.
    if (const size_t at = fame.find(digits); at != std::string::npos)
        fame.replace(at, digits.size(), NumberFormat::Grouped(int64_t{p.Fame}, culture));
    return {WelcomeBackWindow::AwayTime(static_cast<double>(s.TimePlayed), strings),
            NumberFormat::Grouped(s.CoinsCaught, culture),
            NumberFormat::Grouped(s.Taps, culture),
            MyUtils::MoneyToString(s.MoneyThisTour, culture),
            MyUtils::MoneyToString(s.MoneyAllTime, culture),
            MyUtils::MoneyToString(s.BestIncomePerMinute, culture),
            NumberFormat::Grouped(s.VideosWatched, culture),
            NumberFormat::Grouped(int64_t{p.Tours}, culture),
            fame,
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
    // The countdown starts again from a full second rather than adding one, so a long frame causes
    // one refresh, not several in a row. It runs while the window is inactive too.
    _refresh = 1;
    if (isWindowActive()) Refresh();
}

void StatisticsWindow::Refresh() {
    const std::vector<std::string> texts = ValueTexts(Storage::Instance()->Progress, app().culture(), app().strings());
    // Stops at the shorter list, so a layout with fewer or more text fields than values stays
    // within bounds.
    for (size_t i = 0; i < Values.size() && i < texts.size(); ++i) Values[i]->text = texts[i];
}
