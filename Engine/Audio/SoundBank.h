#pragma once
// The game's sounds as data: instruments, effects (rendered once at load into short clips) and music
// tracks (patterns of notes per part, arranged in sections, played live by the mixer). Loaded from the
// asset "Sounds"; a bad value stops start-up with a message naming the field.
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Audio/Synth.h"

struct EffectClip {
    std::string name;
    std::vector<float> samples;  // mono, at kSampleRate
    float gain = 1;
    int maxVoices = 4;       // more at once than this are not started: a rain of coins stays a patter
    float vary = 0;          // each start plays up to this share faster or slower
    bool overPause = false;  // plays on while the game's sound is paused (the ad video's cues)
    // An effect "Coin" may have variants "Coin.2", "Coin.3"...: a start by the first name plays any
    // of them, and the voice cap counts them together. The first's index, and all of theirs.
    int family = 0;
    std::vector<int> variants;
    float Seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

inline constexpr uint16_t kLiveNote = 0xffff;

struct MusicNote {
    uint32_t step;
    uint16_t part;
    uint16_t steps;  // how long it is held
    float midi;
    float velocity;
    // The track's recording of this note at velocity 1 (see MusicTrack::recordingFrames), or kLiveNote.
    uint16_t recording = kLiveNote;
};

struct MusicPart {
    std::string name;
    int instrument = 0;
    float gain = 1;
    float left = 1, right = 1;  // the instrument's pan
    bool sharedFilter = false;  // its voices are low-passed once, summed (SharesFilter)
    uint16_t bus = 0;           // the mono sum its voices go into (MusicTrack::buses)
};

// The parts panned alike whose voices low-pass themselves sound through one mono sum, panned once;
// a part whose voices share a low-pass has a sum of its own.
struct MusicBus {
    float left = 1, right = 1;
    int sharedFilter = -1;  // the instrument whose low-pass the sum goes through, or -1
};

inline constexpr size_t kMaxMusicParts = 8;  // a track's parts, and so its sums at most
// A note sounding longer than this is not recorded: a long pad would take more memory than it saves.
inline constexpr float kRecordedSecondsMax = 1.f;

struct MusicTrack {
    std::string name;
    double stepSeconds = 0.125;
    uint32_t totalSteps = 0;
    std::vector<MusicPart> parts;
    std::vector<MusicBus> buses;
    std::vector<MusicNote> notes;  // by step
    // A short note of an instrument without noise sounds the same each time it is played, so the mixer
    // records its first play and plays the recording after: the longest each recording can be.
    std::vector<uint32_t> recordingFrames;
    double Seconds() const { return stepSeconds * totalSteps; }
    // A note sounds for this share of its steps, so repeats stay apart.
    static constexpr float kGate = 0.92f;
    float HeldSeconds(const MusicNote& n) const { return static_cast<float>(n.steps * stepSeconds) * kGate; }
};

// An effect's notes, checked, to be rendered into its clip.
struct EffectNote {
    int start;  // frame
    int instrument;
    float midi, seconds, velocity;
};
struct PendingEffect {
    size_t effect = 0;  // its clip in `effects`
    float gain = 1;
    std::vector<EffectNote> notes;  // by start
};

struct SoundBank {
    std::vector<std::string> instrumentNames;
    std::vector<Instrument> instruments;
    std::vector<EffectClip> effects;
    std::vector<MusicTrack> music;
    // Effects left to render later: their clips have no samples until RenderPendingEffect.
    std::vector<PendingEffect> pending;

    // Index by name, or -1.
    int FindEffect(std::string_view name) const;
    int FindMusic(std::string_view name) const;
};

// Effects rendered ahead of time, by name: see BakeEffects.
using BakedEffects = std::map<std::string, std::vector<float>>;

// Throws std::runtime_error naming the bad field. The effects found in `baked` are taken as they are
// instead of being rendered again; with `renderLater` the others are left pending.
SoundBank ParseSoundBank(const std::string& jsonText, BakedEffects baked = {}, bool renderLater = false);
// Renders the next pending effect into its clip; false when none is left.
bool RenderPendingEffect(SoundBank& bank);
// Reads "Sounds.json" from the assets folder, and the effects baked from it from `bakedDir` when
// one is named and holds them.
SoundBank LoadSoundBank(const std::string& assetsDir, const std::string& bakedDir = {}, bool renderLater = false);

// The bank of an assets folder, loaded once per process and shared by every game started from it.
std::shared_ptr<const SoundBank> SharedSoundBank(const std::string& assetsDir, const std::string& bakedDir = {});

// Rendering the effects is most of a start's work, so the build does it once: BakeEffects gives the
// bytes of the file kBakedEffectsFile, tied to the exact text the bank was parsed from. Reading gives
// nothing for a bake of any other text, or bytes that are no bake.
inline constexpr const char* kBakedEffectsFile = "Sounds.effects";
inline constexpr uint32_t kBakedSamplesMax = 6 * kSampleRate;  // an effect's longest
std::string BakeEffects(const SoundBank& bank, const std::string& jsonText);
BakedEffects ReadBakedEffects(std::istream& in, const std::string& jsonText);
