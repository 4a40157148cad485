/*
 * Checks the JSON text that SaveWriter and ProgressWriter produce, byte for byte. For saves,
 * Saves() builds the input values and kStoredTexts holds the expected text at the same index, so
 * both lists must keep the same names in the same order. For progress, the expected text comes
 * from a tree built and dumped by nlohmann::json. Each writer under test is reused for one save
 * after another, because it keeps text between calls and a stale piece must not reach a later
 * result. The ToJson methods of both data types are held to the same text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Data/ProgressData.h"
#include "Scripts/Data/SaveData.h"
#include "Scripts/Data/SaveWriter.h"

namespace {

// Saves whose text the writer must give exactly as it is stored today.
std::vector<std::pair<const char*, SaveData>> Saves() {
    // The order matters: entry i is compared with kStoredTexts[i], and the change test further
    // down takes entry 2, the played save, as its starting point. A new save is best added at the
    // end, with its text added at the end of kStoredTexts.
    std::vector<std::pair<const char*, SaveData>> saves;
    // Not the same as all zeros: the expected text has 500.0 money in each world, Vibro true,
    // Music 1.0 and Version "1.0".
    saves.emplace_back("new game", SaveData::CreateEmpty());

    SaveData zero;  // every number 0, every flag false, every text empty
    saves.emplace_back("zeros", zero);

    // Version is the one stored field not assigned below, so it keeps the "1.0" that CreateEmpty
    // gives it.
    SaveData played = SaveData::CreateEmpty();
    played.Player = {true, false, true};
    played.CurrentWorld = 1;
    played.Worlds[0] = {1234.5, {3, 7, 12}};
    played.Worlds[1] = {0.1, {1, 0, 2}};
    // Negative zero equals 0.0 but keeps its sign in the text, as -0.0.
    played.Worlds[2] = {-0.0, {0, 0, 0}};
    // Music is a float that is widened to double before it is written, so 0.7f comes out as
    // 0.699999988079071 and not as 0.7.
    played.Settings = {false, 0.7f};
    played.LastTimePlay = "12/24/2026 1:05:09 AM";
    played.Experience = 98765.4321;
    played.PlayerLevel = 42;
    saves.emplace_back("played, second world", played);

    // The upper end of each kind of number. Large doubles switch to an exponent with a plus sign,
    // so kMaxMoney is stored as 9.223372036854776e+18.
    SaveData huge = played;
    huge.CurrentWorld = 2;
    huge.Worlds[0].Money = SaveData::kMaxMoney;
    huge.Worlds[1].Money = std::numeric_limits<double>::max();
    huge.Worlds[2].Money = 1e16;  // the first power of ten written with an exponent
    // The lowest int32_t has no positive counterpart in 32 bits, so a writer that negates the
    // number before taking its digits would overflow on it.
    huge.Worlds[2].Upgrades = {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), -1};
    // Fifteen digits before the point still come out in plain notation, with the .9 kept.
    huge.Experience = 999999999999999.9;
    huge.PlayerLevel = SaveData::kMaxPlayerLevel;
    // Widening shows here too: the text is 1.0000000116860974e-07, with the exponent padded to two
    // digits.
    huge.Settings.Music = 1e-7f;
    saves.emplace_back("huge values, third world", huge);

    // The lower end. The smallest positive double is written as 5e-324, 0.0001 is still plain, and
    // 0.00001 is already 1e-05.
    SaveData tiny = zero;
    tiny.Worlds[0].Money = std::numeric_limits<double>::denorm_min();
    tiny.Worlds[1].Money = 0.0001;
    tiny.Worlds[2].Money = 0.00001;
    // More digits than a double can hold. The text has the shortest digits that read back as the
    // same double, 1.2345678901234568e+17.
    tiny.Experience = 123456789012345678.0;
    saves.emplace_back("tiny values", tiny);

    // JSON has no way to write NaN or infinity, so each such number becomes null, whatever its
    // sign and whether it was a float or a double.
    SaveData notFinite = played;
    notFinite.Worlds[0].Money = std::numeric_limits<double>::quiet_NaN();
    notFinite.Worlds[1].Money = std::numeric_limits<double>::infinity();
    notFinite.Worlds[2].Money = -std::numeric_limits<double>::infinity();
    notFinite.Experience = std::numeric_limits<double>::quiet_NaN();
    notFinite.Settings.Music = std::numeric_limits<float>::quiet_NaN();
    saves.emplace_back("not finite: null", notFinite);

    SaveData unicode = played;
    unicode.LastTimePlay = "2026/12/24 1:05:09 \xE5\x8D\x88\xE5\x89\x8D";  // 午前
    unicode.Version = "caf\xC3\xA9 \xF0\x9F\x8E\xB8 \xE2\x80\xAF\xC2\xA0";
    saves.emplace_back("unicode", unicode);

    SaveData escaped = played;
    escaped.LastTimePlay = std::string("\"quoted\" back\\slash /\b\f\n\r\t\x01\x1F\x7F", 29);
    escaped.LastTimePlay += '\0';
    escaped.Version = "1.0\n";
    saves.emplace_back("escapes", escaped);

    // The literal is cut into pieces because a \x escape takes in every hex digit that follows:
    // "\x80b" in one piece would be read as a single number. In the expected text a cut sequence
    // such as E2 82 becomes one replacement character, while C0 AF becomes two, one for each byte.
    SaveData broken = played;
    // Not UTF-8: a lone continuation byte, a cut sequence, an overlong form, a byte that never
    // starts one and a sequence cut by the end of the text.
    broken.LastTimePlay =
        "a\x80"
        "b\xE2\x82"
        "c\xC0\xAF"
        "d\xFF"
        "e\xF0\x9F\x8E";
    // The whole text is one cut sequence, so one replacement character is all that is left of it.
    broken.Version = "\xE5\x8D";
    saves.emplace_back("not UTF-8", broken);
    return saves;
}

// Each save's text as the game has always stored it, byte for byte.
const std::vector<std::pair<std::string, std::string>> kStoredTexts = {
    {"new game",
     "{\"Player\":{\"HideTutor1\":false,\"HideTutor2\":false,\"HideTutor3\":false},\"CurrentWorld\":0,"
     "\"Worlds\":[{\"Money\":500.0,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,\"LevelFans\":0"
     "}},{\"Money\":500.0,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,\"LevelFans\":0}},"
     "{\"Money\":500.0,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,\"LevelFans\":0}}],"
     "\"Settings\":{\"Vibro\":true,\"Music\":1.0},\"LastTimePlay\":\"\",\"Experience\":0.0,"
     "\"PlayerLevel\":0,\"Version\":\"1.0\"}"},
    {"zeros",
     "{\"Player\":{\"HideTutor1\":false,\"HideTutor2\":false,\"HideTutor3\":false},\"CurrentWorld\":0,"
     "\"Worlds\":[{\"Money\":0.0,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,\"LevelFans\":0}}"
     ",{\"Money\":0.0,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,\"LevelFans\":0}},"
     "{\"Money\":0.0,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,\"LevelFans\":0}}],"
     "\"Settings\":{\"Vibro\":false,\"Music\":0.0},\"LastTimePlay\":\"\",\"Experience\":0.0,"
     "\"PlayerLevel\":0,\"Version\":\"\"}"},
    {"played, second world",
     "{\"Player\":{\"HideTutor1\":true,\"HideTutor2\":false,\"HideTutor3\":true},\"CurrentWorld\":1,"
     "\"Worlds\":[{\"Money\":1234.5,\"Upgrades\":{\"LevelCountObjects\":3,\"LevelSpeed\":7,"
     "\"LevelFans\":12}},{\"Money\":0.1,\"Upgrades\":{\"LevelCountObjects\":1,\"LevelSpeed\":0,"
     "\"LevelFans\":2}},{\"Money\":-0.0,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,"
     "\"LevelFans\":0}}],\"Settings\":{\"Vibro\":false,\"Music\":0.699999988079071},\"LastTimePlay\":\"12"
     "/24/2026 1:05:09 AM\",\"Experience\":98765.4321,\"PlayerLevel\":42,\"Version\":\"1.0\"}"},
    {"huge values, third world",
     "{\"Player\":{\"HideTutor1\":true,\"HideTutor2\":false,\"HideTutor3\":true},\"CurrentWorld\":2,"
     "\"Worlds\":[{\"Money\":9.223372036854776e+18,\"Upgrades\":{\"LevelCountObjects\":3,\"LevelSpeed\":7"
     ",\"LevelFans\":12}},{\"Money\":1.7976931348623157e+308,\"Upgrades\":{\"LevelCountObjects\":1,"
     "\"LevelSpeed\":0,\"LevelFans\":2}},{\"Money\":1e+16,\"Upgrades\":{\"LevelCountObjects\":2147483647,"
     "\"LevelSpeed\":-2147483648,\"LevelFans\":-1}}],\"Settings\":{\"Vibro\":false,\"Music\":1.0000000116"
     "860974e-07},\"LastTimePlay\":\"12/24/2026 1:05:09 AM\",\"Experience\":999999999999999.9,"
     "\"PlayerLevel\":1000,\"Version\":\"1.0\"}"},
    {"tiny values",
     "{\"Player\":{\"HideTutor1\":false,\"HideTutor2\":false,\"HideTutor3\":false},\"CurrentWorld\":0,"
     "\"Worlds\":[{\"Money\":5e-324,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,"
     "\"LevelFans\":0}},{\"Money\":0.0001,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,"
     "\"LevelFans\":0}},{\"Money\":1e-05,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,"
     "\"LevelFans\":0}}],\"Settings\":{\"Vibro\":false,\"Music\":0.0},\"LastTimePlay\":\"\","
     "\"Experience\":1.2345678901234568e+17,\"PlayerLevel\":0,\"Version\":\"\"}"},
    {"not finite: null",
     "{\"Player\":{\"HideTutor1\":true,\"HideTutor2\":false,\"HideTutor3\":true},\"CurrentWorld\":1,"
     "\"Worlds\":[{\"Money\":null,\"Upgrades\":{\"LevelCountObjects\":3,\"LevelSpeed\":7,\"LevelFans\":12"
     "}},{\"Money\":null,\"Upgrades\":{\"LevelCountObjects\":1,\"LevelSpeed\":0,\"LevelFans\":2}},"
     "{\"Money\":null,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,\"LevelFans\":0}}],"
     "\"Settings\":{\"Vibro\":false,\"Music\":null},\"LastTimePlay\":\"12/24/2026 1:05:09 AM\","
     "\"Experience\":null,\"PlayerLevel\":42,\"Version\":\"1.0\"}"},
    {"unicode",
     "{\"Player\":{\"HideTutor1\":true,\"HideTutor2\":false,\"HideTutor3\":true},\"CurrentWorld\":1,"
     "\"Worlds\":[{\"Money\":1234.5,\"Upgrades\":{\"LevelCountObjects\":3,\"LevelSpeed\":7,"
     "\"LevelFans\":12}},{\"Money\":0.1,\"Upgrades\":{\"LevelCountObjects\":1,\"LevelSpeed\":0,"
     "\"LevelFans\":2}},{\"Money\":-0.0,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,"
     "\"LevelFans\":0}}],\"Settings\":{\"Vibro\":false,\"Music\":0.699999988079071},\"LastTimePlay\":\"20"
     "26/12/24 1:05:09 \345\215\210\345\211\215\",\"Experience\":98765.4321,\"PlayerLevel\":42,"
     "\"Version\":\"caf\303\251 \360\237\216\270 \342\200\257\302\240\"}"},
    {"escapes",
     "{\"Player\":{\"HideTutor1\":true,\"HideTutor2\":false,\"HideTutor3\":true},\"CurrentWorld\":1,"
     "\"Worlds\":[{\"Money\":1234.5,\"Upgrades\":{\"LevelCountObjects\":3,\"LevelSpeed\":7,"
     "\"LevelFans\":12}},{\"Money\":0.1,\"Upgrades\":{\"LevelCountObjects\":1,\"LevelSpeed\":0,"
     "\"LevelFans\":2}},{\"Money\":-0.0,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,"
     "\"LevelFans\":0}}],\"Settings\":{\"Vibro\":false,\"Music\":0.699999988079071},\"LastTimePlay\":\"\\"
     "\"quoted\\\" back\\\\slash /\\b\\f\\n\\r\\t\\u0001\\u001f\177\\u0000\",\"Experience\":98765.4321,"
     "\"PlayerLevel\":42,\"Version\":\"1.0\\n\"}"},
    {"not UTF-8",
     "{\"Player\":{\"HideTutor1\":true,\"HideTutor2\":false,\"HideTutor3\":true},\"CurrentWorld\":1,"
     "\"Worlds\":[{\"Money\":1234.5,\"Upgrades\":{\"LevelCountObjects\":3,\"LevelSpeed\":7,"
     "\"LevelFans\":12}},{\"Money\":0.1,\"Upgrades\":{\"LevelCountObjects\":1,\"LevelSpeed\":0,"
     "\"LevelFans\":2}},{\"Money\":-0.0,\"Upgrades\":{\"LevelCountObjects\":0,\"LevelSpeed\":0,"
     "\"LevelFans\":0}}],\"Settings\":{\"Vibro\":false,\"Music\":0.699999988079071},\"LastTimePlay\":\"a\357"
     "\277\275b\357\277\275c\357\277\275\357\277\275d\357\277\275e\357\277\275\",\"Experience\":98765.432"
     "1,\"PlayerLevel\":42,\"Version\":\"\357\277\275\"}"},
};

// Every save is written twice by the same writer, once in each direction, so each one follows a
// different neighbour the second time.
TEST(SaveWriter, WritesEachSaveAsItIsStored) {
    const auto saves = Saves();
    // Both lists are indexed by the same i below, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(saves.size(), kStoredTexts.size());
    SaveWriter writer;
    // Forwards and back through one writer: what a longer text left in the kept buffers never shows
    // in a shorter one.
    for (int round = 0; round < 2; ++round) {
        for (size_t n = 0; n < saves.size(); ++n) {
            // The second round counts down: with 9 saves, n = 0 gives i = 8 and n = 8 gives i = 0.
            const size_t i = round == 0 ? n : saves.size() - 1 - n;
            // Adds the save's name to any failure in this pass, since the texts alone hardly tell
            // which save is meant.
            SCOPED_TRACE(saves[i].first);
            // Catches lists that have the same length but a different order, before texts of
            // different saves are compared.
            ASSERT_EQ(kStoredTexts[i].first, saves[i].first);
            EXPECT_EQ(writer.Write(saves[i].second), kStoredTexts[i].second);
            // ToJson is called on the save itself, apart from the reused writer, and must agree
            // with it.
            EXPECT_EQ(saves[i].second.ToJson(), kStoredTexts[i].second);
        }
    }
}

// One writer through saves that each change one value of the last: a kept piece of text that was not
// written again would show against a new writer's text.
TEST(SaveWriter, WritesAgainWhatChangedSinceTheLastSave) {
    // Starts from the played save, since the third change below needs the -0.0 that it holds in
    // world 2.
    SaveData save = Saves()[2].second;
    SaveWriter kept;
    // Each change is applied on top of the ones before it. Money in world 1, for example, goes
    // from 0.1 to 0.35 and then to -0.35. The lambdas capture nothing, which is what lets them
    // convert to plain function pointers.
    const std::vector<void (*)(SaveData&)> changes = {
        [](SaveData& s) { s.Worlds[1].Money += 0.25; },
        [](SaveData& s) { s.Worlds[1].Money = -s.Worlds[1].Money; },
        [](SaveData& s) { s.Worlds[2].Money = 0.0; },  // from -0.0: equal, and written otherwise
        [](SaveData& s) { s.Experience = std::numeric_limits<double>::quiet_NaN(); },
        [](SaveData& s) { s.Experience = 12.5; },
        [](SaveData& s) { s.Settings.Music = 0.25f; },
        [](SaveData& s) { s.LastTimePlay = "12/24/2026 1:05:10 AM"; },
        [](SaveData& s) { s.LastTimePlay.clear(); },
        [](SaveData& s) { s.Version = "1.1"; },
        [](SaveData& s) { s.Worlds[0].Upgrades.LevelFans = -7; },
        [](SaveData& s) { s.Player.HideTutor2 = true; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i](save);
        // A writer made on the spot has nothing kept from earlier saves, so its text serves as the
        // reference.
        EXPECT_EQ(kept.Write(save), SaveWriter().Write(save)) << "change " << i;
    }
}

// The progress as a tree of the library's, keys in field order, written by its serializer.
std::string ProgressAsTree(const ProgressData& p) {
    using Json = nlohmann::ordered_json;
    const StatisticsData& s = p.Statistics;
    // ordered_json keeps keys in the order they are inserted, where the default json type would
    // sort them. The assignments below therefore fix the field order of the expected text.
    Json j = Json::object();
    j["Tours"] = p.Tours;
    j["Fame"] = p.Fame;
    j["Banked"] = p.Banked;
    j["Milestones"] = p.Milestones;
    // A list made up only of pairs that start with a string is turned into an object by the
    // library, not into an array of arrays.
    j["Statistics"] = {{"TimePlayed", s.TimePlayed},
                       {"TourTime", s.TourTime},
                       {"LastTourTime", s.LastTourTime},
                       {"CoinsCaught", s.CoinsCaught},
                       {"Taps", s.Taps},
                       {"MoneyThisTour", s.MoneyThisTour},
                       {"MoneyAllTime", s.MoneyAllTime},
                       {"BestIncomePerMinute", s.BestIncomePerMinute},
                       {"VideosWatched", s.VideosWatched},
                       {"FirstStarted", s.FirstStarted}};
    j["Touring"] = p.Touring;
    j["SaveCheck"] = p.SaveCheck;
    // The arguments ask for compact text without line breaks, for UTF-8 left unescaped, and for
    // invalid bytes to be replaced by U+FFFD. With the library's default handler dump would throw
    // on the \xFF that one of the changes below puts into a milestone.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The changes pile up on one ProgressData while one writer is kept throughout, so each step shows
// whether the writer noticed exactly what had changed.
TEST(ProgressWriter, WritesTheProgressAsTheLibrarysTreeDoesThroughEveryChange) {
    ProgressData p;
    ProgressWriter kept;
    // The first entry changes nothing, so the default progress is compared as well.
    const std::vector<void (*)(ProgressData&)> changes = {
        [](ProgressData&) {},
        [](ProgressData& q) {
            // SaveCheck has all 32 bits set: passed through a signed 32-bit number it would be
            // written as -1 instead of 4294967295.
            q.Tours = 3, q.Fame = 120, q.Banked = -1, q.Touring = true, q.SaveCheck = 0xFFFFFFFFu;
            q.Statistics.FirstStarted = 1798675200.0;
        },
        [](ProgressData& q) {
            // The array goes from empty to two names. Later steps replace a name, add one that
            // needs escaping and replacement, and empty the array again.
            q.Milestones = {"Coins100", "Earned100K"};
        },
        // As many names as before and the same last one: the array is written again all the same.
        [](ProgressData& q) {
            q.Milestones = {"Played5Min", "Earned100K"};
        },
        [](ProgressData& q) { q.Milestones.push_back("caf\xC3\xA9 \"\x01\xFF"); },
        [](ProgressData& q) { q.Milestones.clear(); },
        [](ProgressData& q) {
            StatisticsData& s = q.Statistics;
            s.TimePlayed = ProgressData::kMaxCount, s.TourTime = 61, s.LastTourTime = -5;
            s.CoinsCaught = 12345, s.Taps = 678, s.VideosWatched = 9;
            // The -0.0 prepares the last change, which sets the same field to 0.0: the two compare
            // equal, so a writer that looks for changes with == would leave the old sign in the
            // text.
            s.MoneyThisTour = 0.1, s.MoneyAllTime = 1e16, s.BestIncomePerMinute = -0.0;
        },
        [](ProgressData& q) { q.Statistics.MoneyThisTour = std::numeric_limits<double>::infinity(); },
        [](ProgressData& q) { q.Statistics.BestIncomePerMinute = 0.0; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i](p);
        EXPECT_EQ(kept.Write(p), ProgressAsTree(p)) << "change " << i;
        EXPECT_EQ(p.ToJson(), ProgressAsTree(p)) << "change " << i;
    }
}

}  // namespace
