#pragma once
// The ad-claim button of a reward window: clickable, bright and pulsing exactly while a rewarded
// video is ready. It never starts an ad; the window's own handler does.
#include "Engine/Animator.h"
#include "Engine/Mesh.h"
#include "Engine/UI.h"

class AdsWindowButton : public Component {
public:
    SpriteRef ActiveAdsButton;
    SpriteRef InactiveAdsButton;
    Ref<GameObject> NoVideoCaption;  // says why the button is gray; shown while no video is ready

    void Update() override { Refresh(); }
    // Runs every frame, and once more from the windows' OnShow so the button is right at once.
    void Refresh();

private:
    Ref<Button> _adsButton;
    Ref<Animator> _adsAnimator;
};
