#pragma once
// The milestones, a page at a time: each with its goal, a bar of the progress towards it and the
// stars it gives, or a tick once reached.
#include <vector>

#include "Engine/UI.h"
#include "Scripts/UI/BaseWindow.h"

class MilestonesWindow : public BaseWindow {
public:
    struct Row {
        Ref<GameObject> Root;
        Ref<Text> Goal;
        Ref<Slider> Bar;
        Ref<Text> Reward;  // "+2 stars", or "Done"
    };

    Ref<Button> CloseButton, PrevButton, NextButton;
    Ref<Text> PageText;   // "2 / 5"
    Ref<Text> CountText;  // "12 of 33 reached"
    std::vector<Row> Rows;

    void OnAwake() override;
    void OnShow() override;
    void Update() override;
    void ShowPage(int page);
    int page() const { return _page; }

private:
    int PageCount() const;
    int _page = 0;
    float _refresh = 0;
};
