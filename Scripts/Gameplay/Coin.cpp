#include "Scripts/Gameplay/Coin.h"

#include "Engine/App.h"
#include "Scripts/Managers/MainManager.h"

void Coin::Init() {
    const Vec3 d = Target->position() - gameObject().position();
    const float length = d.Length();
    direction = length > 0.00001f ? d / length : Vec3{};
}

// Held, so a flying coin takes the lookup's lock once rather than every frame; a manager destroyed
// since sends it back to the lookup.
MainManager* Coin::Manager() {
    if (MainManager* m = _manager.get()) return m;
    _manager = MainManager::Instance();
    return _manager.get();
}

void Coin::Update() {
    MainManager* manager = Manager();
    const float speed = manager->StaticData.CoinSpeedFactor.GetValueByShare(manager->ShareSpeed(), false,
                                                                            manager->CurrentTapSpeed);
    GameObject& self = gameObject();
    self.Translate(direction * app().time().deltaTime * speed, Space::World);
    // Arrival is judged on x alone, whatever the height and depth.
    if (self.position().x < Target->position().x) {
        if (manager->OnCatchCoin.HasListeners()) manager->OnCatchCoin.Invoke();
        SourcePool->Despawn(self);
    }
}
