#include "Engine/Audio/Synth.h"

#include <algorithm>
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

// Rounds off the jump of a saw or square so its overtones do not fold back as harsh tones. Both
// sides are worked out and weighed by whether they apply, so a loop over frames vectorises.
float PolyBlep(float t, float dt) {
    const float u = t / dt, v = (t - 1.f) / dt;
    return (t < dt ? u + u - u * u - 1.f : 0.f) + (t > 1.f - dt ? v * v + v + v + 1.f : 0.f);
}

constexpr int kBlock = SynthVoice::kBlock;
using Block = std::array<float, kBlock>;

// The frame numbers of a block, and the sums 0 + 1 + ... + (i - 1): the phase under a steady glide.
constexpr Block kFrame = [] {
    Block b{};
    for (int i = 0; i < kBlock; ++i) b[static_cast<size_t>(i)] = static_cast<float>(i);
    return b;
}();
// 0 + 1 + ... + (n - 1), exact: one of n and n - 1 is even.
constexpr int Triangle(int n) { return n * (n - 1) / 2; }
constexpr Block kGlide = [] {
    Block b{};
    for (int i = 0; i < kBlock; ++i) b[static_cast<size_t>(i)] = static_cast<float>(Triangle(i));
    return b;
}();

// A whole block runs with a constant trip count, which the vectoriser takes; a shorter one (a note
// starting or ending within it) runs the same body frame by frame.
template <class F>
void ForFrames(int n, F f) {
    if (n == kBlock)
        for (size_t i = 0; i < kBlock; ++i) f(i);
    else
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) f(i);
}

// The phase before wrapping at frame `i` of a block.
float Unwrapped(float phase, float inc, float glide, size_t i) { return phase + inc * kFrame[i] + glide * kGlide[i]; }

// Calls f(i) on the frames next to each jump of a wave whose phase, moved on by `offset`, passes a
// whole cycle within the block or just outside it: PolyBlep gives nothing on any other frame.
template <class F>
void NearJumps(float phase, float inc, float glide, float offset, F f) {
    const float first = Unwrapped(phase, inc, glide, 0) + offset;
    const float last = Unwrapped(phase, inc, glide, kBlock - 1) + offset;
    int done = -1;
    // Both are positive: a conversion is their floor.
    const int lastCycle = static_cast<int>(last) + 1;
    for (int c = static_cast<int>(first); c <= lastCycle; ++c) {
        const float cycle = static_cast<float>(c);
        // The first frame at or past the jump, guessed from the mean step, then made exact.
        int at = std::clamp(static_cast<int>((cycle - first) / inc), 0, kBlock);
        while (at > 0 && Unwrapped(phase, inc, glide, static_cast<size_t>(at - 1)) + offset >= cycle) --at;
        while (at < kBlock && Unwrapped(phase, inc, glide, static_cast<size_t>(at)) + offset < cycle) ++at;
        for (int i = std::max(at - 1, done + 1); i <= std::min(at + 1, kBlock - 1); ++i) f(static_cast<size_t>(i));
        done = std::max(done, std::min(at + 1, kBlock - 1));
    }
}

// One oscillator over a block from `phase` (in [0, 1)), its step rising by `glide` each frame.
void Oscillate(Wave wave, float phase, float inc, float glide, Block& out) {
    Block p;
    if (glide == 0) {
        for (size_t i = 0; i < kBlock; ++i) {
            const float q = phase + inc * kFrame[i];
            p[i] = q - static_cast<float>(static_cast<int>(q));
        }
    } else {
        for (size_t i = 0; i < kBlock; ++i) {
            const float q = Unwrapped(phase, inc, glide, i);
            p[i] = q - static_cast<float>(static_cast<int>(q));
        }
    }
    auto dt = [&](size_t i) { return inc + glide * kFrame[i]; };
    switch (wave) {
        case Wave::Sine:
            for (size_t i = 0; i < kBlock; ++i) out[i] = SineTurn(p[i]);
            break;
        case Wave::Triangle:
            for (size_t i = 0; i < kBlock; ++i) out[i] = 4.f * std::fabs(p[i] - 0.5f) - 1.f;
            break;
        case Wave::Saw:
            for (size_t i = 0; i < kBlock; ++i) out[i] = 2.f * p[i] - 1.f;
            NearJumps(phase, inc, glide, 0.f, [&](size_t i) { out[i] -= PolyBlep(p[i], dt(i)); });
            break;
        case Wave::Square:
            for (size_t i = 0; i < kBlock; ++i) out[i] = p[i] < 0.5f ? 1.f : -1.f;
            NearJumps(phase, inc, glide, 0.f, [&](size_t i) { out[i] += PolyBlep(p[i], dt(i)); });
            NearJumps(phase, inc, glide, 0.5f, [&](size_t i) {
                const float q = p[i] + 0.5f - (p[i] >= 0.5f ? 1.f : 0.f);
                out[i] -= PolyBlep(q, dt(i));
            });
            break;
        case Wave::Noise: out.fill(0.f); break;
    }
}

float Advance(float phase, float inc, float glide, int n) {
    const float q = phase + inc * static_cast<float>(n) + glide * static_cast<float>(Triangle(n));
    return q - static_cast<float>(static_cast<int>(q));
}

void Powers(float coefficient, std::array<float, kBlock + 1>& pow) {
    pow[0] = 1.f;
    for (size_t i = 1; i <= kBlock; ++i) pow[i] = pow[i - 1] * coefficient;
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

void PanGains(float pan, float& left, float& right) {
    const float angle = (std::clamp(pan, -1.f, 1.f) + 1.f) * 0.25f * 3.14159265f;
    left = std::cos(angle) * 1.41421356f;
    right = std::sin(angle) * 1.41421356f;
}

Section LowPassSection(float hz, float q) {
    const double w = 2 * 3.14159265358979 * hz / kSampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    return {static_cast<float>((1 - c) / 2 / a0), static_cast<float>((1 - c) / a0),
            static_cast<float>((1 - c) / 2 / a0), static_cast<float>(-2 * c / a0),
            static_cast<float>((1 - alpha) / a0)};
}

Section PeakSection(float hz, float q, float db) {
    const double w = 2 * 3.14159265358979 * hz / kSampleRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a = std::pow(10.0, db / 40.0), a0 = 1 + alpha / a;
    return {static_cast<float>((1 + alpha * a) / a0), static_cast<float>(-2 * c / a0),
            static_cast<float>((1 - alpha * a) / a0), static_cast<float>(-2 * c / a0),
            static_cast<float>((1 - alpha / a) / a0)};
}

bool SharesFilter(const Instrument& in) {
    const float shortest = std::min(in.attack, std::min(in.decay, in.release));
    return in.cutoffHz > 0 && in.cutoffEnvHz == 0 && shortest * kTwoPi * in.cutoffHz >= 200.f;
}

void LowPass(const Instrument& in, float* x, int frames, std::array<float, 2>& state) {
    const float w = kTwoPi * in.cutoffHz / kSampleRate, a = w / (1.f + w);
    float lp1 = state[0], lp2 = state[1];
    for (int i = 0; i < frames; ++i) {
        lp1 += a * (x[i] - lp1);
        lp2 += a * (lp1 - lp2);
        x[i] = lp2;
    }
    state = {lp1, lp2};
}

void SynthVoice::Start(const Instrument& instrument, float midi, float seconds, float velocity, uint32_t seed,
                       bool ownFilter) {
    inst_ = &instrument;
    active_ = true;
    filter_ = ownFilter;
    released_ = false;
    held_ = std::max(1, static_cast<int>(seconds * kSampleRate));
    attackLeft_ = static_cast<int>(instrument.attack * kSampleRate);
    attackStep_ = attackLeft_ > 0 ? 1.f / static_cast<float>(attackLeft_) : 0.f;
    env_ = attackLeft_ > 0 ? 0.f : 1.f;
    Powers(Coefficient(instrument.decay), decayPow_);
    Powers(Coefficient(instrument.release), releasePow_);
    Powers(Coefficient(instrument.pitchDropTime), dropPow_);
    freqInc_ = NoteFrequency(midi) / kSampleRate;
    phase1_ = 0;
    phase2_ = 0.25f;  // the two oscillators start apart, so a detuned pair does not begin with a thump
    detuneRatio_ = std::exp2(instrument.detuneCents / 1200.f);
    drop_ = instrument.pitchDrop;
    cutEnv_ = 1;
    lfoPhase_ = 0;
    lfoInc_ = instrument.vibratoHz / kSampleRate;
    vibDepth_ = instrument.vibratoCents * 0.000578f;  // cents to a frequency ratio, for small depths
    lp1_ = lp2_ = 0;
    if (instrument.noiseCutoffHz > 0) {
        // Fourth-order Butterworth: it falls 24 dB an octave, so little of the breath is left an
        // octave above its cutoff.
        breath_ = {LowPassSection(instrument.noiseCutoffHz, 0.5412f),
                   LowPassSection(instrument.noiseCutoffHz, 1.3066f)};
        breathState_ = {};
    }
    velocity_ = velocity;
    noise_ = seed * 2654435761u + 1u;
}

void SynthVoice::Cut() {
    if (!active_) return;
    released_ = true;
    held_ = 0;
    attackLeft_ = 0;  // a note cut while it swells fades from where it is
    Powers(Coefficient(0.004f), releasePow_);
}

float SynthVoice::Increment() const {
    float inc = freqInc_;
    if (drop_ > 0.001f) inc *= std::exp2(drop_ / 12.f);
    if (vibDepth_ != 0) inc *= 1.f + vibDepth_ * SineTurn(lfoPhase_);
    return inc;
}

void SynthVoice::RenderBlock(float* out, int n, float gain) {
    const Instrument& in = *inst_;
    const size_t count = static_cast<size_t>(n);

    // The pitch glides in a straight line from this block's start to the next one's.
    const float inc = Increment();
    if (drop_ > 0.001f) drop_ *= dropPow_[count];
    if (vibDepth_ != 0) {
        lfoPhase_ += lfoInc_ * static_cast<float>(n);
        lfoPhase_ -= static_cast<float>(static_cast<int>(lfoPhase_));
    }
    const float glide = (Increment() - inc) / static_cast<float>(n);

    Block x;
    if (in.wave != Wave::Noise) {
        Oscillate(in.wave, phase1_, inc, glide, x);
        phase1_ = Advance(phase1_, inc, glide, n);
        if (in.detuneCents != 0) {
            Block second;
            const float inc2 = inc * detuneRatio_, glide2 = glide * detuneRatio_;
            Oscillate(in.wave, phase2_, inc2, glide2, second);
            phase2_ = Advance(phase2_, inc2, glide2, n);
            for (size_t i = 0; i < kBlock; ++i) x[i] = 0.5f * (x[i] + second[i]);
        }
        if (in.noise > 0)
            for (size_t i = 0; i < kBlock; ++i) x[i] *= 1.f - in.noise;
    } else {
        x.fill(0.f);
    }
    if (in.wave == Wave::Noise || in.noise > 0) {
        const float share = in.wave == Wave::Noise ? 1.f : in.noise;
        const bool breath = in.noiseCutoffHz > 0;
        for (size_t i = 0; i < count; ++i) {
            noise_ ^= noise_ << 13;
            noise_ ^= noise_ >> 17;
            noise_ ^= noise_ << 5;
            float n = static_cast<float>(noise_) * (2.f / 4294967296.f) - 1.f;
            if (breath) n = RunSection(breath_[1], breathState_[1], RunSection(breath_[0], breathState_[0], n));
            x[i] += n * share;
        }
    }

    if (in.cutoffHz > 0 && filter_) {
        // Two one-pole low-passes; an opening cutoff closes with the decay.
        float lp1 = lp1_, lp2 = lp2_;
        if (in.cutoffEnvHz != 0) {
            Block a;
            for (size_t i = 0; i < kBlock; ++i) {
                const float w = kTwoPi * (in.cutoffHz + in.cutoffEnvHz * cutEnv_ * decayPow_[i]) / kSampleRate;
                a[i] = w / (1.f + w);
            }
            cutEnv_ *= decayPow_[count];
            for (size_t i = 0; i < count; ++i) {
                lp1 += a[i] * (x[i] - lp1);
                lp2 += a[i] * (lp1 - lp2);
                x[i] = lp2;
            }
        } else {
            const float w = kTwoPi * in.cutoffHz / kSampleRate, a = w / (1.f + w);
            for (size_t i = 0; i < count; ++i) {
                lp1 += a * (x[i] - lp1);
                lp2 += a * (lp1 - lp2);
                x[i] = lp2;
            }
        }
        lp1_ = lp1;
        lp2_ = lp2;
    }

    // The envelope: a straight attack, a fall towards the sustain level while held, then the release.
    Block env;
    const float from = env_;
    if (attackLeft_ > 0) {
        for (size_t i = 0; i < kBlock; ++i) env[i] = from + attackStep_ * (kFrame[i] + 1.f);
        attackLeft_ -= n;
        if (attackLeft_ == 0) env[count - 1] = 1.f;
    } else if (!released_) {
        const float s = in.sustain;
        for (size_t i = 0; i < kBlock; ++i) env[i] = s + (from - s) * decayPow_[i + 1];
    } else {
        for (size_t i = 0; i < kBlock; ++i) env[i] = from * releasePow_[i + 1];
    }
    env_ = env[count - 1];
    if (!released_ && (held_ -= n) <= 0) released_ = true;
    if ((released_ || in.sustain <= 0) && attackLeft_ == 0 && env_ < kSilent) active_ = false;

    ForFrames(n, [&](size_t i) { out[i] += x[i] * env[i] * gain; });
}

void SynthVoice::Render(float* out, int frames, float gain) {
    if (!active_) return;
    const float g = gain * inst_->gain * velocity_;
    while (frames > 0 && active_) {
        // A block never straddles the end of the attack or of the note.
        int n = std::min(frames, kBlock);
        if (attackLeft_ > 0) n = std::min(n, attackLeft_);
        if (!released_) n = std::min(n, held_);
        if (drop_ > 0.001f) n = std::min(n, kDropBlock);
        RenderBlock(out, n, g);
        out += n;
        frames -= n;
    }
}
