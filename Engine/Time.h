#pragma once
// Frame time. `deltaTime` is scaled game time; real time is unscaled and keeps running when the game's
// time is stopped.
struct Time {
    float deltaTime = 0;          // scaled seconds since the previous frame
    float unscaledDeltaTime = 0;  // real seconds since the previous frame
    float timeScale = 1;
    double time = 0;      // scaled seconds since start
    double realtime = 0;  // unscaled seconds since start
    long long frameCount = 0;

    // Unscaled seconds since start-up, as the 32-bit float the game compares.
    float realtimeSinceStartup() const { return static_cast<float>(realtime); }
};
