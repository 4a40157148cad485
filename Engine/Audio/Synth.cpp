#include "Engine/Audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace {
constexpr float kTwoPi = 6.28318531f;
constexpr float kSilent = 1e-4f;

// sin(2 pi p) for a phase p in [0, 1): a corrected parabola, well under 0.1 % off, and cheap enough
// for every sample of every voice.
float SineTurn(float p) {
    // At p = 0.25, t is -0.25 and y is 2 - 1 = 1, the peak of the sine, which the correction
    // leaves at 1.
    float t = p - 0.5f;
    float y = -8.f * t + 16.f * t * std::fabs(t);
    return 0.225f * (y * std::fabs(y) - y) + y;
}

constexpr int kBlock = SynthVoice::kBlock;
using Block = std::array<float, kBlock>;

// The frame numbers of a block, the same plus one, and the sums 0 + 1 + ... + (i - 1): the phase
// under a steady glide.
constexpr Block kFrame = [] {
    Block b{};
    for (int i = 0; i < kBlock; ++i) b[static_cast<size_t>(i)] = static_cast<float>(i);
    return b;
}();
constexpr Block kFrameAfter = [] {
    Block b{};
    for (int i = 0; i < kBlock; ++i) b[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    return b;
}();
// 0 + 1 + ... + (n - 1), exact: one of n and n - 1 is even.
constexpr int Triangle(int n) { return n * (n - 1) / 2; }
constexpr Block kGlide = [] {
    Block b{};
    for (int i = 0; i < kBlock; ++i) b[static_cast<size_t>(i)] = static_cast<float>(Triangle(i));
    return b;
}();

// An oscillator over one block: its phase at the start (in [0, 1)), its step, and the step's rise
// each frame.
struct Osc {
    float phase, inc, glide;
    size_t frames;
    // The phase before wrapping at frame `i`.
    float Unwrapped(size_t i) const { return phase + inc * kFrame[i] + glide * kGlide[i]; }
    float Step(size_t i) const { return inc + glide * kFrame[i]; }
};

float Wrap(float q) { return q - static_cast<float>(static_cast<int>(q)); }

// The jump of a saw or square is rounded off (a polynomial step, polyBLEP) so its overtones do not
// fold back as harsh tones: calls add(i, r) with the rounding r of each frame beside a jump of a
// wave whose phase, moved on by `offset`, passes a whole cycle within the block or just outside it;
// it is nothing on any other frame. Within the block, the share d of a step that comes before its
// jump gives both frames' at once. (A rising pitch would leave a trace on the frame after those
// two, far below hearing.)
template <class F>
void NearJumps(const Osc& o, float offset, F add) {
    const size_t end = o.frames - 1;
    const float first = o.Unwrapped(0) + offset;
    const float last = o.Unwrapped(end) + offset;
    // Both are positive: a conversion is their floor. The jump before the block reaches its first
    // frame only if it came within that frame's step, the one after it its last frame likewise.
    const int firstCycle = static_cast<int>(first), lastCycle = static_cast<int>(last);
    const float t = first - static_cast<float>(firstCycle);
    if (t < o.Step(0)) {
        const float u = t / o.Step(0);
        add(0, u + u - u * u - 1.f);
    }
    const int lastFrame = static_cast<int>(end);
    for (int c = firstCycle + 1; c <= lastCycle; ++c) {
        const float cycle = static_cast<float>(c);
        // The first frame at or past the jump, guessed from the mean step, then made exact.
        int at = std::clamp(static_cast<int>((cycle - first) / o.inc), 1, lastFrame);
        while (at > 1 && o.Unwrapped(static_cast<size_t>(at - 1)) + offset >= cycle) --at;
        while (at < lastFrame && o.Unwrapped(static_cast<size_t>(at)) + offset < cycle) ++at;
        const size_t i = static_cast<size_t>(at);
        const float d = (cycle - (o.Unwrapped(i - 1) + offset)) / o.Step(i - 1);
        add(i - 1, (1.f - d) * (1.f - d));
        add(i, -d * d);
    }
    const float v = (last - static_cast<float>(lastCycle) - 1.f) / o.Step(end);
    if (v > -1.f) add(end, v * v + v + v + 1.f);
}

// The plain waves, before their jumps are rounded.
template <Wave W>
float Shape(float p) {
    if constexpr (W == Wave::Sine) return SineTurn(p);
    else if constexpr (W == Wave::Triangle) return 4.f * std::fabs(p - 0.5f) - 1.f;
    else if constexpr (W == Wave::Saw) return 2.f * p - 1.f;
    else return p < 0.5f ? 1.f : -1.f;
}

// Where an oscillator's frames go: into a block, for the noise and the filter after it, or, when
// nothing comes between, straight out through the envelope.
struct IntoBlock {
    Block& x;
    void Set(size_t i, float v) { x[i] = v; }
    void Add(size_t i, float v) { x[i] += v; }
};
struct ThroughEnvelope {
    float* out;
    float base, slope;  // the envelope is base + slope * curve, the gain in both
    const float* curve;
    void Set(size_t i, float v) { out[i] += v * (base + slope * curve[i]); }
    void Add(size_t i, float v) { Set(i, v); }
};

// Rounds the jumps of one oscillator's saw or square, already in the sink times `weight`.
template <Wave W, class Sink>
void Smooth(const Osc& o, float weight, Sink& x) {
    if constexpr (W == Wave::Saw) {
        NearJumps(o, 0.f, [&](size_t i, float r) { x.Add(i, -weight * r); });
    } else if constexpr (W == Wave::Square) {
        NearJumps(o, 0.f, [&](size_t i, float r) { x.Add(i, weight * r); });
        NearJumps(o, 0.5f, [&](size_t i, float r) { x.Add(i, -weight * r); });
    }
}

// One oscillator, or the sum of two, times `weight`, over a block: one straight loop.
template <Wave W, bool Two, bool Glides, class Sink>
void Oscillate(const Osc& a, const Osc& b, float weight, Sink& x) {
    for (size_t i = 0; i < a.frames; ++i) {
        float q = a.phase + a.inc * kFrame[i];
        if constexpr (Glides) q += a.glide * kGlide[i];
        float v = Shape<W>(Wrap(q));
        if constexpr (Two) {
            float q2 = b.phase + b.inc * kFrame[i];
            if constexpr (Glides) q2 += b.glide * kGlide[i];
            v += Shape<W>(Wrap(q2));
        }
        x.Set(i, weight * v);
    }
    Smooth<W>(a, weight, x);
    if constexpr (Two) Smooth<W>(b, weight, x);
}

template <class Sink>
void OscillateWave(Wave wave, bool two, const Osc& a, const Osc& b, float weight, Sink& x) {
    const bool glides = a.glide != 0;
    auto run = [&](auto shape) {
        constexpr Wave W = decltype(shape)::value;
        if (two) glides ? Oscillate<W, true, true>(a, b, weight, x) : Oscillate<W, true, false>(a, b, weight, x);
        else glides ? Oscillate<W, false, true>(a, b, weight, x) : Oscillate<W, false, false>(a, b, weight, x);
    };
    switch (wave) {
        case Wave::Sine: run(std::integral_constant<Wave, Wave::Sine>{}); break;
        case Wave::Triangle: run(std::integral_constant<Wave, Wave::Triangle>{}); break;
        case Wave::Saw: run(std::integral_constant<Wave, Wave::Saw>{}); break;
        case Wave::Square: run(std::integral_constant<Wave, Wave::Square>{}); break;
        case Wave::Noise: break;
    }
}

float Advance(const Osc& o, int n) {
    return Wrap(o.phase + o.inc * static_cast<float>(n) + o.glide * static_cast<float>(Triangle(n)));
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

int SynthVoice::LastingFrames(const Instrument& in, float seconds) {
    // The envelope is at most 1 when the release begins, and the voice stops within the block in which
    // it has fallen below kSilent.
    const float held = std::max(1.f, seconds * kSampleRate), attack = in.attack * kSampleRate;
    const float release = in.release * kSampleRate * std::log(1.f / kSilent);
    return static_cast<int>(std::ceil(held + attack + release)) + kBlock;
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

    // The envelope: a straight attack, a fall towards the sustain level while held, then the release;
    // each is base + slope * curve over the block.
    float base = 0, slope = env_;
    const float* curve = releasePow_.data() + 1;
    if (attackLeft_ > 0) {
        base = env_;
        slope = attackStep_;
        curve = kFrameAfter.data();
    } else if (!released_) {
        base = in.sustain;
        slope = env_ - in.sustain;
        curve = decayPow_.data() + 1;
    }
    ThroughEnvelope through{out, base * gain, slope * gain, curve};
    auto step = [&] {
        env_ = base + slope * curve[count - 1];
        if (attackLeft_ > 0 && (attackLeft_ -= n) == 0) env_ = 1.f;
        if (!released_ && (held_ -= n) <= 0) released_ = true;
        if ((released_ || in.sustain <= 0) && attackLeft_ == 0 && env_ < kSilent) active_ = false;
    };

    const bool noisy = in.wave == Wave::Noise || in.noise > 0, filtered = in.cutoffHz > 0 && filter_;
    Block x;
    IntoBlock into{x};
    if (in.wave != Wave::Noise) {
        const bool two = in.detuneCents != 0;
        const Osc a{phase1_, inc, glide, count}, b{phase2_, inc * detuneRatio_, glide * detuneRatio_, count};
        const float weight = (two ? 0.5f : 1.f) * (in.noise > 0 ? 1.f - in.noise : 1.f);
        if (noisy || filtered) OscillateWave(in.wave, two, a, b, weight, into);
        else OscillateWave(in.wave, two, a, b, weight, through);
        phase1_ = Advance(a, n);
        if (two) phase2_ = Advance(b, n);
        if (!noisy && !filtered) return step();
    }

    // The noise, then the filter: each frame of them follows from the one before, so one loop
    // takes both.
    const float share = in.wave == Wave::Noise ? 1.f : in.noise;
    const bool breath = in.noiseCutoffHz > 0;
    auto noise = [&] {
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        float v = static_cast<float>(noise_) * (2.f / 4294967296.f) - 1.f;
        if (breath) v = RunSection(breath_[1], breathState_[1], RunSection(breath_[0], breathState_[0], v));
        return v * share;
    };
    // Two one-pole low-passes; an opening cutoff closes with the decay.
    float lp1 = lp1_, lp2 = lp2_;
    auto serial = [&](auto pitched, auto noisy, auto filtered, auto coefficient) {
        for (size_t i = 0; i < count; ++i) {
            float v = 0;
            if constexpr (decltype(pitched)::value) v = x[i];
            if constexpr (decltype(noisy)::value) v += noise();
            if constexpr (decltype(filtered)::value) {
                const float k = coefficient(i);
                lp1 += k * (v - lp1);
                lp2 += k * (lp1 - lp2);
                v = lp2;
            }
            x[i] = v;
        }
    };
    using Yes = std::true_type;
    using No = std::false_type;
    auto run = [&](auto coefficient) {
        if (in.wave == Wave::Noise)
            filtered ? serial(No{}, Yes{}, Yes{}, coefficient) : serial(No{}, Yes{}, No{}, coefficient);
        else if (!noisy) serial(Yes{}, No{}, Yes{}, coefficient);
        else filtered ? serial(Yes{}, Yes{}, Yes{}, coefficient) : serial(Yes{}, Yes{}, No{}, coefficient);
    };
    if (filtered && in.cutoffEnvHz != 0) {
        Block a;
        for (size_t i = 0; i < count; ++i) {
            const float w = kTwoPi * (in.cutoffHz + in.cutoffEnvHz * cutEnv_ * decayPow_[i]) / kSampleRate;
            a[i] = w / (1.f + w);
        }
        cutEnv_ *= decayPow_[count];
        run([&](size_t i) { return a[i]; });
    } else {
        const float w = kTwoPi * in.cutoffHz / kSampleRate, a = w / (1.f + w);
        run([a](size_t) { return a; });
    }
    lp1_ = lp1;
    lp2_ = lp2;

    for (size_t i = 0; i < count; ++i) through.Set(i, x[i]);
    step();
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
        else if (vibDepth_ != 0) n = std::min(n, kVibratoBlock);
        RenderBlock(out, n, g);
        out += n;
        frames -= n;
    }
}
