/*
 * Checks how a save becomes one line of JSON and is read back. Reading starts from the defaults of
 * a new save and overwrites what the text holds, so a missing key is harmless, while a value of
 * the wrong type refuses the whole text. A refusal returns no save and fills the error string, if
 * one was passed, with the field's path, its value and the rule it broke. The tests cover the
 * defaults, exact round trips, partial texts, and then broken and deeply nested ones. The game's
 * limits on money and levels are not applied at this stage, so negative values pass.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Scripts/Data/SaveData.h"

namespace {

// The exact text of a new save. Key order, the lack of blanks and forms such as 500.0 in place of
// 500 are all part of the comparison.
constexpr const char* kNewSaveJson =
    R"({"Player":{"HideTutor1":false,"HideTutor2":false,"HideTutor3":false},"CurrentWorld":0,)"
    R"("Worlds":[{"Money":500.0,"Upgrades":{"LevelCountObjects":0,"LevelSpeed":0,"LevelFans":0}},)"
    R"({"Money":500.0,"Upgrades":{"LevelCountObjects":0,"LevelSpeed":0,"LevelFans":0}},)"
    R"({"Money":500.0,"Upgrades":{"LevelCountObjects":0,"LevelSpeed":0,"LevelFans":0}}],)"
    R"("Settings":{"Vibro":true,"Music":1.0},"LastTimePlay":"","Experience":0.0,"PlayerLevel":0,"Version":"1.0"})";

// Compares the bytes, because == takes 0.0 and -0.0 as equal and would miss a lost sign. It suits
// plain numbers, which have no padding.
template <typename T>
bool SameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SaveData, NewSave) {
    SaveData s = SaveData::CreateEmpty();
    for (const WorldData& w : s.Worlds) {
        EXPECT_EQ(w.Money, 500);
        EXPECT_EQ(w.Upgrades, UpgradesData{});
    }
    EXPECT_EQ(s.Player, PlayerData{});
    EXPECT_EQ(s.CurrentWorld, 0);
    EXPECT_TRUE(s.Settings.Vibro);
    EXPECT_EQ(s.Settings.Music, 1.0f);
    EXPECT_EQ(s.LastTimePlay, "");
    EXPECT_EQ(s.Experience, 0);
    EXPECT_EQ(s.PlayerLevel, 0);
    EXPECT_EQ(s.Version, "1.0");

    // The records themselves start at zero; only the factory gives the defaults.
    SaveData zero;
    // A bare SaveData is therefore no usable new game: sound is at zero and the worlds have no
    // money. Code that needs a fresh save must go through CreateEmpty.
    EXPECT_FALSE(zero.Settings.Vibro);
    EXPECT_EQ(zero.Settings.Music, 0.0f);
    EXPECT_EQ(zero.Worlds[2].Money, 0);
    EXPECT_EQ(zero.Version, "");
}

TEST(SaveData, WrittenAsOneLineWithKeysInFieldOrder) { EXPECT_EQ(SaveData::CreateEmpty().ToJson(), kNewSaveJson); }

TEST(SaveData, RoundTripsEveryValueBitForBit) {
    // Values that are hard to write as decimals: the largest double, the smallest above zero,
    // negative zero, and the next double after 500, which differs in the last bit.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal is already rounded
    // to an even neighbour before the test begins.
    const double doubles[] = {0.1,
                              1.0 / 3.0,
                              1e308,
                              DBL_MAX,
                              5e-324,
                              DBL_MIN,
                              -0.0,
                              9007199254740993.0,
                              123456789.123456789,
                              std::nextafter(500.0, 501.0),
                              -2.5e-7,
                              1e21};
    // The same edges for 32 bits, where 1e-45f is the smallest float above zero. Music is a float,
    // so it must survive the trip through decimal text at its own width.
    const float floats[] = {0.3f, 1e-45f, FLT_MAX, -0.0f, 0.01f, std::nextafter(0.01f, 1.0f)};
    for (double d : doubles) {
        for (float f : floats) {
            SaveData s = SaveData::CreateEmpty();
            s.Player = {true, false, true};
            s.CurrentWorld = 2;
            s.Worlds[0].Money = d;
            // The negation and the divisions below bring in more bit patterns from the same list.
            s.Worlds[1].Money = -d;
            s.Worlds[2].Money = d / 3;
            // Both ends of the 32-bit range must be accepted, as must a negative level.
            s.Worlds[1].Upgrades = {std::numeric_limits<int32_t>::max(), -1, std::numeric_limits<int32_t>::min()};
            s.Settings = {false, f};
            // Quotes, a backslash and a line break need escaping to keep the JSON valid and on one
            // line; the last two bytes are one UTF-8 letter.
            s.LastTimePlay = "12/31/2024 11:59:59 PM \"quoted\" \\ \n \xC3\xBC";
            s.Experience = d / 7;
            s.PlayerLevel = 41;
            s.Version = "2.0";

            std::string error;
            std::optional<SaveData> back = SaveData::FromJson(s.ToJson(), &error);
            ASSERT_TRUE(back) << error;
            EXPECT_EQ(*back, s);
            // The comparison above would accept 0.0 for -0.0, so the numbers are checked again by
            // their bits.
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameBits(back->Worlds[i].Money, s.Worlds[i].Money)) << d;
            EXPECT_TRUE(SameBits(back->Experience, s.Experience)) << d;
            EXPECT_TRUE(SameBits(back->Settings.Music, f)) << f;
            // Writing what was read gives the same text, so saving again and again does not let
            // values drift.
            EXPECT_EQ(back->ToJson(), s.ToJson());
        }
    }
}

TEST(SaveData, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
    // An empty object is a valid save, and this call also shows that the error argument may be
    // left out.
    std::optional<SaveData> empty = SaveData::FromJson("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, SaveData::CreateEmpty());

    // Whole numbers are accepted for the fractional fields Money and Music. Unknown keys are
    // skipped both at the top and inside Player.
    std::optional<SaveData> partial = SaveData::FromJson(
        R"({"Worlds":[{"Money":7},{"Upgrades":{"LevelFans":3}},{}],"Settings":{"Music":0},"Extra":{"x":[1]},)"
        R"("Player":{"HideTutor2":true,"Unknown":5}})");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->Worlds[0].Money, 7);
    // The defaults hold inside a world too: its entry has only Upgrades, so Money stays at the 500
    // of a new save, not at zero.
    EXPECT_EQ(partial->Worlds[1].Money, 500);
    EXPECT_EQ(partial->Worlds[1].Upgrades.LevelFans, 3);
    EXPECT_EQ(partial->Worlds[1].Upgrades.LevelSpeed, 0);
    EXPECT_EQ(partial->Settings.Music, 0.0f);
    EXPECT_TRUE(partial->Settings.Vibro);
    EXPECT_TRUE(partial->Player.HideTutor2);
    EXPECT_EQ(partial->Version, "1.0");
}

// JSON has no form for NaN or infinity, so these values cannot survive the trip. Each falls back
// alone: the money of world 1 returns to 500 and experience to 0, while the 42 beside them stays.
TEST(SaveData, ANumberThatWasNotFiniteComesBackAsItsDefault) {
    SaveData s = SaveData::CreateEmpty();
    s.Worlds[1].Money = std::numeric_limits<double>::quiet_NaN();
    s.Worlds[2].Money = 42;
    s.Experience = std::numeric_limits<double>::infinity();
    std::optional<SaveData> back = SaveData::FromJson(s.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Worlds[1].Money, 500);
    EXPECT_EQ(back->Worlds[2].Money, 42);
    EXPECT_EQ(back->Experience, 0);
}

// A text with the whole error expected for it, without the full stop that a save code's message
// adds.
struct Broken {
    const char* text;
    const char* error;
};

TEST(SaveData, RefusesBrokenTexts) {
    // Integer fields take no fraction, not even 1.0, and no number outside 32 bits: -2147483649 is
    // one below the smallest. 1e39 fits a double but not a float, whose largest value is about
    // 3.4e38. It is reported as 1e+39, so the message shows the parsed value, not the typed text.
    // A long value is cut to 37 characters and three dots, 40 in all, as the last row shows.
    const Broken cases[] = {
        {"[1,2]", "the save is [1,2]; it must be a JSON object"},
        {"null", "the save is null; it must be a JSON object"},
        {R"({"CurrentWorld":3})", "CurrentWorld is 3; it must be a world index from 0 to 2"},
        {R"({"CurrentWorld":-1})", "CurrentWorld is -1; it must be a world index from 0 to 2"},
        {R"({"CurrentWorld":"1"})", R"(CurrentWorld is "1"; it must be a 32-bit integer)"},
        {R"({"CurrentWorld":1.0})", "CurrentWorld is 1.0; it must be a 32-bit integer"},
        {R"({"PlayerLevel":3000000000})", "PlayerLevel is 3000000000; it must be a 32-bit integer"},
        {R"({"PlayerLevel":-2147483649})", "PlayerLevel is -2147483649; it must be a 32-bit integer"},
        {R"({"Worlds":[{},{}]})", "Worlds is [{},{}]; it must be an array of 3 worlds"},
        {R"({"Worlds":[{},{},{},{}]})", "Worlds is [{},{},{},{}]; it must be an array of 3 worlds"},
        {R"({"Worlds":{}})", "Worlds is {}; it must be an array of 3 worlds"},
        {R"({"Worlds":[{},1,{}]})", "Worlds[1] is 1; it must be an object"},
        {R"({"Worlds":[{},{"Money":"5"},{}]})", R"(Worlds[1].Money is "5"; it must be a finite number)"},
        {R"({"Worlds":[{},{},{"Upgrades":{"LevelFans":true}}]})",
         "Worlds[2].Upgrades.LevelFans is true; it must be a 32-bit integer"},
        {R"({"Worlds":[{},{},{"Upgrades":[]}]})", "Worlds[2].Upgrades is []; it must be an object"},
        {R"({"Player":[]})", "Player is []; it must be an object"},
        {R"({"Player":{"HideTutor1":1}})", "Player.HideTutor1 is 1; it must be true or false"},
        {R"({"Settings":{"Music":1e39}})", "Settings.Music is 1e+39; it must be a finite 32-bit number"},
        {R"({"Settings":{"Vibro":"yes"}})", R"(Settings.Vibro is "yes"; it must be true or false)"},
        {R"({"LastTimePlay":5})", "LastTimePlay is 5; it must be a string"},
        {R"({"Version":null})", "Version is null; it must be a string"},
        {R"({"Version":[1111111111,2222222222,3333333333,4444444444]})",
         "Version is [1111111111,2222222222,3333333333,444...; it must be a string"},
    };
    for (const Broken& c : cases) {
        std::string error;
        EXPECT_FALSE(SaveData::FromJson(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SaveData, RefusesTextThatIsNotJson) {
    using namespace std::string_literals;
    // The s suffix keeps the length of each literal, so the junk after the zero byte reaches the
    // parser. Without it the text would end at the zero and pass as a good save.
    for (const std::string& text : {""s, "not json"s, "{\"Worlds\":["s, "{\"Experience\":1e999}"s, "{} trailing"s,
                                    "{\"PlayerLevel\":3}\0junk"s}) {
        std::string error;
        EXPECT_FALSE(SaveData::FromJson(text, &error)) << text;
        EXPECT_EQ(error.rfind("the save is not JSON: ", 0), 0u) << error;
    }
    // A null error pointer is allowed: the refusal then shows only in the empty result.
    EXPECT_FALSE(SaveData::FromJson("oops", nullptr));
}

// Nested far deeper than any save, in place of a save or inside one of its fields, even one that is
// never read: refused while it is read, with no stack as deep as the text.
TEST(SaveData, RefusesDeeplyNestedTexts) {
    // Builds depth levels around a single 1. With braces and a depth of 2 it gives {"a":{"a":1}}.
    auto nested = [](size_t depth, char open, char close) {
        std::string text;
        for (size_t i = 0; i < depth; ++i) text += open == '{' ? "{\"a\":" : std::string(1, open);
        text += "1";
        return text + std::string(depth, close);
    };
    const std::string deep = nested(200000, '[', ']');
    // The last text has 65 levels, one more than allowed. The one before it hides the depth under
    // an unknown key, which must be refused although its value would be ignored.
    const std::string texts[] = {deep, "{\"Player\":" + deep + "}", "{\"Version\":" + nested(100000, '{', '}') + "}",
                                 "{\"Extra\":" + deep + ",\"PlayerLevel\":4}", nested(65, '[', ']')};
    for (const std::string& text : texts) {
        std::string error;
        EXPECT_FALSE(SaveData::FromJson(text, &error));
        EXPECT_EQ(error, "the save is not JSON: it nests more than 64 levels deep");
    }
    // As deep as the depth allowed: read, and refused for what it is.
    std::string error;
    EXPECT_FALSE(SaveData::FromJson("{\"Extra\":1,\"Player\":" + nested(62, '[', ']') + "}", &error));
    EXPECT_EQ(error.rfind("Player is [[[[", 0), 0u) << error;
    // The outer object and 63 inner ones make 64 levels, exactly the limit. They sit under an
    // unknown key, so the save is accepted.
    EXPECT_TRUE(SaveData::FromJson("{\"Extra\":" + nested(63, '{', '}') + ",\"PlayerLevel\":4}"));
}

}  // namespace
