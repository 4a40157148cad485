#include "Scripts/Gameplay/Coin.h"

#include <optional>

#include "Engine/App.h"
#include "Scripts/Managers/MainManager.h"

void Coin::Init() {
    const Vec3 d = Target->position() - gameObject().position();
    const float length = d.Length();
    // A coin that starts on its target gets a zero direction instead of a division by zero.
    direction = length > 0.00001f ? d / length : Vec3{};
}

void Coin::Update() {
    MainManager* manager = MainManager::Instance(_manager);
    const float speed =
        manager->StaticData.CoinSpeedFactor.GetValueByShare(manager->ShareSpeed(), false, manager->CurrentTapSpeed);
    GameObject& self = gameObject();
    const Vec3 step = direction * app().time().deltaTime * speed;
    float x = 0;
    // Under a node that is only shifted, the coin's world place is that shift plus its local one: the move
    // is worked out here with the very sums Translate and position() would make, without their walks.
    const GameObject* parent = self.parent();
    if (const std::optional<Vec3> at = parent ? parent->worldTranslation() : std::nullopt) {
        const Vec3 local = ((*at + self.localPosition()) + step) - *at;
        self.SetLocalPosition(local);
        x = (*at + local).x;
    } else {
        self.Translate(step, Space::World);
        x = self.position().x;
    }
    // Arrival is judged on x alone, whatever the height and depth.
    if (x < Target->position().x) {
        if (manager->OnCatchCoin.HasListeners()) manager->OnCatchCoin.Invoke();
        SourcePool->Despawn(self);
    }
}
