#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Host/GameHost.h"
#include "Host/HouseAdService.h"
#include "Host/MemorySettingsStore.h"
#include "Scripts/Managers/Storage.h"
#include "tests/TempDir.h"
#include "tests/TestApp.h"

namespace {
// A service of a kind the app has no field for, which writes down when it is made, ticked and let go.
struct Recorder {
    std::vector<std::string>& log;
    std::string name;
    Recorder(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) { log.push_back("open " + name); }
    ~Recorder() { log.push_back("close " + name); }
};

AppOptions Options() {
    AppOptions o = TestApp::Defaults();
    o.assetsDir = BUSKER_ASSETS_DIR;
    return o;
}

struct HostFixture {
    std::vector<std::string> log;
    MemorySettingsStore store;  // outlives every start, as a disk does
    FixedClock clock;
    CountingHaptics haptics;
    int starts = 0;
    float ticked = 0;

    GameHost::OpenServices Open() {
        return [this] {
            ++starts;
            HostServices s;
            s.app.store = &store;
            s.app.clock = &clock;
            s.app.haptics = &haptics;
            s.ads = &s.Keep(std::make_unique<HouseAdService>(HouseAdService::LoadSettings(BUSKER_ASSETS_DIR), true, 3));
            s.app.Add(&s.Keep(std::make_unique<Recorder>(log, "first")));
            s.Keep(std::make_unique<Recorder>(log, "second"));
            s.ticks.push_back([this](float dt) { ticked += dt; });
            return s;
        };
    }
};
}  // namespace

TEST(GameHost, EveryStartOpensItsOwnServicesAndLetsThemGoInReverseWhenTheAppIsGone) {
    HostFixture f;
    GameHost host(Options(), f.Open());
    host.Start();
    ASSERT_TRUE(host.running());
    EXPECT_EQ(f.log, (std::vector<std::string>{"open first", "open second"}));
    // A service added by its type reaches the game; one the target never gave is null.
    ASSERT_NE(host.app().service<Recorder>(), nullptr);
    EXPECT_EQ(host.app().service<Recorder>()->name, "first");
    EXPECT_EQ(host.app().service<MemorySettingsStore>(), nullptr);
    // The scene is the game's: the storage wrote a fresh save at start.
    EXPECT_TRUE(f.store.HasKey(Storage::kKey));

    host.Step(0.25f);
    host.Step(0.25f);
    EXPECT_FLOAT_EQ(f.ticked, 0.5f);

    host.Close();
    EXPECT_FALSE(host.running());
    EXPECT_EQ(f.log, (std::vector<std::string>{"open first", "open second", "close second", "close first"}));

    host.Start();
    EXPECT_EQ(f.starts, 2);
    host.Kill();
    EXPECT_EQ(f.log.back(), "close first");
    EXPECT_EQ(f.log.size(), 8u);
}

TEST(GameHost, ABrokenConfigurationStopsTheStartAndLetsTheServicesGo) {
    TempDir dir("busker-host");
    const std::string config = (dir.path() / "StaticData.json").string();
    std::ofstream(config) << "{ \"not\": \"the game's data\" }";
    HostFixture f;
    AppOptions o = Options();
    o.configPath = config;
    GameHost host(o, f.Open());
    EXPECT_ANY_THROW(host.Start());
    EXPECT_FALSE(host.running());
    EXPECT_EQ(f.log.back(), "close first");
    // Mended, the same host starts.
    host.options().configPath.clear();
    host.Start();
    EXPECT_TRUE(host.running());
}
