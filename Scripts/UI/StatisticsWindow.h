#pragma once
// The statistics of play: time played, coins caught, taps, money earned this tour and in all, the best
// income of a minute, videos watched, tours and fame, and the day the game was first started.
#include <string>
#include <vector>

#include "Engine/UI.h"
#include "Scripts/UI/BaseWindow.h"

struct ProgressData;
class Culture;
class Strings;

class StatisticsWindow : public BaseWindow {
public:
    Ref<Button> CloseButton;
    std::vector<Ref<Text>> Values;  // in the order of Labels()

    // The keys of the labels' texts.
    static const std::vector<std::string>& Labels();
    // The value texts, in the order of Labels().
    static std::vector<std::string> ValueTexts(const ProgressData& progress, const Culture& culture,
                                               const Strings& strings);

    void OnAwake() override;
    void OnShow() override;
    void Update() override;

private:
    void Refresh();
    float _refresh = 0;
};
