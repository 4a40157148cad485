#pragma once
// A button that is there only while a rewarded video is ready; watching it pays twice the next
// player-level reward, without a level-up.
#include "Engine/AdService.h"
#include "Engine/Scene.h"
#include "Engine/UI.h"

class AdsButton : public Component {
public:
    Ref<Button> _skipLvl;

    AdsButton() = default;
    // A copy registers for itself when it starts.
    AdsButton(const AdsButton& o) : Component(o), _skipLvl(o._skipLvl) {}

    void Start() override;
    void OnDestroy() override;
    void UpdateBtn();
    void ShowAds();

private:
    bool listening_ = false;
    Event<const std::string&, const AdInfo&>::Handle loadedHandle_ = 0;
};
