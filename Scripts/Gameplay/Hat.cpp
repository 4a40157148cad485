#include "Scripts/Gameplay/Hat.h"

#include "Engine/App.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/MyUtils.h"

void Hat::Init() {
    Ref<Hat> self = this;
    MainManager::Instance()->OnChangeLevelSpeed += [self] {
        if (self) self->OnChangeSpeed();
    };
    StartRoutine(RepeatAnimation());
}

// A childless hat is its own target; otherwise the result is whatever the deep search for
// "TargetHat" gives.
GameObject* Hat::GetTarget() {
    GameObject& self = gameObject();
    if (self.childCount() > 0) return MyUtils::FindDeepChild(&self, "TargetHat");
    return &self;
}

// Each step waits a fresh random pause; the first "play" comes one pause after the start.
std::function<float()> Hat::RepeatAnimation() {
    return [this, first = true]() mutable {
        if (!first) HatAnimator->SetTrigger("play");
        first = false;
        // The returned value is the pause before the next step, drawn between 5 and
        // HatPauseAnimation.
        return app().random().Range(5.f, MainManager::Instance()->StaticData.HatPauseAnimation);
    };
}

// The animator's boolean by name only when it changes: nothing else sets it.
void Hat::Update() {
    const bool run = MainManager::Instance(_manager)->CurrentTapSpeed > 0;
    if (_run == run) return;
    HatAnimator->SetBool("run", run);
    _run = run;
}

void Hat::OnChangeSpeed() {
    MainManager* manager = MainManager::Instance();
    HatAnimator->SetSpeed(manager->StaticData.HatSpeedFactor.GetValueByShare(manager->ShareSpeed(), false));
}
