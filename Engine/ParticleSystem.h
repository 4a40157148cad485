#pragma once
// CPU particles: play, stop, emission on and off.
#include <cstdint>
#include <vector>

#include "Engine/Scene.h"

struct Particle {
    Vec3 position;  // world
    Vec3 velocity;
    float age = 0, life = 1, size = 0.1f;
    Color color;
};

class ParticleSystem : public Component {
public:
    // Set by the content.
    float rate = 20;     // particles per second while emitting
    int burst = 0;       // particles at each Play
    float duration = 1;  // seconds of emission after Play, unless looping
    bool loop = false;
    bool playOnAwake = false;
    float lifetime = 0.8f;
    float speed = 2;
    float size = 0.12f;
    float gravity = -4;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    int maxParticles = 64;

    struct EmissionModule {
        bool enabled = true;
    } emission;

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);

    void Play();
    void Stop();
    bool isPlaying() const;
    int PlayCount() const;
    const std::vector<Particle>& particles() const;

    void OnEnable() override;
    void Update() override;

private:
    void Emit(int count);
    float NextUnit();  // [-1, 1]

    // The array is sized once to maxParticles; a frame never grows it.
    std::vector<Particle> particles_;
    bool playing_ = false;
    float elapsed_ = 0;
    float pending_ = 0;  // fraction of a particle carried over to the next frame
    int playCount_ = 0;
    // Particles are looks only: their own generator keeps them off the game's random sequence.
    uint32_t seed_ = 0x9E3779B9u;
};
