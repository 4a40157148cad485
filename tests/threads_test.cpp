// The game's threads meet in three places: the store's writer, the HTTP worker and the audio output.
// Their own tests cover the first two; here the mixer renders on a thread of its own, as a device asks
// for samples, while the game's thread posts commands, so that the thread checker sees them meet.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Engine/Audio/Mixer.h"

TEST(MixerThreads, TheOutputMixesWhileTheGamePostsCommands) {
    auto bank = SharedSoundBank(BUSKER_ASSETS_DIR);
    Mixer mixer(bank);
    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    float peak = 0;
    bool finite = true;
    std::thread output([&] {
        std::vector<float> block(2 * 256);
        while (!done.load()) {
            mixer.Render(block.data(), 256);
            for (float s : block) {
                finite = finite && std::isfinite(s);
                peak = std::max(peak, std::fabs(s));
            }
            blocks.fetch_add(1);
        }
    });
    const int coin = bank->FindEffect("Coin");
    for (int i = 0; i < 400; ++i) {
        mixer.PlayEffect(coin, 1, (i % 3 - 1) * 0.5f, 1);
        if (i % 50 == 0) mixer.PlayMusic(i / 50 % static_cast<int>(bank->music.size()), 0.2f);
        if (i % 70 == 0) mixer.SetVolume(AudioBus::Music, i % 140 ? 1.f : 0.3f, 0.1f);
        if (i % 90 == 0) mixer.SetPaused(i % 180 != 0, 0.05f);
        // Let the output take a few blocks between the game's frames.
        const long until = blocks.load() + 2;
        while (blocks.load() < until) std::this_thread::yield();
    }
    done = true;
    output.join();
    EXPECT_TRUE(finite);
    EXPECT_GT(peak, 0.f);
    EXPECT_LE(peak, Mixer::kCeiling + 1e-4f);
}
