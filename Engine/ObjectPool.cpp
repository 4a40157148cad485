#include "Engine/ObjectPool.h"

#include <algorithm>

#include "Engine/Log.h"

// The copy gets the settings only: the original's instances stay the original's.
ObjectPool::ObjectPool(const ObjectPool& other) : Component(other), prewarm(other.prewarm) {}

void ObjectPool::Awake() {
    size_t total = 0;
    for (const Prewarm& p : prewarm) total += p.count > 0 ? static_cast<size_t>(p.count) : 0;
    // Room for growth as well, so a pool that runs a little short does not reallocate at once.
    entries_.reserve(total * 2 + 8);
    starts_.reserve(prewarm.size() + 4);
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
            instance->poolSlot_ = entries_.size();
            entries_.push_back(Entry{original, instance, instance, false});
        }
    }
    if (staging) scene().Destroy(staging);
}

size_t& ObjectPool::StartOf(const GameObject& original) {
    for (Start& s : starts_)
        if (s.original == &original) return s.from;
    starts_.push_back(Start{&original, 0});
    return starts_.back().from;
}

GameObject* ObjectPool::Spawn(const GameObject& original, GameObject* parent) {
    // The first idle instance of the original, in the order they were made; the handles, which cost more
    // to read, only of those that could be it.
    size_t& from = StartOf(original);
    Entry* idle = nullptr;
    for (; from < entries_.size(); ++from) {
        Entry& e = entries_[from];
        if (!e.active && e.original == &original && e.instance.get()) {
            idle = &e;
            break;
        }
    }
    // Room for every instance of the pool, the first time the parent's is full: a road segment that
    // once held 64 fans would otherwise grow its list minutes into play.
    if (parent) parent->MakeRoomForChildren(entries_.size());
    if (idle) {
        GameObject& instance = *idle->instance;
        idle->active = true;
        instance.poolSlot_ = static_cast<size_t>(idle - entries_.data());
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
    instance->poolSlot_ = freeSlot;
    return instance;
}

void ObjectPool::Despawn(GameObject& instance, GameObject* newParent) {
    // A destroyed instance's address may be another object's now: the handle decides.
    auto holds = [&](const Entry& e) { return e.address == &instance && e.instance.get() == &instance; };
    // The instance's own note of its place here, when it is right; a look through the list otherwise.
    size_t at = instance.poolSlot_;
    if (at >= entries_.size() || !holds(entries_[at]))
        for (at = 0; at < entries_.size() && !holds(entries_[at]); ++at) {}
    if (at == entries_.size()) {
        Log::Warning("ObjectPool on " + gameObject().name() + ": " + instance.name() + " was not spawned here");
        return;
    }
    Entry& e = entries_[at];
    if (!e.active) return;
    e.active = false;
    size_t& from = StartOf(*e.original);
    from = std::min(from, at);
    instance.SetActive(false);
    instance.SetParent(newParent ? newParent : &gameObject(), false);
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
