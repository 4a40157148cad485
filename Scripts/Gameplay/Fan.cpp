#include "Scripts/Gameplay/Fan.h"

#include <optional>

#include "Engine/App.h"
#include "Scripts/Gameplay/Road.h"
#include "Scripts/Gameplay/World.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/MyUtils.h"

// Once per instance: a reused fan keeps its hand and animator.
void Fan::Start() {
    GameObject* hand = MyUtils::FindDeepChild(&gameObject(), "Hand_Right_jnt");
    Hand = hand ? hand : &gameObject();
    _animator = gameObject().GetComponent<Animator>();
}

void Fan::Init() {
    RestUpdates(false);
    gameObject().SetLocalPosition(gameObject().localPosition() + Vec3{0, 3, 0});
    // Placed past the plane already: this fan never throws.
    _throwCoin = gameObject().position().z < 0;
}

void Fan::Update() {
    GameObject& self = gameObject();
    const float height = self.localPosition().y;
    // The cheap tests first: most fans have thrown already, and then their world place is not needed.
    if (!_throwCoin && !(height > 0.1f) && self.position().z < 0) {
        _throwCoin = true;
        if (Animator* animator = _animator.get()) animator->SetTrigger("play");
        else ThrowCoin();
    }
    if (-0.1f < height && height < 0.1f) {
        // Landed and thrown: nothing moves it until it is placed again. Landed and still to throw:
        // only the road moves it, and the road wakes it at the plane.
        if (_throwCoin) RestUpdates(true);
        else if (::Road* road = _road.get()) road->WaitForPlane(*this);
        return;
    }

    MainManager* manager = MainManager::Instance(_manager);
    const float share = manager->ShareSpeed();
    const float tap = manager->CurrentTapSpeed;
    const ::StaticData& data = manager->StaticData;
    const float s = data.FanDownSpeedFactor.GetValueByShare(share, false, tap) +
                    0.5f * data.RoadSpeedFactor.GetValueByShare(share, false, tap);
    const Vec3 step = Vec3{0, -1, 0} * app().time().deltaTime * s * 10;
    // On a segment that is only shifted, its world turn is its own and its world place the segment's
    // plus its own: the very sums Translate would make, without bringing its world place up to date.
    const GameObject* road = self.parent();
    if (const std::optional<Vec3> at = road ? road->worldTranslation() : std::nullopt)
        self.SetLocalPosition(((*at + self.localPosition()) + self.localRotation() * step) - *at);
    else self.Translate(step, Space::Self);
    if (const Vec3 p = self.localPosition(); p.y < 0.1f) self.SetLocalPosition({p.x, 0, p.z});
}

void Fan::ThrowCoin() {
    GameObject* hand = Hand.get();
    World->CreateCoin(hand ? hand->position() : gameObject().position());
}

void Fan::ThrowCallback() { ThrowCoin(); }

bool Fan::CallByName(std::string_view method) {
    if (method == "ThrowCallback") return ThrowCallback(), true;
    if (method == "ThrowCoin") return ThrowCoin(), true;
    return false;
}
