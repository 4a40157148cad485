/*
 * Keeps a per-thread chain of copy contexts, linked through `previous_`, so that a nested copy
 * notes its own Refs and then hands tracking back.
 */
#include "Engine/Object.h"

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
    for (RefBase* ref : refs_) {
        // Matched by address; a Ref to anything outside the map keeps its target.
        auto it = map_.find(ref->obj_);
        if (it != map_.end()) ref->Set(it->second);
    }
    refs_.clear();
}
