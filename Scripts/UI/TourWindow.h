#pragma once
// The tour offer: the fame the player has, the stars a tour gives now and what every coin will pay
// after it, shown before the player confirms. A tour starts every world, level and upgrade again.
#include <string>

#include "Engine/Culture.h"
#include "Engine/Strings.h"
#include "Engine/UI.h"
#include "Scripts/UI/BaseWindow.h"

class TourWindow : public BaseWindow {
public:
    Ref<Button> CloseButton;
    Ref<Button> ConfirmButton;  // only while a tour can be taken
    Ref<Text> FameText;         // the fame now
    Ref<Text> GainText;         // the stars of a tour now
    Ref<Text> FactorText;       // every coin's pay after the tour
    Ref<Text> NoteText;         // what starts again, or what opens the tours

    void OnAwake() override;
    void OnShow() override;
    // A milestone reached while the offer is open adds to it at once: the confirm gives what is shown.
    void Update() override;
    void Refresh();

    // "x1.85", with the culture's decimal separator.
    static std::string FactorLabel(double factor, const Culture& culture);
    // "1 star", "5 stars".
    static std::string Stars(int32_t n, const Strings& strings);

private:
    int32_t _shownGain = -1, _shownFame = -1;
};
