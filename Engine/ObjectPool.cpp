#include "Engine/ObjectPool.h"

#include "Engine/Log.h"

// The copy gets the settings only: the original's instances stay the original's.
ObjectPool::ObjectPool(const ObjectPool& other) : Component(other), prewarm(other.prewarm) {}

void ObjectPool::Awake() {
    size_t total = 0;
    for (const Prewarm& p : prewarm) total += p.count > 0 ? static_cast<size_t>(p.count) : 0;
    // Room for growth as well, so a pool that runs a little short does not reallocate at once.
    entries_.reserve(total * 2 + 8);
    GameObject& self = gameObject();
    // Copies are made below a switched-off holder, so none wakes before its first spawn.
    GameObject* staging = nullptr;
    for (const Prewarm& p : prewarm) {
        const GameObject* original = p.original.get();
        if (!original) {
            if (p.count > 0)
                throw std::logic_error("ObjectPool on " + self.name() + ": a prewarm entry has no original");
            continue;
        }
        if (!staging && p.count > 0) {
            staging = scene().CreateObject("Staging", &self);
            staging->SetActive(false);
        }
        for (int i = 0; i < p.count; ++i) {
            GameObject* instance = scene().Instantiate(*original, staging);
            instance->SetActive(false);
            instance->SetParent(&self, false);
            entries_.push_back(Entry{original, instance, instance, false});
        }
    }
    if (staging) scene().Destroy(staging);
}

GameObject* ObjectPool::Spawn(const GameObject& original, GameObject* parent) {
    // The first idle instance of the original, in the order they were made; the handles, which cost more
    // to read, only of those that could be it.
    Entry* idle = nullptr;
    for (Entry& e : entries_)
        if (!e.active && e.original == &original && e.instance.get()) {
            idle = &e;
            break;
        }
    // Room for every instance of the pool, the first time the parent's is full: a road segment that
    // once held 64 fans would otherwise grow its list minutes into play.
    if (parent) parent->MakeRoomForChildren(entries_.size());
    if (idle) {
        GameObject& instance = *idle->instance;
        idle->active = true;
        // A reused instance starts where a fresh copy would: the original's local placement.
        instance.SetParent(parent, false);
        instance.SetLocalPosition(original.localPosition());
        instance.SetLocalRotation(original.localRotation());
        instance.SetLocalScale(original.localScale());
        if (instance.activeSelf()) {
            // Switched on behind the pool's back: cycle it, so it wakes up as a spawn.
            instance.SetActive(false);
        }
        instance.SetActive(true);
        return &instance;
    }
    // A new instance takes the place of the first one destroyed, if any.
    size_t freeSlot = 0;
    while (freeSlot < entries_.size() && entries_[freeSlot].instance.get()) ++freeSlot;
    GameObject* instance = scene().Instantiate(original, parent);
    if (!instance) return nullptr;
    instance->SetActive(true);
    if (freeSlot < entries_.size()) {
        entries_[freeSlot] = Entry{&original, instance, instance, true};
    } else {
        entries_.push_back(Entry{&original, instance, instance, true});
    }
    return instance;
}

void ObjectPool::Despawn(GameObject& instance, GameObject* newParent) {
    for (Entry& e : entries_) {
        // A destroyed instance's address may be another object's now: the handle decides.
        if (e.address != &instance || e.instance.get() != &instance) continue;
        if (!e.active) return;
        e.active = false;
        instance.SetActive(false);
        instance.SetParent(newParent ? newParent : &gameObject(), false);
        return;
    }
    Log::Warning("ObjectPool on " + gameObject().name() + ": " + instance.name() + " was not spawned here");
}

int ObjectPool::ActiveCount() const {
    int n = 0;
    for (const Entry& e : entries_)
        if (e.active && e.instance) ++n;
    return n;
}

int ObjectPool::IdleCount() const {
    int n = 0;
    for (const Entry& e : entries_)
        if (!e.active && e.instance) ++n;
    return n;
}
