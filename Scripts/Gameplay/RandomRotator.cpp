#include "Scripts/Gameplay/RandomRotator.h"

#include "Engine/App.h"

void RandomRotator::OnEnable() {
    Vec3 axis = app().random().insideUnitSphere();
    const float length = axis.Length();
    axis = length > 0.00001f ? axis / length : Vec3{};
    random = Quat::Euler(axis * tumble);
}

// Renormalised every frame, so rounding does not build up over a long tumble.
void RandomRotator::Update() {
    GameObject& self = gameObject();
    self.SetLocalRotation((self.localRotation() * random).Normalized());
}
