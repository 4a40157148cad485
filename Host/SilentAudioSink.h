#pragma once
// The headless output: no device, but the mixer runs as a device would run it, block by block with
// the frames' real time, so what the game starts is mixed (and can be measured) exactly as it would be
// heard.
#include <array>

#include "Engine/Audio/Mixer.h"

class SilentAudioSink {
public:
    static constexpr int kBlock = 480;  // 10 ms
    // A frame of hours (`step 86400`) would mix every second of them; past this much, all that can
    // still be sounding is the music's loop, so the rest of a long frame is not mixed.
    static constexpr float kMostSecondsPerFrame = 10;

    void Advance(Mixer& mixer, float seconds);
    // The loudest sample since the previous call.
    float TakePeak();

private:
    std::array<float, 2 * kBlock> block_{};
    double due_ = 0;  // frames owed to the mixer
    float peak_ = 0;
};
