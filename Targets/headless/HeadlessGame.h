#pragma once
// The game without a window: real services (SQLite store, libcurl), the house-ad service under the
// driver's control, a fixed frame time. It can be closed, crashed and started again on the same data.
// The desktop target runs one under its window, with ads on their own and the device's haptics.
#include <functional>
#include <memory>
#include <string>

#include "Host/FocusKeeper.h"
#include "Engine/App.h"

class HouseAdService;
class SystemClock;
class MemoryClipboard;

// What a windowed target changes; the defaults are the driver's.
struct GameSetup {
    bool windowed = false;
    bool scriptedAds = true;      // false: loads, fills and videos run on their own time
    Haptics* haptics = nullptr;   // null: impulses are counted and logged
    Clipboard* clipboard = nullptr;  // null: one of the process's own (clipboard())
    // The wall clock starts at a fixed moment and moves with the frames (and LetTimePass) only, so a
    // seeded run that is closed and started again repeats exactly however fast it runs.
    bool gameClock = false;
};

class HeadlessGame {
public:
    explicit HeadlessGame(AppOptions options, GameSetup setup = {});
    ~HeadlessGame();

    // Builds content and the main scene; throws when the configuration is broken.
    void Start();
    // As a phone closes the app: focus lost, then quit; the app is gone afterwards.
    void Close();
    // A crash: the app is gone at once, no callbacks run.
    void Kill();
    bool running() const { return app_ != nullptr; }
    // Moves the wall clock forward, also while the app is closed; at most clockRoom() seconds.
    void LetTimePass(double seconds);
    double clockRoom() const;

    App& app() { return *app_; }
    HouseAdService& ads() { return *ads_; }
    SystemClock& clock() { return *clock_; }
    SettingsStore& store() { return *store_; }
    // The app's focus follows the window's (or the driver's) and any full-screen ad.
    FocusKeeper& focus() { return focus_; }
    int hapticImpacts() const;
    // The clipboard the game uses when the setup gives none.
    MemoryClipboard& clipboard();

private:
    struct Services;
    void MakeServices();
    void DropServices();

    AppOptions options_;
    GameSetup setup_;
    std::unique_ptr<Services> services_;
    SettingsStore* store_ = nullptr;
    HouseAdService* ads_ = nullptr;
    SystemClock* clock_ = nullptr;
    std::unique_ptr<App> app_;
    FocusKeeper focus_;
    double clockOffset_ = 0;
};
