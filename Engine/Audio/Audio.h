#pragma once
// What the game asks of sound, on the main thread: effects and music by name, the music's volume, the
// effects' switch, a pause. It feeds the mixer, which an output renders (a device, the browser, or a
// silent sink), and remembers what it started so the driver can tell what the player hears.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Audio/Mixer.h"

class Audio {
public:
    static constexpr float kCrossFadeSeconds = 2.f;
    static constexpr float kPauseFadeSeconds = 0.08f;

    explicit Audio(std::shared_ptr<const SoundBank> bank);

    // A short sound of the bank; `pan` from -1 (left) to 1 (right). Ignored while effects are off or
    // the sound is paused; false when nothing was started.
    bool PlayEffect(std::string_view name, float pan = 0);
    // Cross-fades to the named track; the same track again changes nothing.
    void PlayMusic(std::string_view name);
    // 0 silences the music bus exactly.
    void SetMusicVolume(float volume);
    void SetEffectsOn(bool on);
    void SetPaused(bool paused);

    bool paused() const { return paused_; }
    bool effectsOn() const { return effectsOn_; }
    float musicVolume() const { return musicVolume_; }
    // The track the player hears: empty while the music is off.
    std::string musicPlaying() const { return musicVolume_ > 0 ? music_ : std::string(); }
    // The effects started since the previous call, in order.
    std::vector<std::string> TakeStarted();

    Mixer& mixer() { return mixer_; }
    const SoundBank& bank() const { return mixer_.bank(); }

private:
    float NextRandom();  // -1 .. 1

    Mixer mixer_;
    std::string music_;
    float musicVolume_ = 1;
    bool effectsOn_ = true;
    bool paused_ = false;
    std::vector<std::string> started_;
    uint32_t random_ = 0x9e3779b9u;
};
