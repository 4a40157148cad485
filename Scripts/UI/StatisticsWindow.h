#pragma once
// The statistics of play: time played, coins caught, taps, money earned this tour and in all, the best
// income of a minute, videos watched, tours and fame, and the day the game was first started.
#include <string>
#include <vector>

#include "Engine/UI.h"
#include "Scripts/UI/BaseWindow.h"

struct ProgressData;
class Culture;

class StatisticsWindow : public BaseWindow {
public:
    Ref<Button> CloseButton;
    std::vector<Ref<Text>> Values;  // in the order of Labels()

    static const std::vector<std::string>& Labels();
    // The value texts, in the order of Labels().
    static std::vector<std::string> ValueTexts(const ProgressData& progress, const Culture& culture);
    // "3 h 05 min", "12 min", "2 d 4 h".
    static std::string PlayTime(double seconds);

    void OnAwake() override;
    void OnShow() override;
    void Update() override;

private:
    void Refresh();
    float _refresh = 0;
};
