#pragma once
// Our small synthesiser: one voice is one or two oscillators (or noise) through a low-pass filter,
// shaped by an envelope, with an optional pitch drop (drums) and vibrato. Effects are rendered with
// it once at load; the music renders it live in the mixer, so a voice never allocates.
#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int kSampleRate = 48000;

enum class Wave : uint8_t { Sine, Triangle, Saw, Square, Noise };

struct Instrument {
    Wave wave = Wave::Sine;
    float gain = 0.3f;
    float attack = 0.005f;  // seconds to full level
    float decay = 0.2f;     // time constant towards the sustain level, seconds
    float sustain = 0.6f;   // level held while the note is down; 0 makes it percussive
    float release = 0.15f;  // time constant after the note ends, seconds
    float detuneCents = 0;  // a second oscillator this far up; 0 for one oscillator
    float cutoffHz = 0;     // low-pass; 0 leaves the sound open
    float cutoffEnvHz = 0;  // extra cutoff at the start of the note, falling with the decay
    float pitchDrop = 0;    // semitones above the note at its start, gliding down
    float pitchDropTime = 0.04f;
    float vibratoCents = 0;
    float vibratoHz = 5;
    float noise = 0;          // share of noise mixed under a pitched wave
    float noiseCutoffHz = 0;  // a steep low-pass on that noise alone (a breath, not a hiss); 0 for none
    float pan = 0;            // -1 left .. 1 right
    float defaultNote = 60;   // the note of an "x" in a pattern (drums)
};

// A MIDI note number from a name such as "C4", "F#3" or "Bb2" (C4 = 60); false when it is none.
bool ParseNoteName(std::string_view name, float& midi);
float NoteFrequency(float midi);
// The two sides' gains of a pan from -1 (left) to 1 (right), at equal power: both 1 in the middle.
void PanGains(float pan, float& left, float& right);

// A second-order filter section, normalised: {b0, b1, b2, a1, a2}; and its two states.
using Section = std::array<float, 5>;
using SectionState = std::array<float, 2>;
Section LowPassSection(float hz, float q);
// A bell around `hz` raising (or lowering) it by `db`.
Section PeakSection(float hz, float q, float db);
inline float RunSection(const Section& k, SectionState& z, float x) {
    const float y = k[0] * x + z[0];
    z[0] = k[1] * x - k[3] * y + z[1];
    z[1] = k[2] * x - k[4] * y;
    return y;
}

// Whether an instrument's voices may share one low-pass after they are summed. The filter and the
// envelope may trade places only where the envelope moves slowly against the filter, and where the
// cutoff stays put: the difference is then far below hearing.
bool SharesFilter(const Instrument& instrument);

// The instrument's low-pass over `frames` mono frames, from and back into `state`.
void LowPass(const Instrument& instrument, float* x, int frames, std::array<float, 2>& state);

class SynthVoice {
public:
    // A voice renders up to this many frames at a time with one pitch slope, one envelope stage and
    // one filter ramp, so its loops over the frames are straight and the compiler vectorises them.
    static constexpr int kBlock = 256;
    // A falling pitch bends too fast for one slope over a whole block: it is followed this closely.
    static constexpr int kDropBlock = 16;
    // A vibrato's pitch is followed block by block of this many frames.
    static constexpr int kVibratoBlock = 128;

    // Starts a note of `seconds` (the release follows) at `velocity`; `seed` varies the noise. With
    // `ownFilter` false the instrument's low-pass is left to the caller, who runs one on the sum of
    // the voices (see SharesFilter).
    void Start(const Instrument& instrument, float midi, float seconds, float velocity, uint32_t seed,
               bool ownFilter = true);
    // Adds `frames` frames into mono `out`, times `gain`; the instrument's pan is the caller's.
    void Render(float* out, int frames, float gain);
    // Ends the note now, with a short fade (a stolen voice).
    void Cut();
    bool active() const { return active_; }
    float level() const { return env_; }
    // A voice of an instrument without noise sounds the same every time it plays a note: how many
    // frames of a note of `seconds` it renders at most (its release included) before it falls silent.
    static int LastingFrames(const Instrument& instrument, float seconds);

private:
    void RenderBlock(float* out, int n, float gain);
    float Increment() const;  // the phase step at the current pitch drop and vibrato

    const Instrument* inst_ = nullptr;
    bool active_ = false;
    bool filter_ = true;
    bool released_ = false;
    int held_ = 0;  // frames until the note ends
    int attackLeft_ = 0;
    float attackStep_ = 0;
    float env_ = 0;
    float freqInc_ = 0;  // phase step of the note, cycles per frame
    float phase1_ = 0, phase2_ = 0, detuneRatio_ = 1;
    float drop_ = 0;    // pitch drop in semitones
    float cutEnv_ = 0;  // the cutoff's extra share
    float lfoPhase_ = 0, lfoInc_ = 0, vibDepth_ = 0;
    float lp1_ = 0, lp2_ = 0;
    // The noise's low-pass: two sections.
    std::array<Section, 2> breath_{};
    std::array<SectionState, 2> breathState_{};
    float velocity_ = 1;
    uint32_t noise_ = 1;
    // Each fall's factor over 0 .. kBlock frames: the decay (also the cutoff's), release, pitch drop.
    std::array<float, kBlock + 1> decayPow_{}, releasePow_{}, dropPow_{};
};
