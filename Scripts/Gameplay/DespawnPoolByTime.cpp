/*
 * Counts down from `time`, refilled at each enable so that a reused object gets its full span, and
 * lets a call by name return it sooner.
 */
#include "Scripts/Gameplay/DespawnPoolByTime.h"

#include "Engine/App.h"

void DespawnPoolByTime::OnEnable() { storeTime = time; }

void DespawnPoolByTime::Update() {
    storeTime -= app().time().deltaTime;
    if (storeTime < 0) Pool->Despawn(gameObject());
}

void DespawnPoolByTime::DespawnByAnim() { Pool->Despawn(gameObject()); }

bool DespawnPoolByTime::CallByName(std::string_view method) {
    if (method == "DespawnByAnim") return DespawnByAnim(), true;
    return false;
}
