#include "Engine/Audio/Synth.h"

#include <cmath>

namespace {
constexpr float kTwoPi = 6.28318531f;
constexpr float kSilent = 1e-4f;

// sin(2 pi p) for a phase p in [0, 1): a corrected parabola, well under 0.1 % off, and cheap enough
// for every sample of every voice.
float SineTurn(float p) {
    float t = p - 0.5f;
    float y = -8.f * t + 16.f * t * std::fabs(t);
    return 0.225f * (y * std::fabs(y) - y) + y;
}

// Rounds off the jump of a saw or square so its overtones do not fold back as harsh tones.
float PolyBlep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.f;
    }
    if (t > 1.f - dt) {
        t = (t - 1.f) / dt;
        return t * t + t + t + 1.f;
    }
    return 0.f;
}

float Oscillator(Wave wave, float p, float dt) {
    switch (wave) {
        case Wave::Sine: return SineTurn(p);
        case Wave::Triangle: return 4.f * std::fabs(p - 0.5f) - 1.f;
        case Wave::Saw: return 2.f * p - 1.f - PolyBlep(p, dt);
        case Wave::Square: {
            float q = p + 0.5f;
            if (q >= 1.f) q -= 1.f;
            return (p < 0.5f ? 1.f : -1.f) + PolyBlep(p, dt) - PolyBlep(q, dt);
        }
        case Wave::Noise: return 0.f;
    }
    return 0.f;
}

float Coefficient(float seconds) { return seconds <= 0 ? 0.f : std::exp(-1.f / (seconds * kSampleRate)); }
}  // namespace

bool ParseNoteName(std::string_view name, float& midi) {
    if (name.size() < 2) return false;
    static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char letter = name[0];
    if (letter < 'A' || letter > 'G') return false;
    int n = kSteps[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') n += 1, ++i;
    else if (name[i] == 'b') n -= 1, ++i;
    bool negative = false;
    if (i < name.size() && name[i] == '-') negative = true, ++i;
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return false;
    int octave = (name[i] - '0') * (negative ? -1 : 1);
    midi = static_cast<float>(12 * (octave + 1) + n);
    return true;
}

float NoteFrequency(float midi) { return 440.f * std::exp2((midi - 69.f) / 12.f); }

void SynthVoice::Start(const Instrument& instrument, float midi, float seconds, float velocity, uint32_t seed) {
    inst_ = &instrument;
    active_ = true;
    released_ = false;
    held_ = static_cast<int>(seconds * kSampleRate);
    attackLeft_ = static_cast<int>(instrument.attack * kSampleRate);
    attackStep_ = attackLeft_ > 0 ? 1.f / static_cast<float>(attackLeft_) : 0.f;
    env_ = attackLeft_ > 0 ? 0.f : 1.f;
    decayCoef_ = Coefficient(instrument.decay);
    releaseCoef_ = Coefficient(instrument.release);
    freqInc_ = NoteFrequency(midi) / kSampleRate;
    phase1_ = 0;
    phase2_ = 0.25f;  // the two oscillators start apart, so a detuned pair does not begin with a thump
    detuneRatio_ = std::exp2(instrument.detuneCents / 1200.f);
    drop_ = instrument.pitchDrop;
    dropCoef_ = Coefficient(instrument.pitchDropTime);
    cutEnv_ = 1;
    cutCoef_ = decayCoef_;
    lfoPhase_ = 0;
    lfoInc_ = instrument.vibratoHz / kSampleRate;
    vibDepth_ = instrument.vibratoCents * 0.000578f;  // cents to a frequency ratio, for small depths
    lp1_ = lp2_ = 0;
    float angle = (instrument.pan + 1.f) * 0.25f * 3.14159265f;
    left_ = std::cos(angle) * 1.41421356f;
    right_ = std::sin(angle) * 1.41421356f;
    velocity_ = velocity;
    noise_ = seed * 2654435761u + 1u;
}

void SynthVoice::Cut() {
    if (!active_) return;
    released_ = true;
    held_ = 0;
    attackLeft_ = 0;  // a note cut while it swells fades from where it is
    releaseCoef_ = Coefficient(0.004f);
}

float SynthVoice::NextSample() {
    const Instrument& in = *inst_;
    float inc = freqInc_;
    if (drop_ > 0.001f) {
        inc *= std::exp2(drop_ / 12.f);
        drop_ *= dropCoef_;
    }
    if (vibDepth_ != 0) {
        inc *= 1.f + vibDepth_ * SineTurn(lfoPhase_);
        lfoPhase_ += lfoInc_;
        if (lfoPhase_ >= 1.f) lfoPhase_ -= 1.f;
    }

    float x = 0;
    if (in.wave == Wave::Noise || in.noise > 0) {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        float n = static_cast<float>(noise_) * (2.f / 4294967296.f) - 1.f;
        x = in.wave == Wave::Noise ? n : n * in.noise;
    }
    if (in.wave != Wave::Noise) {
        float o = Oscillator(in.wave, phase1_, inc);
        phase1_ += inc;
        if (phase1_ >= 1.f) phase1_ -= 1.f;
        if (in.detuneCents != 0) {
            float inc2 = inc * detuneRatio_;
            o = 0.5f * (o + Oscillator(in.wave, phase2_, inc2));
            phase2_ += inc2;
            if (phase2_ >= 1.f) phase2_ -= 1.f;
        }
        x += o * (1.f - in.noise);
    }

    if (in.cutoffHz > 0) {
        float fc = in.cutoffHz + in.cutoffEnvHz * cutEnv_;
        cutEnv_ *= cutCoef_;
        float w = kTwoPi * fc / kSampleRate;
        float a = w / (1.f + w);
        lp1_ += a * (x - lp1_);
        lp2_ += a * (lp1_ - lp2_);
        x = lp2_;
    }

    // The envelope: a straight attack, a fall towards the sustain level while held, then the release.
    if (attackLeft_ > 0) {
        env_ += attackStep_;
        if (--attackLeft_ == 0) env_ = 1.f;
    } else if (!released_) {
        env_ = in.sustain + (env_ - in.sustain) * decayCoef_;
    } else {
        env_ *= releaseCoef_;
    }
    if (!released_ && --held_ <= 0) released_ = true;
    if ((released_ || in.sustain <= 0) && attackLeft_ == 0 && env_ < kSilent) active_ = false;
    return x * env_;
}

void SynthVoice::Render(float* out, int frames, float gain) {
    if (!active_) return;
    const float g = gain * inst_->gain * velocity_;
    const float l = g * left_, r = g * right_;
    for (int i = 0; i < frames && active_; ++i) {
        float s = NextSample();
        out[2 * i] += s * l;
        out[2 * i + 1] += s * r;
    }
}
