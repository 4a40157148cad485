/*
 * Turns the long game's record into JSON text and back, and brings its values into range. FromJson
 * reads through Reader, which fits whole numbers to the width of their field; a ReadError on the
 * way ends there as nullopt. It checks types and not ranges, which hold only once ClampToRanges
 * has run with the designers' Progression. Writing goes through ProgressWriter, which keeps its
 * buffer and the texts of unchanged values between writes; its key names must match those FromJson
 * asks for.
 */
#include "Scripts/Data/ProgressData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Scripts/Data/JsonPieces.h"
#include "Scripts/Data/Progression.h"
#include "Scripts/Data/SaveData.h"
#include "Scripts/Data/StoredJson.h"

namespace {

using stored::Json;
using stored::ReadError;

class Reader : public stored::Reader {
public:
    using stored::Reader::Reader;

    // Whole numbers of any size come in as they are; ClampToRanges brings them into range.
    template <class Int>
    void Whole(const char* key, Int& out) const {
        if (const Json* v = Find(key)) {
            // The unsigned test comes first because nlohmann counts an unsigned number as an
            // integer too, and one above int64_t's top would turn negative in the branch below. So
            // 3000000000 for Tours becomes 2147483647 here, and ClampToRanges then lowers it to
            // 1000000 and reports it.
            if (v->is_number_unsigned()) {
                const uint64_t u = v->get<uint64_t>();
                out = u > static_cast<uint64_t>(std::numeric_limits<Int>::max()) ? std::numeric_limits<Int>::max()
                                                                                 : static_cast<Int>(u);
            } else if (v->is_number_integer()) {
                const int64_t i = v->get<int64_t>();
                // Negative numbers end up here: -5 for the unsigned SaveCheck becomes 0. The
                // bounds pass through int64_t, so Int must be a type whose largest value fits in
                // one.
                out = static_cast<Int>(
                    std::clamp<int64_t>(i, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
            } else {
                Refuse(key, *v, "a whole number");
            }
        }
    }
    void Double(const char* key, double& out) const {
        if (const Json* v = Find(key)) {
            if (!v->is_number()) Refuse(key, *v, "a number");
            out = v->get<double>();
        }
    }
};

// A path is added only when its value moved; a value on a bound stays unreported. Low must not be
// above high, so a bound that is itself a field has to be clamped first.
template <typename T>
void Clamp(T& value, T low, T high, const std::string& path, std::vector<std::string>& clamped) {
    if (value < low) value = low, clamped.push_back(path);
    else if (value > high) value = high, clamped.push_back(path);
}

// Year 9999 of the local calendar: FirstStarted beyond it has no date to show.
constexpr double kLastSecond = 253402300799.0;

}  // namespace

bool ProgressData::Reached(std::string_view milestone) const {
    return std::find(Milestones.begin(), Milestones.end(), milestone) != Milestones.end();
}

std::string ProgressData::ToJson() const {
    ProgressWriter writer;
    return writer.Write(*this);
}

std::optional<ProgressData> ProgressData::FromJson(std::string_view text, std::string* error) {
    try {
        const Json j = stored::ParseObject(text, "the progress");
        ProgressData p;
        Reader r(j, "");
        r.Whole("Tours", p.Tours);
        r.Whole("Fame", p.Fame);
        r.Whole("Banked", p.Banked);
        if (const Json* list = r.Find("Milestones")) {
            if (!list->is_array()) r.Refuse("Milestones", *list, "an array of names");
            for (const Json& name : *list) {
                if (!name.is_string()) r.Refuse("Milestones", *list, "an array of names");
                p.Milestones.push_back(name.get<std::string>());
            }
        }
        if (const Json* stats = r.Find("Statistics")) {
            if (!stats->is_object()) r.Refuse("Statistics", *stats, "an object");
            Reader s(*stats, "Statistics");
            StatisticsData& d = p.Statistics;
            s.Whole("TimePlayed", d.TimePlayed);
            s.Whole("TourTime", d.TourTime);
            s.Whole("LastTourTime", d.LastTourTime);
            s.Whole("CoinsCaught", d.CoinsCaught);
            s.Whole("Taps", d.Taps);
            s.Double("MoneyThisTour", d.MoneyThisTour);
            s.Double("MoneyAllTime", d.MoneyAllTime);
            s.Double("BestIncomePerMinute", d.BestIncomePerMinute);
            s.Whole("VideosWatched", d.VideosWatched);
            s.Double("FirstStarted", d.FirstStarted);
        }
        r.Bool("Touring", p.Touring);
        r.Whole("SaveCheck", p.SaveCheck);
        return p;
    } catch (const ReadError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

// SaveCode::Decode runs this on a copy and refuses the code if any path comes back, so a range
// made narrower here also turns away codes that passed before.
std::vector<std::string> ProgressData::ClampToRanges(const Progression& progression) {
    std::vector<std::string> c;
    const int32_t cap = progression.Tour.MaxStars;
    Clamp(Tours, 0, kMaxTours, "Tours", c);
    Clamp(Fame, 0, cap, "Fame", c);
    Clamp(Banked, 0, cap, "Banked", c);
    // Names the designers no longer use, and repeats, go: each milestone is reached once.
    std::vector<std::string> kept;
    // The first of equal names stays, which keeps the order reached. A name is moved only after
    // both searches have read it, and moving leaves the old list's length alone for the comparison
    // below: A, B, A with B unknown keeps one of three and reports Milestones once.
    for (std::string& name : Milestones)
        if (progression.Find(name) && std::find(kept.begin(), kept.end(), name) == kept.end())
            kept.push_back(std::move(name));
    if (kept.size() != Milestones.size()) c.push_back("Milestones");
    Milestones = std::move(kept);
    StatisticsData& s = Statistics;
    // A year of play in every tour is more than anyone plays; money as the save keeps it.
    constexpr int64_t kMaxSeconds = 1'000'000'000'000;
    Clamp(s.TimePlayed, int64_t{0}, kMaxSeconds, "Statistics.TimePlayed", c);
    // TimePlayed is already in range and so can serve as the upper bound: with 100 seconds played
    // in all, a TourTime of 250 becomes 100. The money fields below depend in the same way on
    // MoneyAllTime going first.
    Clamp(s.TourTime, int64_t{0}, s.TimePlayed, "Statistics.TourTime", c);
    Clamp(s.LastTourTime, int64_t{0}, s.TimePlayed, "Statistics.LastTourTime", c);
    Clamp(s.CoinsCaught, int64_t{0}, kMaxCount, "Statistics.CoinsCaught", c);
    Clamp(s.Taps, int64_t{0}, kMaxCount, "Statistics.Taps", c);
    Clamp(s.MoneyAllTime, 0.0, SaveData::kMaxMoney, "Statistics.MoneyAllTime", c);
    Clamp(s.MoneyThisTour, 0.0, s.MoneyAllTime, "Statistics.MoneyThisTour", c);
    Clamp(s.BestIncomePerMinute, 0.0, s.MoneyAllTime, "Statistics.BestIncomePerMinute", c);
    Clamp(s.VideosWatched, int64_t{0}, kMaxCount, "Statistics.VideosWatched", c);
    Clamp(s.FirstStarted, 0.0, kLastSecond, "Statistics.FirstStarted", c);
    return c;
}

void ResetForTour(SaveData& save) {
    const SaveData fresh = SaveData::CreateEmpty();
    save.Worlds = fresh.Worlds;
    save.CurrentWorld = fresh.CurrentWorld;
    save.Experience = fresh.Experience;
    save.PlayerLevel = fresh.PlayerLevel;
}

// Keys in field order, as the tree the text was first written from had them.
struct ProgressWriter::Kept {
    JsonPieces out;
    JsonPieces::Names milestones;
    JsonPieces::Number moneyTour, moneyAll, bestIncome, firstStarted;
};

ProgressWriter::ProgressWriter() : kept_(std::make_unique<Kept>()) {}
// Defined here because unique_ptr can delete Kept only where the type is complete, and the header
// merely declares it.
ProgressWriter::~ProgressWriter() = default;

// The reference is to the writer's own buffer: the next Write overwrites it, and it ends with the
// writer. The text has to stay on one line, since SaveCode ends it at the next line feed.
const std::string& ProgressWriter::Write(const ProgressData& p) {
    Kept& k = *kept_;
    JsonPieces& o = k.out;
    const StatisticsData& s = p.Statistics;
    o.Clear();
    o.Literal("{\"Tours\":");
    o.Whole(p.Tours);
    o.Literal(",\"Fame\":");
    o.Whole(p.Fame);
    o.Literal(",\"Banked\":");
    o.Whole(p.Banked);
    o.Literal(",\"Milestones\":");
    o.Strings(k.milestones, p.Milestones);
    o.Literal(",\"Statistics\":{\"TimePlayed\":");
    o.Whole(s.TimePlayed);
    o.Literal(",\"TourTime\":");
    o.Whole(s.TourTime);
    o.Literal(",\"LastTourTime\":");
    o.Whole(s.LastTourTime);
    o.Literal(",\"CoinsCaught\":");
    o.Whole(s.CoinsCaught);
    o.Literal(",\"Taps\":");
    o.Whole(s.Taps);
    o.Literal(",\"MoneyThisTour\":");
    o.Double(k.moneyTour, s.MoneyThisTour);
    o.Literal(",\"MoneyAllTime\":");
    o.Double(k.moneyAll, s.MoneyAllTime);
    o.Literal(",\"BestIncomePerMinute\":");
    o.Double(k.bestIncome, s.BestIncomePerMinute);
    o.Literal(",\"VideosWatched\":");
    o.Whole(s.VideosWatched);
    o.Literal(",\"FirstStarted\":");
    o.Double(k.firstStarted, s.FirstStarted);
    // Closes the Statistics object opened above, so Touring and SaveCheck belong to the record
    // itself.
    o.Literal("},\"Touring\":");
    o.Bool(p.Touring);
    o.Literal(",\"SaveCheck\":");
    o.Whole(p.SaveCheck);
    o.Literal("}");
    return o.text();
}
