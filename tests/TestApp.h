#pragma once
// An app for unit tests: fixed options, services that tests can inspect.
#include "Engine/App.h"

struct CountingHaptics : Haptics {
    int impacts = 0;
    void LightImpact() override { ++impacts; }
};

struct FixedClock : LocalClock {
    DateTime now{2026, 12, 22, 21, 0, 0, 0};
    DateTime Now() override { return now; }
    void Advance(double seconds) { now = DateTime::FromSeconds(now.ToSeconds() + seconds); }
};

// Tests never report ad revenue to the shipped address: a port on this machine that nothing serves
// refuses at once. Tests of the report run their own server.
inline constexpr const char* kNoRevenueServer = "http://127.0.0.1:9";

struct TestApp {
    explicit TestApp(AppServices services = {}, AppOptions options = Defaults())
        : app(std::move(options), WithDefaults(services)) {}

    static AppOptions Defaults() {
        AppOptions o;
        o.seed = 1;
        o.headless = true;
        o.revenueUrl = kNoRevenueServer;
        return o;
    }

    CountingHaptics haptics;
    FixedClock clock;
    App app;

private:
    AppServices WithDefaults(AppServices s) {
        if (!s.haptics) s.haptics = &haptics;
        if (!s.clock) s.clock = &clock;
        return s;
    }
};
