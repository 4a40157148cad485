#pragma once
// The desktop's sound: SDL2's audio device pulls the mix from the mixer on its own thread. Where no
// device opens (a machine without sound, a CI box) the game plays on silently.
#include <SDL2/SDL.h>

class Mixer;

class SdlAudioOutput {
public:
    explicit SdlAudioOutput(Mixer& mixer);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool open() const { return device_ != 0; }

private:
    static void Callback(void* self, Uint8* stream, int bytes);

    Mixer& mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool initialised_ = false;
};
