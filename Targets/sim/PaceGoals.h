#pragma once
// The pace the designers promise, read from a goals file, and each promise checked against the runs
// that played it. Times in the file are minutes; a bad file throws with the entry and the field at fault.
#include <string>
#include <string_view>
#include <vector>

#include "Targets/sim/RunResult.h"

enum class PaceMeasure {
    LongestGap,          // the longest wait between two steps of progress, milestones included
    LongestStall,        // the longest wait with nothing affordable and no level
    FirstTour,           // minutes to the first tour
    TourSpeedup,         // the least share by which a tour is faster than the one before
    Tours,               // tours taken
    WorldFirstPurchase,  // the longest time from arriving in a world to buying something there
};

struct PaceGoal {
    std::string text;
    PaceMeasure measure = PaceMeasure::LongestGap;
    std::vector<std::string> models;
    double withinMinutes = 0;  // of the player's clock, from the start
    bool clock = false;        // FirstTour: counted on the player's clock rather than in play
    int tours = 0;             // TourSpeedup: how many of the first tours
    double atLeast = -1;       // -1: no bound
    double atMost = -1;
};

struct PaceGoals {
    double hours = 0;
    std::vector<unsigned long long> seeds;
    std::string policy;
    bool tours = true;
    std::vector<PaceGoal> goals;

    static PaceGoals Parse(std::string_view json);
    static PaceGoals LoadFile(const std::string& path);
    // Every model some goal names, in the order first named.
    std::vector<std::string> Models() const;
};

struct GoalResult {
    bool pass = false;
    double figure = 0;  // the worst of the runs, in the goal's unit (seconds for times)
    std::string shown;  // the figure in words
    std::string where;  // the run that gave it
};

GoalResult CheckGoal(const PaceGoal& goal, const std::vector<RunResult>& runs);
// "PASS  text: figure (run)", one line.
std::string GoalLine(const PaceGoal& goal, const GoalResult& result);
