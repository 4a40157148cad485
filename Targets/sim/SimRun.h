#pragma once
// One simulated player: the real game, headless and seeded, played through the driver's commands by a
// bot of the given model. Every command goes to `script` as well, so the driver replays the run exactly
// (busker --headless --game-clock --seed N --script FILE).
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "Engine/UI.h"
#include "Scripts/Data/SaveData.h"
#include "Scripts/UI/BaseWindow.h"
#include "Targets/headless/Driver.h"
#include "Targets/native/NativeGame.h"
#include "Targets/sim/PlayerModel.h"
#include "Targets/sim/RunResult.h"

struct SimSettings {
    std::string assetsDir;
    std::string configPath;  // empty: the shipped StaticData
    std::string configName = "shipped";
    std::string progressionPath;  // empty: the shipped Progression
    PlayerModel model;
    BuyPolicy policy = BuyPolicy::Cheapest;
    // Go on tour once the last world has nothing left to buy; off, the bot plays on there.
    bool tours = true;
    uint64_t seed = 1;
    double hours = 1;           // on the player's clock, time away included
    double sampleSeconds = 10;  // of play, between two samples
    std::string dataDir;        // a fresh folder for the run's save
    std::ostream* script = nullptr;
    std::function<void(double)> progress;  // share of the run done, now and then
};

class SimRun {
public:
    explicit SimRun(SimSettings settings);
    ~SimRun();
    RunResult Run();
    // Plays as Run does and hands over the game where the bot left it, still running: the frames that
    // play reaches, for the benches.
    std::unique_ptr<NativeGame> PlayAndHandOver();

    // The options of the driver that replays this run's script.
    static AppOptions Options(const SimSettings& s);
    static GameSetup Setup();

private:
    struct Snapshot {
        int world = 0;
        int level = 0;
        std::array<std::array<int, 3>, SaveData::kWorldCount> upgrades{};  // objects, speed, fans
        std::array<double, 3> prices{};
    };

    void Play(bool watched);
    void Do(const std::string& line);
    [[noreturn]] void Failed(const std::string& line) const;
    void Frames(int frames);
    void Tap();
    void Click(const std::string& path);
    void Tick();
    bool Act();
    bool HandleWindow();
    bool HandleOffers();
    bool Buy();
    bool TourDue() const;
    void Tour();
    void NoteMilestones();
    void Watch();
    bool Decide();
    // A control the bot looks at, found once and again only once it is gone.
    struct Watched {
        Ref<GameObject> node;
        Ref<Button> button;
        Ref<BaseWindow> window;
    };
    Watched& Node(std::string_view path);
    bool Clickable(std::string_view path);
    bool WindowOpen(std::string_view name);
    Snapshot Take() const;
    void Compare(const Snapshot& before, const Snapshot& after);
    void Progress(const std::string& what);
    void Sample();
    std::string Diagnose() const;
    const SaveData& Save() const;

    SimSettings s_;
    std::unique_ptr<NativeGame> game_;
    std::ostringstream answers_;
    std::unique_ptr<Driver> driver_;
    std::mt19937_64 rng_;
    RunResult result_;
    std::map<std::string, Watched, std::less<>> nodes_;

    double played_ = 0;  // seconds of play
    double clock_ = 0;   // seconds on the player's clock
    double boutPlayed_ = 0;
    double tapsDue_ = 0;
    bool offerDecided_ = false;
    std::string windowDecided_;
    bool anyPurchase_ = false;
    size_t milestonesSeen_ = 0;

    double lastProgressPlayed_ = 0, lastProgressClock_ = 0;
    double nextSample_ = 0;
    double earned_ = 0, lastSamplePlayed_ = 0;
    int moneyWorld_ = 0;
    double moneySeen_ = 0;
};
