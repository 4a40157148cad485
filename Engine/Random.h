#pragma once
// The engine's random source, and the general-purpose generators the game makes for itself.
#include <cstdint>
#include <optional>
#include <random>

#include "Engine/Math.h"

class Random {
public:
    // Without a seed both the engine source and new generators seed from the clock, as on a phone;
    // with one, every draw of a run repeats.
    explicit Random(std::optional<uint64_t> seed = std::nullopt);

    // [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // [a, b], both ends included; the order of a and b does not matter.
    float Range(float a, float b);
    float value();  // [0, 1]
    Vec3 insideUnitSphere();

    // A fresh general-purpose generator "with default, clock-based seeding".
    std::mt19937 NewGenerator();
    // The seed NewGenerator would have used, drawn the same way, for a caller that makes its own.
    uint32_t NewSeed();

private:
    std::mt19937 engine_;
    std::optional<std::mt19937_64> seeds_;
};
