#pragma once
// Pools of instances of templates: spawn hands out an active instance, despawn switches it off and
// keeps it for the next spawn of the same template. Pre-warmed; no allocation once warm.
#include <vector>

#include "Engine/Scene.h"

class ObjectPool : public Component {
public:
    struct Prewarm {
        Ref<GameObject> original;  // a template, or a node of the scene
        int count = 0;
    };
    std::vector<Prewarm> prewarm;  // set by the scene or template

    ObjectPool() = default;
    ObjectPool(const ObjectPool& other);

    void Awake() override;
    // An active instance of `original` under `parent`, or nullptr if none can be made.
    GameObject* Spawn(const GameObject& original, GameObject* parent);
    // Switches the instance off, makes it available again and moves it under `newParent` (the pool's
    // own node when null). Instances this pool did not hand out are left alone.
    void Despawn(GameObject& instance, GameObject* newParent = nullptr);

    int ActiveCount() const;
    int IdleCount() const;

private:
    struct Entry {
        const GameObject* original;
        Ref<GameObject> instance;
        const GameObject* address;  // where the instance is or was, for a quick look before the handle's
        bool active;
    };
    // Where a spawn of an original starts looking: every entry of it before there is out or gone.
    struct Start {
        const GameObject* original;
        size_t from;
    };
    size_t& StartOf(const GameObject& original);
    std::vector<Start> starts_;
    std::vector<Entry> entries_;
};
