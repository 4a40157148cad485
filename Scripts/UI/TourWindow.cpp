/*
 * Shows what a tour would give and starts it on confirm. Refresh writes the texts and remembers
 * the gain and fame they were built from; Update compares these with the current numbers while the
 * window is active and refreshes only on a difference.
 */
#include "Scripts/UI/TourWindow.h"

#include "Engine/App.h"
#include "Engine/NumberFormat.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"

void TourWindow::OnAwake() {
    BaseWindow::OnAwake();
    CloseButton->onClick.AddListener([this] { HideWindow(); });
    ConfirmButton->onClick.AddListener([this] {
        MainManager::Instance()->GoOnTour();
        HideWindow();
    });
}

void TourWindow::OnShow() { Refresh(); }

void TourWindow::Update() {
    if (!isWindowActive()) return;
    const MainManager* mm = MainManager::Instance();
    // Both remembered numbers start at -1.
    if (mm->TourGain() != _shownGain || Storage::Instance()->Progress.Fame != _shownFame) Refresh();
}

std::string TourWindow::FactorLabel(double factor, const Culture& culture) {
    return "x" + NumberFormat::Decimals(factor, 2, culture);
}

std::string TourWindow::Stars(int32_t n, const Strings& strings) { return strings.FormatCount("stars", n); }

void TourWindow::Refresh() {
    const MainManager* mm = MainManager::Instance();
    const ProgressData& p = Storage::Instance()->Progress;
    const bool ready = mm->CanTour();
    const int32_t gain = mm->TourGain();
    const Strings& t = app().strings();
    const Culture& culture = app().culture();
    FameText->text = t.Format("tour.fame", {Stars(p.Fame, t), FactorLabel(mm->CoinFactor(), culture)});
    GainText->text = ready ? t.Format("tour.gain", {Stars(gain, t)}) : "";
    // The factor is asked for the fame as it would stand after the tour: with a fame of 3 and a
    // gain of 2, for 5.
    FactorText->text =
        ready ? t.Format("tour.factor", {FactorLabel(mm->Progression.CoinFactor(p.Fame + gain), culture)}) : "";
    // While no tour can be taken, the note names the last world and its required level.
    const WorldStaticData& last = mm->StaticData.WorldsStatic[SaveData::kWorldCount - 1];
    NoteText->text =
        ready ? t.Get("tour.note") : t.Format("tour.locked", {last.WorldName, std::to_string(last.WorldRequestLevel)});
    ConfirmButton->interactable = ready;
    _shownGain = gain;
    _shownFame = p.Fame;
}
