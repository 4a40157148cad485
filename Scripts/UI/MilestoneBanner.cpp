/*
 * Works through the save's list of reached milestones by index: Start puts the index at the list's
 * end, and Update shows later entries one at a time, so several reached together wait their turn.
 */
#include "Scripts/UI/MilestoneBanner.h"

#include "Engine/App.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/TourWindow.h"

// Those reached in earlier runs were shown then.
void MilestoneBanner::Start() { _shown = Storage::Instance()->Progress.Milestones.size(); }

void MilestoneBanner::Update() {
    const std::vector<std::string>& reached = Storage::Instance(_storage)->Progress.Milestones;
    if (_left > 0) {
        _left -= app().time().deltaTime;
        if (_left <= 0) Banner->SetActive(false);
        return;
    }
    if (_shown >= reached.size()) return;
    // The index moves on before the lookup, so a name the configuration lacks is skipped, not
    // retried.
    const MilestoneStaticData* m = MainManager::Instance()->Progression.Find(reached[_shown++]);
    if (!m) return;
    const Strings& t = app().strings();
    BannerText->text =
        t.Format("milestones.banner", {t.GetOr("milestone." + m->Name, m->Text), TourWindow::Stars(m->Stars, t)});
    Banner->SetActive(true);
    _left = kShowTime;
}
