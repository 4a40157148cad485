/*
 * Visits the scene's nodes depth first and either folds their numbers into a running hash or lists
 * them as JSON. Add() and TransformsJson() share one walk, so both see nodes in the same order.
 * The hash carries over from frame to frame, so it depends on everything added before;
 * Checkpoint() only reads it.
 */
#include "Host/RunDigest.h"

#include <cstdio>
#include <cstring>

#include "Engine/App.h"
#include "Engine/Scene.h"
#include "Engine/UI.h"
#include "Host/GameState.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"

namespace {
using json = nlohmann::ordered_json;

// Scene order: each root, then its children depth first, as they are listed.
template <class Visit>
void Walk(const GameObject& node, Visit& visit) {
    visit(node);
    for (const GameObject* child : node.children()) Walk(*child, visit);
}
template <class Visit>
void Walk(const Scene& scene, Visit visit) {
    for (const GameObject* root : scene.roots()) Walk(*root, visit);
}

// A child "B" of root "A" gives "A/B". Siblings with equal names share a path, so only their order
// in the list tells them apart.
std::string PathOf(const GameObject& node) {
    return node.parent() ? PathOf(*node.parent()) + "/" + node.name() : node.name();
}
}  // namespace

// Takes the bits, not the value: 0.0 and -0.0 compare equal but fold differently.
void RunDigest::Fold(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    Fold(bits);
}

void RunDigest::Add(const Scene& scene) {
    Walk(scene, [this](const GameObject& node) {
        // An unsigned literal picks the uint32_t overload; a bare bool would be ambiguous between
        // it and float.
        Fold(node.activeSelf() ? 1u : 0u);
        const Vec3 p = node.localPosition(), s = node.localScale();
        const Quat r = node.localRotation();
        // XOR then multiply depends on order, so swapping fields here changes the digest.
        for (float v : {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z}) Fold(v);
        if (const RectTransform* rect = node.GetComponent<RectTransform>())
            for (Vec2 v :
                 {rect->anchorMin(), rect->anchorMax(), rect->anchoredPosition(), rect->sizeDelta(), rect->pivot()}) {
                Fold(v.x);
                Fold(v.y);
            }
    });
}

json RunDigest::Checkpoint(App& app) const {
    // Room for sixteen zero-padded digits and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash_));
    json state = json::object();
    // Unless both exist, the state stays an empty object.
    if (Storage* storage = Storage::Instance(); storage && MainManager::Instance()) {
        state = GameStateJson(storage->SaveData, *MainManager::Instance());
        AddSceneCounts(state, app.scene());
    }
    return {{"frame", app.time().frameCount}, {"digest", hex}, {"state", state}};
}

json TransformsJson(const Scene& scene) {
    json nodes = json::array();
    Walk(scene, [&nodes](const GameObject& node) {
        const Vec3 p = node.localPosition(), s = node.localScale();
        const Quat r = node.localRotation();
        json entry = {PathOf(node), node.activeSelf(), {p.x, p.y, p.z}, {r.x, r.y, r.z, r.w}, {s.x, s.y, s.z}};
        if (const RectTransform* rect = node.GetComponent<RectTransform>()) {
            json placed = json::array();
            for (Vec2 v :
                 {rect->anchorMin(), rect->anchorMax(), rect->anchoredPosition(), rect->sizeDelta(), rect->pivot()})
                placed.push_back({v.x, v.y});
            entry.push_back(placed);
        }
        nodes.push_back(entry);
    });
    return nodes;
}
