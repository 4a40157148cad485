#include "Scripts/Gameplay/Road.h"

// A segment rarely holds more than a few dozen fans; the list is cleared in place and reused.
void Road::Awake() { Fans.reserve(64); }

void Road::AddFan(GameObject& fan) { Fans.push_back(&fan); }

void Road::ReCreate() {
    for (Ref<GameObject>& fan : Fans)
        if (GameObject* f = fan.get()) FansPool->Despawn(*f, &FansPool->gameObject());
    Fans.clear();
}
