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
    if (mm->TourGain() != _shownGain || Storage::Instance()->Progress.Fame != _shownFame) Refresh();
}

std::string TourWindow::FactorLabel(double factor, const Culture& culture) {
    return "x" + NumberFormat::Decimals(factor, 2, culture);
}

namespace {
std::string Stars(int32_t n) { return std::to_string(n) + (n == 1 ? " star" : " stars"); }
}  // namespace

void TourWindow::Refresh() {
    const MainManager* mm = MainManager::Instance();
    const ProgressData& p = Storage::Instance()->Progress;
    const bool ready = mm->CanTour();
    const int32_t gain = mm->TourGain();
    FameText->text = "Fame: " + Stars(p.Fame) + ", every coin " + FactorLabel(mm->CoinFactor(), app().culture());
    GainText->text = ready ? "+" + Stars(gain) : "";
    FactorText->text =
        ready ? "Every coin then pays " + FactorLabel(mm->Progression.CoinFactor(p.Fame + gain), app().culture()) : "";
    const WorldStaticData& last = mm->StaticData.WorldsStatic[SaveData::kWorldCount - 1];
    NoteText->text =
        ready ? "Money, upgrades and levels start again.\nFame stays for good."
              : "Reach " + last.WorldName + " (level " + std::to_string(last.WorldRequestLevel) + ")\nto go on tour.";
    ConfirmButton->interactable = ready;
    _shownGain = gain;
    _shownFame = p.Fame;
}
