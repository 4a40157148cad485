#pragma once
// The mixer: 48 kHz stereo float. Effect voices play the bank's clips with gain, pan and rate; two
// music players sequence the bank's tracks live, so a world change cross-fades. The music and effects
// buses and the pause fade are ramps; a limiter keeps the sum below full scale. The main thread only
// posts commands; Render runs wherever the output wants samples and never allocates or locks.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Audio/CommandQueue.h"
#include "Engine/Audio/SoundBank.h"
#include "Engine/Audio/Synth.h"

enum class AudioBus : uint8_t { Music, Effects };

struct AudioCommand {
    enum class Kind : uint8_t { PlayEffect, PlayMusic, StopMusic, SetVolume, SetPaused };
    Kind kind = Kind::PlayEffect;
    AudioBus bus = AudioBus::Music;
    bool flag = false;
    int index = 0;
    float gain = 1, pan = 0, rate = 1, seconds = 0;
};

class Mixer {
public:
    static constexpr int kEffectVoices = 24;
    static constexpr int kMusicVoices = 32;
    static constexpr float kCeiling = 0.89f;  // about -1 dBFS: the limiter's output never passes it
    // The music is lifted in a broad bell around 3.5 kHz, where a small speaker and the ear are keen:
    // the synthesised parts alone are dull there.
    static constexpr float kPresenceHz = 3500, kPresenceQ = 0.7f, kPresenceDb = 8;

    explicit Mixer(std::shared_ptr<const SoundBank> bank);

    // Main thread.
    bool PlayEffect(int clip, float gain, float pan, float rate);
    bool PlayMusic(int track, float fadeSeconds);
    bool StopMusic(float fadeSeconds);
    bool SetVolume(AudioBus bus, float gain, float fadeSeconds);
    // Fades the game's sound out (or back in); clips marked to play over a pause go on.
    bool SetPaused(bool paused, float fadeSeconds);
    const SoundBank& bank() const { return *bank_; }

    // The output's side: `frames` frames of interleaved stereo into `out`.
    void Render(float* out, int frames);

private:
    struct Ramp {
        float value = 1, target = 1, step = 0;
        void Set(float to, float seconds);
        float Next() {
            if (value != target) {
                value += step;
                if ((step > 0 && value >= target) || (step < 0 && value <= target) || step == 0) value = target;
            }
            return value;
        }
    };
    struct EffectVoice {
        const EffectClip* clip = nullptr;
        double pos = 0;
        float rate = 1, left = 1, right = 1;
        float fade = 1, fadeStep = 0;  // a stolen or paused voice fades out over a few ms
        uint32_t age = 0;
    };
    // A note's first play as it sounded at velocity 1: later plays of it are read from here.
    struct Recording {
        float* samples = nullptr;
        uint32_t capacity = 0, length = 0;
        bool ready = false, taking = false;
    };
    // What a music voice plays from a recording, or records of its synthesiser.
    struct Playback {
        const Recording* from = nullptr;  // playing a recording, the synthesiser at rest
        Recording* into = nullptr;        // recording what the synthesiser plays
        uint32_t pos = 0;
        float gain = 1;                // a recorded part's velocity times its gain
        float unit = 1;                // the instrument's gain, in the recording
        float fade = 1, fadeStep = 0;  // a recording cut off fades out over a few ms
    };
    struct MusicPlayer {
        int track = -1;
        uint32_t step = 0;
        size_t next = 0;       // the next note of the track to start
        double untilStep = 0;  // frames until the next step
        Ramp gain;
        std::array<SynthVoice, kMusicVoices> voices;
        std::array<Playback, kMusicVoices> playback{};
        std::array<uint16_t, kMusicVoices> bus{};                    // the sum each voice plays into
        std::array<std::array<float, 2>, kMaxMusicParts> filters{};  // of the sums low-passed once
        uint32_t seed = 1;
    };
    static constexpr int kChunk = 512;
    using Chunk = std::array<float, kChunk>;
    // Left and right apart, so every loop over the frames is straight.
    struct Stereo {
        Chunk left, right;
        void Clear(int frames);
    };

    void Apply(const AudioCommand& c);
    void StartEffect(const AudioCommand& c);
    // Sums the effects by where they sound (places_, placed_), and gives how many places there are.
    size_t RenderEffects(int frames);
    // Pans the places of the pause-proof effects or the others into `out`; false if there are none.
    bool PanEffects(int frames, size_t places, Stereo& out, bool over);
    void RenderMusic(MusicPlayer& p, int frames);
    void StepMusic(MusicPlayer& p);
    // Whether a music voice sounds, and how loud it is at velocity 1 (the quietest gives way).
    bool Sounding(const MusicPlayer& p, size_t voice) const;
    float Level(const MusicPlayer& p, size_t voice) const;
    static void Abandon(Playback& play);
    static void PlayRecording(Playback& play, float* out, int frames);

    std::shared_ptr<const SoundBank> bank_;
    // Room for every track's recordings, taken at construction: the callback never allocates. Pages
    // never written (the notes of a track not played) cost no memory on a system that maps lazily.
    std::vector<std::unique_ptr<float[]>> recorded_;
    std::vector<std::vector<Recording>> recordings_;  // by track, by MusicNote::recording
    CommandQueue<AudioCommand, 256> queue_;
    std::array<EffectVoice, kEffectVoices> effects_;
    std::array<MusicPlayer, 2> players_;
    int current_ = 0;  // the player of the music asked for last
    Ramp musicBus_, effectsBus_, pause_;
    bool paused_ = false;
    float limiter_ = 1;
    uint32_t age_ = 0;
    // Each music part sounds from its instrument's place: its voices are summed in mono, then panned
    // (MusicBus).
    std::array<Chunk, kMaxMusicParts> buses_{};
    Stereo music_{}, normal_{}, over_{};
    Section presence_{};
    std::array<SectionState, 2> presenceState_{};
    Chunk scratch_{};
    // The effects of this chunk by where they sound: their bus and pan, and their mono sum.
    struct Place {
        bool over = false;
        float left = 1, right = 1;
    };
    std::array<Place, kEffectVoices> places_{};
    std::array<Chunk, kEffectVoices> placed_{};
};
