/*
 * Fills a fixed set of rows from the configured milestones. The page buttons, OnShow and the timer
 * in Update all go through ShowPage, which clamps the page asked for, keeps it in _page and
 * rewrites the rows, the counts and the state of the buttons.
 */
#include "Scripts/UI/MilestonesWindow.h"

#include <algorithm>

#include "Engine/App.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/TourWindow.h"

void MilestonesWindow::OnAwake() {
    BaseWindow::OnAwake();
    CloseButton->onClick.AddListener([this] { HideWindow(); });
    PrevButton->onClick.AddListener([this] { ShowPage(_page - 1); });
    NextButton->onClick.AddListener([this] { ShowPage(_page + 1); });
}

void MilestonesWindow::OnShow() { ShowPage(_page); }

void MilestonesWindow::Update() {
    // The bars move while the window is open.
    _refresh -= app().time().deltaTime;
    // Redraws about once a second, not every frame.
    if (_refresh >= 0) return;
    _refresh = 1;
    if (isWindowActive()) ShowPage(_page);
}

int MilestonesWindow::PageCount() const {
    // Rounds up: 33 milestones on 7 rows give (33 + 6) / 7 = 5 pages. Counting at least one row
    // avoids a division by zero, and at least one page keeps ShowPage's clamp range valid.
    const size_t rows = std::max<size_t>(Rows.size(), 1);
    const size_t all = MainManager::Instance()->Progression.Milestones.size();
    return static_cast<int>(std::max<size_t>((all + rows - 1) / rows, 1));
}

void MilestonesWindow::ShowPage(int page) {
    const MainManager* mm = MainManager::Instance();
    const ProgressData& progress = Storage::Instance()->Progress;
    const std::vector<MilestoneStaticData>& all = mm->Progression.Milestones;
    const int pages = PageCount();
    const Strings& t = app().strings();
    _page = std::clamp(page, 0, pages - 1);
    for (size_t r = 0; r < Rows.size(); ++r) {
        const size_t i = static_cast<size_t>(_page) * Rows.size() + r;
        Row& row = Rows[r];
        // Rows past the end of the list, on a last page that is not full, are hidden.
        row.Root->SetActive(i < all.size());
        if (i >= all.size()) continue;
        const MilestoneStaticData& m = all[i];
        const bool reached = progress.Reached(m.Name);
        row.Goal->text = t.GetOr("milestone." + m.Name, m.Text);
        // Once reached, the bar stays full even if the value has since fallen below the goal.
        row.Bar->SetValue(reached ? 1.f : static_cast<float>(std::min(mm->MilestoneValue(m.Stat) / m.Goal, 1.0)));
        row.Reward->text = reached ? t.Get("milestones.done") : t.Format("tour.gain", {TourWindow::Stars(m.Stars, t)});
    }
    PageText->text = std::to_string(_page + 1) + " / " + std::to_string(pages);
    PrevButton->interactable = _page > 0;
    NextButton->interactable = _page + 1 < pages;
    CountText->text = t.Format("milestones.count", {std::to_string(progress.Milestones.size()),
                                                    std::to_string(all.size()), TourWindow::Stars(progress.Banked, t)});
}
