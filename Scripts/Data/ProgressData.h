#pragma once
// What the long game keeps beside the save, under a key of its own so that the save's format stays
// as it is: tours taken, their fame, the milestones reached and the statistics.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Progression;
struct SaveData;

struct StatisticsData {
    // Whole seconds of play, so that a save code taken twice in a second is the same code.
    int64_t TimePlayed = 0;    // every tour
    int64_t TourTime = 0;      // this tour
    int64_t LastTourTime = 0;  // the tour before
    int64_t CoinsCaught = 0;
    int64_t Taps = 0;
    double MoneyThisTour = 0;  // money that came in, spending not taken off
    double MoneyAllTime = 0;
    double BestIncomePerMinute = 0;
    int64_t VideosWatched = 0;
    double FirstStarted = 0;  // seconds of the local clock, as DateTime::ToSeconds gives them
    friend bool operator==(const StatisticsData&, const StatisticsData&) = default;
};

struct ProgressData {
    int32_t Tours = 0;
    int32_t Fame = 0;                     // stars of the tours taken: each lifts every coin
    int32_t Banked = 0;                   // stars of milestones, joining the fame at the next tour
    std::vector<std::string> Milestones;  // names of those reached, in the order reached
    StatisticsData Statistics;
    // Written by the tour itself: if the save beside it is not the one written with it (SaveCheck, its
    // CRC-32), the save's half of the tour did not reach the disk and the tour is finished on load.
    bool Touring = false;
    uint32_t SaveCheck = 0;

    static constexpr int64_t kMaxCount = 1'000'000'000'000'000;
    static constexpr int32_t kMaxTours = 1'000'000;

    bool Reached(std::string_view milestone) const;
    std::string ToJson() const;
    // By key name: a missing key keeps its default, unknown keys are ignored; text that is not JSON or
    // a value of the wrong type gives nullopt and, when `error` is given, a sentence naming it.
    static std::optional<ProgressData> FromJson(std::string_view text, std::string* error = nullptr);
    // Brings every value into its range (fame and banked stars to the designers' cap, milestones to
    // those the designers name, each once); returns the path of each value changed.
    std::vector<std::string> ClampToRanges(const Progression& progression);

    friend bool operator==(const ProgressData&, const ProgressData&) = default;
};

// What a tour starts again: every world's money and upgrades, the level, the experience, the world.
void ResetForTour(SaveData& save);

// Writes ProgressData::ToJson's text into a buffer it keeps, as SaveWriter does for the save: the 3 s
// autosave writes both.
class ProgressWriter {
public:
    ProgressWriter();
    ~ProgressWriter();
    ProgressWriter(const ProgressWriter&) = delete;
    ProgressWriter& operator=(const ProgressWriter&) = delete;
    const std::string& Write(const ProgressData& progress);

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};
