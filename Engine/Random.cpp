#include "Engine/Random.h"

#include <chrono>

namespace {
uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}
}  // namespace

// Draws are made from the raw generator output rather than the standard distributions, whose results
// differ between standard libraries: a seeded run is the same on every target.
Random::Random(std::optional<uint64_t> seed) {
    if (seed) {
        engine_.seed(static_cast<uint32_t>(*seed ^ (*seed >> 32)));
        seeds_.emplace(*seed * 0x9E3779B97F4A7C15ull + 1);
    } else {
        engine_.seed(static_cast<uint32_t>(ClockSeed()));
    }
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    uint64_t r = (static_cast<uint64_t>(engine_()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<int64_t>(r));
}

float Random::value() { return static_cast<float>(engine_() / 4294967295.0); }

float Random::Range(float a, float b) {
    float lo = a < b ? a : b, hi = a < b ? b : a;
    float v = a + (b - a) * value();
    return v < lo ? lo : (v > hi ? hi : v);
}

Vec3 Random::insideUnitSphere() {
    for (;;) {
        Vec3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (Vec3::Dot(p, p) <= 1.f) return p;
    }
}

std::mt19937 Random::NewGenerator() { return std::mt19937(NewSeed()); }

uint32_t Random::NewSeed() {
    if (seeds_) return static_cast<uint32_t>((*seeds_)());
    return static_cast<uint32_t>(ClockSeed());
}
