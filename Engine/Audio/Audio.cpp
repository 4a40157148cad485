#include "Engine/Audio/Audio.h"

#include "Engine/Log.h"

#include <algorithm>

Audio::Audio(std::shared_ptr<const SoundBank> bank) : mixer_(std::move(bank)) {}

// A xorshift generator: a nonzero state never becomes zero. The 32-bit state is scaled to -1..1,
// so 2^31 gives 0.
float Audio::NextRandom() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return static_cast<float>(random_) * (2.f / 4294967296.f) - 1.f;
}

bool Audio::PlayEffect(std::string_view name, float pan) {
    const int index = bank().FindEffect(name);
    if (index < 0) {
        Log::Error("audio: no effect named " + std::string(name));
        return false;
    }
    const EffectClip& clip = bank().effects[static_cast<size_t>(index)];
    if (!effectsOn_ || (paused_ && !clip.overPause)) return false;
    // Any of its variants, and each a little faster or slower: a sound heard often does not repeat.
    const std::vector<int>& variants = clip.variants;
    const float draw = (NextRandom() + 1.f) * 0.5f * static_cast<float>(variants.size());
    const int play = variants.empty() ? index : variants[std::min(variants.size() - 1, static_cast<size_t>(draw))];
    const float rate = 1.f + clip.vary * NextRandom();
    if (!mixer_.PlayEffect(play, 1.f, pan, rate)) return false;
    // A few entries are plenty between two reads; a game nobody reads from must not grow it forever.
    if (started_.size() < 64) started_.emplace_back(name);
    return true;
}

void Audio::PlayMusic(std::string_view name) {
    if (name == music_) return;
    const int index = bank().FindMusic(name);
    if (index < 0) {
        Log::Error("audio: no music named " + std::string(name));
        return;
    }
    music_ = std::string(name);
    mixer_.PlayMusic(index, kCrossFadeSeconds);
}

void Audio::SetMusicVolume(float volume) {
    volume = volume < 0 ? 0 : volume > 1 ? 1 : volume;
    if (volume == musicVolume_) return;
    musicVolume_ = volume;
    // Before the first track the setting simply holds; a switch flicked while it plays fades.
    mixer_.SetVolume(AudioBus::Music, volume, music_.empty() ? 0.f : 0.25f);
}

void Audio::SetEffectsOn(bool on) {
    if (on == effectsOn_) return;
    effectsOn_ = on;
    // The bus also scales effects already sounding, those allowed over a pause included, so
    // switching off silences them too.
    mixer_.SetVolume(AudioBus::Effects, on ? 1.f : 0.f, 0.02f);
}

void Audio::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    mixer_.SetPaused(paused, kPauseFadeSeconds);
}

std::vector<std::string> Audio::TakeStarted() {
    std::vector<std::string> out;
    out.swap(started_);
    return out;
}
