#pragma once
// A fingerprint of a run that two targets share only when every bit of it is the same: after each
// frame, every node's active flag, local position, rotation and scale, and an interface node's anchors,
// position, size and pivot, in scene order, folded into one 64-bit hash. Checkpoints add the game's state; the
// transforms themselves tell where runs part.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

class App;
class Scene;

class RunDigest {
public:
    // After a frame.
    void Add(const Scene& scene);
    uint64_t value() const { return hash_; }

    // {"frame", "digest" (16 hex digits), "state": the driver's game state}.
    nlohmann::ordered_json Checkpoint(App& app) const;

private:
    void Fold(uint32_t word) { hash_ = (hash_ ^ word) * 0x100000001b3ull; }
    void Fold(float value);

    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Every node in scene order: [path, active, [position], [rotation x y z w], [scale]], and for an
// interface node [[anchor min], [anchor max], [position], [size], [pivot]].
nlohmann::ordered_json TransformsJson(const Scene& scene);
