#include "Scripts/Gameplay/Road.h"

#include <utility>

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
    _waiting.push_back(&fan);
}

void Road::WakeFansPastPlane() {
    const GameObject& self = gameObject();
    const std::optional<Vec3> offset = self.worldTranslation();
    for (size_t i = 0; i < _waiting.size();) {
        Fan* fan = _waiting[i].get();
        bool wake = !fan;
        if (fan) {
            // The same sum the fan's own world position comes from, so both see the same side of the plane.
            const GameObject& node = fan->gameObject();
            const GameObject* parent = node.parent();
            const Vec3 local = node.localPosition();
            if (parent == &self && offset) wake = offset->z + local.z < 0;
            else wake = (parent ? parent->TransformPoint(local) : local).z < 0;
        }
        if (!wake) {
            ++i;
            continue;
        }
        // The fan's own step, later in this frame, makes the throw.
        if (fan) fan->RestUpdates(false);
        std::swap(_waiting[i], _waiting.back());
        _waiting.pop_back();
    }
}
