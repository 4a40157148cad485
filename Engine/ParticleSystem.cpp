#include "Engine/ParticleSystem.h"

#include <algorithm>

#include "Engine/App.h"

// The copy gets the settings; its particles start empty.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      rate(other.rate),
      burst(other.burst),
      duration(other.duration),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      lifetime(other.lifetime),
      speed(other.speed),
      size(other.size),
      gravity(other.gravity),
      startColor(other.startColor),
      endColor(other.endColor),
      maxParticles(other.maxParticles),
      emission(other.emission) {}

void ParticleSystem::Play() {
    RestUpdates(false);
    playing_ = true;
    elapsed_ = 0;
    pending_ = 0;
    ++playCount_;
    if (emission.enabled) Emit(burst);
}

void ParticleSystem::Stop() { playing_ = false; }
bool ParticleSystem::isPlaying() const { return playing_; }
int ParticleSystem::PlayCount() const { return playCount_; }
const std::vector<Particle>& ParticleSystem::particles() const { return particles_; }

// A xorshift step, which never turns a nonzero seed into zero. The top 24 bits fit a float
// exactly: 0 maps to -1, 2^23 to 0.
float ParticleSystem::NextUnit() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 23) - 1.f;
}

void ParticleSystem::Emit(int count) {
    if (!app().options().looks) return;
    const size_t capacity = static_cast<size_t>(std::max(maxParticles, 0));
    if (particles_.capacity() < capacity) particles_.reserve(capacity);
    const Vec3 origin = gameObject().position();
    for (int i = 0; i < count && particles_.size() < capacity; ++i) {
        Vec3 dir{NextUnit(), NextUnit(), NextUnit()};
        dir = dir.Normalized();
        Particle p;
        p.position = origin;
        p.velocity = dir * speed;
        p.life = lifetime;
        p.size = size;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::OnEnable() {
    particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
    particles_.clear();
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    const float dt = app().time().deltaTime;
    if (!app().options().looks) {
        // Unseen: only the emission's own clock, which says whether it still plays.
        if (!playing_) {
            RestUpdates(true);  // until the next Play
            return;
        }
        elapsed_ += dt;
        if (!loop && elapsed_ >= duration) playing_ = false;
        return;
    }
    // What is the same for every particle, worked out once: the very values the loop would work out.
    const float fall = gravity * dt;
    const Color from = startColor;
    const Color change(endColor.r - startColor.r, endColor.g - startColor.g, endColor.b - startColor.b,
                       endColor.a - startColor.a);
    // Age, move and fade; the dead are swapped out, so the array stays packed.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity.y += fall;
        p.position += p.velocity * dt;
        const float f = p.life > 0 ? p.age / p.life : 1.f;
        p.color = Color(from.r + change.r * f, from.g + change.g * f, from.b + change.b * f, from.a + change.a * f);
        ++i;
    }
    if (!playing_) {
        // Nothing to move and nothing to emit until the next Play.
        if (particles_.empty()) RestUpdates(true);
        return;
    }
    elapsed_ += dt;
    if (emission.enabled) {
        pending_ += rate * dt;
        const int n = static_cast<int>(pending_);
        pending_ -= static_cast<float>(n);
        Emit(n);
    } else {
        pending_ = 0;
    }
    if (!loop && elapsed_ >= duration) playing_ = false;
}
