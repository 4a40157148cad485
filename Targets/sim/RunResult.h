#pragma once
// What one simulated run found: samples over time, milestones and the waits between two steps of
// progress. Written by the worker that ran it, read back to draw the report and the chart.
#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Scripts/Data/SaveData.h"

struct RunSample {
    double time = 0;    // seconds on the player's clock since the start, time away included
    double played = 0;  // seconds with the game open
    int world = 0;
    int level = 0;  // as shown: the save's level plus one
    double experience = 0;
    std::array<double, SaveData::kWorldCount> money{};
    std::array<std::array<int, 3>, SaveData::kWorldCount> upgrades{};  // [world][objects, speed, fans]
    double incomePerMinute = 0;  // money earned per minute of play since the last sample
    int milestones = 0;          // reached so far, in all tours
    int tours = 0;               // taken so far
};

struct Milestone {
    double time = 0;
    double played = 0;
    std::string text;
};

// A wait with nothing the player wanted to buy: from one step of progress (a purchase, a level, a world)
// to the next, in minutes of play.
struct Stall {
    double start = 0;  // clock seconds
    double end = 0;
    double played = 0;       // seconds of play waited
    std::string waitingFor;  // what ended it, or why nothing could
    bool open = false;       // still waiting when the run ended
};

// A step of progress: a purchase, a level, a world, a milestone of the game or a tour.
struct Step {
    double time = 0;
    double played = 0;
};

// The player came into a world: at the start, by the world button, or by a tour.
struct Arrival {
    int world = 0;
    double time = 0;
    double played = 0;
    double firstPurchase = -1;  // seconds of play to the first purchase there; -1: none before leaving
};

struct TourTaken {
    double time = 0;
    double played = 0;
    int stars = 0;  // the fame it gave
};

// ordered_json's move looks as if it could throw to the checker; it does not.
struct RunResult {       // NOLINT(bugprone-exception-escape)
    std::string label;   // config-model-policy-seed
    std::string config;  // a short name of the configuration
    std::string model;
    std::string policy;
    unsigned long long seed = 0;
    double hours = 0;
    double playedSeconds = 0;
    double wallSeconds = 0;
    std::vector<RunSample> samples;
    std::vector<Milestone> milestones;
    std::vector<Stall> stalls;  // in the order they happened
    std::vector<Step> steps;
    std::vector<Arrival> arrivals;
    std::vector<TourTaken> tours;
    nlohmann::ordered_json finalState;

    // The longest first.
    std::vector<Stall> RankedStalls() const;
    nlohmann::ordered_json ToJson() const;
    static RunResult FromJson(const nlohmann::ordered_json& j);
};
