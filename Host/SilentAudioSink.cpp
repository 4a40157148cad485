/*
 * Renders elapsed time in whole blocks and holds the peak until it is taken.
 */
#include "Host/SilentAudioSink.h"

#include <algorithm>
#include <cmath>

void SilentAudioSink::Advance(Mixer& mixer, float seconds) {
    due_ += static_cast<double>(std::min(seconds, kMostSecondsPerFrame)) * kSampleRate;
    // With 1000 frames due, two blocks run and 40 wait.
    while (due_ >= kBlock) {
        mixer.Render(block_.data(), kBlock);
        for (float s : block_) peak_ = std::max(peak_, std::fabs(s));
        due_ -= kBlock;
    }
}

float SilentAudioSink::TakePeak() {
    float p = peak_;
    peak_ = 0;
    return p;
}
