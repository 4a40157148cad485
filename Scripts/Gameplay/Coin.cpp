#include "Scripts/Gameplay/Coin.h"

#include "Engine/App.h"
#include "Scripts/Managers/MainManager.h"

void Coin::Init() {
    const Vec3 d = Target->position() - gameObject().position();
    const float length = d.Length();
    direction = length > 0.00001f ? d / length : Vec3{};
}

void Coin::Update() {
    MainManager* manager = MainManager::Instance(_manager);
    const float speed =
        manager->StaticData.CoinSpeedFactor.GetValueByShare(manager->ShareSpeed(), false, manager->CurrentTapSpeed);
    GameObject& self = gameObject();
    self.Translate(direction * app().time().deltaTime * speed, Space::World);
    // Arrival is judged on x alone, whatever the height and depth.
    if (self.position().x < Target->position().x) {
        if (manager->OnCatchCoin.HasListeners()) manager->OnCatchCoin.Invoke();
        SourcePool->Despawn(self);
    }
}
