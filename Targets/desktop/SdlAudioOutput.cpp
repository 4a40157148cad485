/*
 * Opens an SDL audio device and feeds it from the mixer through Callback. The device opens paused
 * and starts once it is known to be good. If either SDL step fails, device_ stays 0 and open()
 * answers false.
 */
#include "Targets/desktop/SdlAudioOutput.h"

#include <string>

#include "Engine/Audio/Mixer.h"
#include "Engine/Log.h"

SdlAudioOutput::SdlAudioOutput(Mixer& mixer) : mixer_(mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("no sound here (") + SDL_GetError() + "); the game plays on silent");
        return;
    }
    initialised_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms a block
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the device wants, the mixer always gives 48 kHz stereo float.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        Log::Info(std::string("no sound device (") + SDL_GetError() + "); the game plays on silent");
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closed before the subsystem quits; until then Callback may still use mixer_, which must
    // outlive this object.
    if (device_) SDL_CloseAudioDevice(device_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    // A frame is two floats, 8 bytes, so 4096 bytes ask for 512 frames.
    out->mixer_.Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}
