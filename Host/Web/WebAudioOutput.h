#pragma once
// The browser's sound. Web Audio runs its own rendering thread, but this build has no threads and no
// shared memory, so the mixer runs on the main thread: each animation frame mixes what the page will
// play in the next ~100 ms and hands it to an AudioWorklet of ours (a ScriptProcessor where worklets
// are missing, as on a page served without a secure context). The browser only plays our blocks: the
// same mixer, voice caps and limiter as the desktop and the tests, and music synthesised as it plays
// rather than minutes of pre-rendered buffers in the page's memory. The context is made and resumed
// at the first touch, click or key, as browsers require, and suspended while the page is hidden.
#include <vector>

class Mixer;

class WebAudioOutput {
public:
    explicit WebAudioOutput(Mixer& mixer);
    // Once per animation frame of `seconds`: mixes what the page is about to need. Until the first
    // touch the mix runs on unheard, as headless, so the game's requests never pile up in the mixer.
    void Pump(float seconds);
    void SetPageVisible(bool visible);

private:
    Mixer& mixer_;
    std::vector<float> block_;
};
