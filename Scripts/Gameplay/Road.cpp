#include "Scripts/Gameplay/Road.h"

#include <algorithm>
#include <optional>

#include "Scripts/Gameplay/Fan.h"

// A segment rarely holds more than a few dozen fans; the lists are cleared in place and reused.
void Road::Awake() {
    Fans.reserve(64);
    _waiting.reserve(64);
}

void Road::AddFan(GameObject& fan) { Fans.push_back(&fan); }

void Road::ReCreate() {
    for (Ref<GameObject>& fan : Fans)
        if (GameObject* f = fan.get()) FansPool->Despawn(*f, &FansPool->gameObject());
    Fans.clear();
    _waiting.clear();
}

void Road::WaitForPlane(Fan& fan) {
    fan.RestUpdates(true);
    const float z = fan.gameObject().localPosition().z;
    auto at =
        std::upper_bound(_waiting.begin(), _waiting.end(), z, [](float v, const Waiting& w) { return v > w.localZ; });
    _waiting.insert(at, Waiting{&fan, z});
}

void Road::WakeFansPastPlane() {
    const GameObject& self = gameObject();
    if (const std::optional<Vec3> offset = self.worldTranslation()) {
        // A fan's world z is then this z plus its own, and a float sum never falls as a term grows:
        // when the fan nearest the plane is short of it, so is every other.
        while (!_waiting.empty()) {
            Fan* fan = _waiting.back().fan.get();
            if (fan) {
                const GameObject& node = fan->gameObject();
                if (node.parent() == &self && !(offset->z + node.localPosition().z < 0)) return;
                // Its own step, later in this frame, makes the throw.
                fan->RestUpdates(false);
            }
            _waiting.pop_back();
        }
        return;
    }
    // A turned or scaled segment: each fan's own world place.
    for (size_t i = 0; i < _waiting.size();) {
        Fan* fan = _waiting[i].fan.get();
        if (fan && !(fan->gameObject().position().z < 0)) {
            ++i;
            continue;
        }
        if (fan) fan->RestUpdates(false);
        _waiting.erase(_waiting.begin() + static_cast<long>(i));
    }
}
