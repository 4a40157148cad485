/*
 * Keeps a chain of copy contexts per thread, the newest one current, and on finishing redirects
 * the noted references from originals to copies.
 */
#include "Engine/Object.h"

#include <algorithm>
#include <functional>

namespace {
thread_local InstantiateContext* g_current = nullptr;
}

InstantiateContext::InstantiateContext() : previous_(g_current) { g_current = this; }

InstantiateContext::~InstantiateContext() {
    if (!finished_) g_current = previous_;
}

InstantiateContext* InstantiateContext::Current() { return g_current; }

void InstantiateContext::Finish() {
    if (finished_) return;
    finished_ = true;
    g_current = previous_;
    const auto byOriginal = [](const auto& a, const auto& b) { return std::less<const Object*>{}(a.first, b.first); };
    std::stable_sort(map_.begin(), map_.end(), byOriginal);
    for (RefBase* ref : refs_) {
        const std::pair<const Object*, Object*> key{ref->obj_, nullptr};
        // The stable sort keeps mapping order within one original, so stepping back from the upper
        // bound finds its latest copy; references to unmapped objects stay unchanged.
        auto it = std::upper_bound(map_.begin(), map_.end(), key, byOriginal);
        if (it != map_.begin() && (--it)->first == ref->obj_) ref->Set(it->second);
    }
    refs_.clear();
}
