#pragma once
// The game on this machine's own services (SQLite store, libcurl, the system clock) with the house-ad
// service under the driver's control and a fixed frame time. It can be closed, crashed and started
// again on the same data. The desktop target runs one under its window, with ads on their own and the
// device's haptics.
#include <memory>
#include <string>

#include "Engine/App.h"
#include "Host/GameHost.h"
#include "Host/MemoryClipboard.h"
#include "Host/Native/SystemClock.h"

class Audio;
class HouseAdService;
class SilentAudioSink;

// What a windowed target changes; the defaults are the driver's.
struct GameSetup {
    bool windowed = false;
    bool scriptedAds = true;         // false: loads, fills and videos run on their own time
    Haptics* haptics = nullptr;      // null: impulses are counted and logged
    Clipboard* clipboard = nullptr;  // null: one of the game's own (clipboard())
    // The wall clock starts at a fixed moment and moves with the frames (and LetTimePass) only, so a
    // seeded run that is closed and started again repeats exactly however fast it runs.
    bool gameClock = false;
    // Silent: mixed on the frames' time and not heard (the driver, tests). Device: the target plays the
    // mix itself. None: no sound at all, for runs far faster than real time (the balance simulator).
    enum class Sound { Silent, Device, None } sound = Sound::Silent;
    // false: no request leaves the machine (a simulated player's ads are not revenue).
    bool network = true;
};

class NativeGame {
public:
    explicit NativeGame(AppOptions options, GameSetup setup = {});
    ~NativeGame();

    // Builds content and the main scene; throws when the configuration is broken.
    void Start() { host_.Start(); }
    // One frame of `dt` seconds, with the input queued for it.
    void Step(float dt) { host_.Step(dt); }
    // As a phone closes the app: focus lost, then quit; the app is gone afterwards.
    void Close() { host_.Close(); }
    // A crash: the app is gone at once, no callbacks run.
    void Kill() { host_.Kill(); }
    bool running() const { return host_.running(); }
    // Moves the wall clock forward, also while the app is closed; at most clockRoom() seconds.
    void LetTimePass(double seconds) { clock_.Advance(seconds); }
    double clockRoom() const { return SystemClock::kMaxOffset - clock_.Offset(); }

    App& app() { return host_.app(); }
    HouseAdService& ads() { return host_.ads(); }
    SystemClock& clock() { return clock_; }
    SettingsStore& store() { return *host_.services().app.store; }
    InputQueue& input() { return host_.input(); }
    FocusKeeper& focus() { return host_.focus(); }
    GameHost& host() { return host_; }
    // Light impacts of this start when no device's haptics were given.
    int hapticImpacts() const { return haptics_.impacts; }
    // The clipboard when no device's was given; like a device's, it keeps its text across starts.
    MemoryClipboard& clipboard() { return clipboard_; }
    // The game's sound: made at the first start and kept for the process, as a device holds on to it.
    Audio* audio() { return audio_.get(); }

private:
    // On a phone the motor buzzes; here each impulse is counted and logged.
    struct LoggingHaptics : Haptics {
        int impacts = 0;
        void LightImpact() override;
    };
    HostServices Open();

    GameSetup setup_;
    SystemClock clock_;  // the wall clock goes on while the game is closed
    LoggingHaptics haptics_;
    MemoryClipboard clipboard_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<SilentAudioSink> sink_;
    GameHost host_;
};
