/*
 * Follows the game's static data from JSON text to records with resolved references. Parsing
 * checks structure and limits, a separate validation can be run on records changed in memory, and
 * resolving then looks up templates and sprites by name. Most tests start from the shipped file,
 * alter one thing in a copy and compare the full error text, which has to name the exact field.
 * Expectations therefore depend on the shipped contents too, and an edit to that file can fail
 * tests here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Scripts/Data/StaticData.h"

namespace {

using Json = nlohmann::ordered_json;

// Points into the source tree, so the tests read the shipped file itself and must never write to
// it.
const std::string kShippedPath = std::string(BUSKER_SOURCE_DIR) + "/Content/Assets/StaticData.json";

// A file that cannot be opened yields an empty string, which then makes the JSON parser in the
// calling test throw.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Turns the outcome into a string to compare: the message of a refusal, or an empty string when
// the text is accepted. Other exception types pass through and fail the test.
std::string ParseError(const std::string& text) {
    try {
        StaticData::Parse(text);
    } catch (const StaticDataError& e) { return e.what(); }
    return "";
}

// One call and its exact result. The tap speed is passed even when useTapSpeed is false, so a row
// can show that it is ignored.
struct ShareCase {
    float share;
    bool useTapSpeed;
    float tapSpeed;
    float value;
};

TEST(SpeedFactorInfo, MapsTheShareBetweenMinAndMax) {
    // The ends are 1 and 3, and 7 is the value for a hurry: a share of 0.5 gives 1 + (3 - 1) * 0.5
    // = 2. The hurry is decided on the share before taps are added, so a share of 2 with taps of
    // -5 gives 7, while 0.5 with taps of 1 is clamped to 1 and gives 3.
    const SpeedFactorInfo f{1, 3, 7};
    const ShareCase cases[] = {
        {0, false, 0, 1},          {0.5f, false, 0, 2}, {1, false, 0, 3},  // exactly 1 is not a hurry
        {1.0000001f, false, 0, 7},                                         // anything above 1 is
        {2, false, 0, 7},          {2, true, -5, 7},    {-0.5f, false, 0, 1},
        {0.5f, true, 1, 3},                              // share plus taps, clamped to 1
        {0.5f, false, 1, 2},                             // taps ignored without useTapSpeed
        {0.25f, true, 0.25f, 2},   {-1, true, 0.5f, 1},  // still below 0 after the taps
        {0.75f, true, 0.5f, 3},
    };
    for (const ShareCase& c : cases)
        EXPECT_EQ(f.GetValueByShare(c.share, c.useTapSpeed, c.tapSpeed), c.value)
            << c.share << " " << c.useTapSpeed << " " << c.tapSpeed;

    // 32-bit arithmetic: 0.1f + (0.7f - 0.1f) * 0.3f rounds differently in 64 bits.
    const SpeedFactorInfo g{0.1f, 0.7f, 0};
    // Each step is stored in its own float, so that it is rounded to 32 bits before the next one
    // uses it.
    float range = 0.7f - 0.1f;
    float scaled = range * 0.3f;
    float expected = 0.1f + scaled;
    EXPECT_EQ(g.GetValueByShare(0.3f, false, 0), expected);
    // Proves that the chosen numbers tell the two precisions apart. If they agreed, the exact
    // comparison above could not detect 64-bit arithmetic.
    EXPECT_NE(static_cast<double>(expected), 0.1 + (0.7 - 0.1) * 0.3);
}

TEST(StaticData, ShippedFileLoadsAndValidates) {
    StaticData d = StaticData::LoadFile(kShippedPath);
    // The loop below indexes three worlds, so a wrong count has to end the test here.
    ASSERT_EQ(d.WorldsStatic.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const WorldStaticData& w = d.WorldsStatic[i];
        std::string n = std::to_string(i);
        EXPECT_EQ(w.World.name, "World" + n);
        EXPECT_EQ(w.WorldIcon.name, "IconWorld" + n);
        EXPECT_FALSE(w.WorldName.empty());
        ASSERT_GE(w.FansPool.Fans.size(), 3u);
        ASSERT_LE(w.FansPool.Fans.size(), 4u);
        for (size_t k = 0; k < w.FansPool.Fans.size(); ++k)
            EXPECT_EQ(w.FansPool.Fans[k].name, "Fan" + n + "_" + std::to_string(k));
        // Ten is also the least the loader accepts, and the names built from world and index are
        // the ones the resolve tests remove later.
        ASSERT_EQ(w.ObjectsPool.Objects.size(), 10u);
        for (size_t k = 0; k < 10; ++k) EXPECT_EQ(w.ObjectsPool.Objects[k].name, "Obj" + n + "_" + std::to_string(k));
        // Level 0 needs an object as well, so a cap of 9 uses all ten entries.
        EXPECT_LE(w.UpgradesStatic.MaxLevelObjects, 9);
        // Loading fills in names only; the pointer stays null until Resolve runs.
        EXPECT_EQ(w.World.object, nullptr);
    }
    // World 0 is open from the start; each later world asks for a higher level.
    EXPECT_LE(d.WorldsStatic[0].WorldRequestLevel, 1);
    EXPECT_LT(d.WorldsStatic[0].WorldRequestLevel, d.WorldsStatic[1].WorldRequestLevel);
    EXPECT_LT(d.WorldsStatic[1].WorldRequestLevel, d.WorldsStatic[2].WorldRequestLevel);
    EXPECT_EQ(d.CoinTemplate.name, "Coin");
    EXPECT_EQ(d.MaxTapSpeed, 0.3f);
    EXPECT_GT(d.RoadSpeedFactor.Max, d.RoadSpeedFactor.Min);
}

// One way to spoil the file: rule labels the row in a failure, change edits a private copy, and
// message is the complete text expected back.
struct BrokenCopy {
    const char* rule;
    std::function<void(Json&)> change;
    const char* message;
};

// Returns a reference into the document, so assigning to it edits the copy. Keep i within the
// array: the JSON library extends an array with nulls when a mutable index lies past its end.
Json& World(Json& j, int i) { return j["WorldsStatic"][i]; }

TEST(StaticData, BrokenCopiesOfTheShippedFileAreRefusedByName) {
    const Json shipped = Json::parse(ReadText(kShippedPath));
    // Each row breaks the file in one place, so the expected message does not depend on which
    // check runs first. Some limits are computed from other fields: MaxLevelFans of 12 needs (12 +
    // 1) * 2 = 26, above the 5 * 4 = 20 that the shipped MaxFutureRows allows, and MaxLevelObjects
    // of 10 needs 11 objects where the file has 10. The numeric rows aim at conversions:
    // 4294967296 is 2 to the power 32 and would become 0 if cut to 32 bits, and 1e39 fits a double
    // but exceeds the largest float.
    const BrokenCopy cases[] = {
        {"three worlds", [](Json& j) { j["WorldsStatic"].erase(2); },
         "WorldsStatic has 2 entries; it must have at least 3"},
        {"objects cap", [](Json& j) { World(j, 0)["UpgradesStatic"]["MaxLevelObjects"] = 0; },
         "WorldsStatic[0].UpgradesStatic.MaxLevelObjects is 0; it must be at least 1"},
        {"speed cap", [](Json& j) { World(j, 1)["UpgradesStatic"]["MaxLevelSpeed"] = 0; },
         "WorldsStatic[1].UpgradesStatic.MaxLevelSpeed is 0; it must be at least 1"},
        {"fans cap", [](Json& j) { World(j, 2)["UpgradesStatic"]["MaxLevelFans"] = -1; },
         "WorldsStatic[2].UpgradesStatic.MaxLevelFans is -1; it must be at least 1"},
        {"fan templates", [](Json& j) { World(j, 2)["FansPool"]["Fans"] = Json::array(); },
         "WorldsStatic[2].FansPool.Fans is empty; it must name at least one template"},
        {"ten objects", [](Json& j) { World(j, 0)["ObjectsPool"]["Objects"].erase(9); },
         "WorldsStatic[0].ObjectsPool.Objects has 9 entries; it must have at least 10, max(10, MaxLevelObjects + 1)"},
        {"one object per level", [](Json& j) { World(j, 1)["UpgradesStatic"]["MaxLevelObjects"] = 10; },
         "WorldsStatic[1].ObjectsPool.Objects has 10 entries; it must have at least 11, max(10, MaxLevelObjects + 1)"},
        {"plan rows", [](Json& j) { j["MaxFutureRows"] = 0; }, "MaxFutureRows is 0; it must be at least 1"},
        {"plan size", [](Json& j) { World(j, 1)["UpgradesStatic"]["MaxLevelFans"] = 12; },
         "WorldsStatic[1].UpgradesStatic.MaxLevelFans is 12; (MaxLevelFans + 1) * 2 must be at most 5 * MaxFutureRows "
         "= 20"},
        {"road min", [](Json& j) { j["RoadSpeedFactor"]["Min"] = 0; },
         "RoadSpeedFactor.Min is 0; it must be greater than 0"},
        {"road max", [](Json& j) { j["RoadSpeedFactor"]["Max"] = -1.5; },
         "RoadSpeedFactor.Max is -1.5; it must be greater than 0"},
        {"road hurry", [](Json& j) { j["RoadSpeedFactor"]["MaxHarry"] = 0; },
         "RoadSpeedFactor.MaxHarry is 0; it must be greater than 0"},
        {"finite float", [](Json& j) { j["CoinSpeedFactor"]["Max"] = 1e39; },
         "CoinSpeedFactor.Max is 1e+39; it must be a finite 32-bit number"},
        {"tap decay", [](Json& j) { j["TimeToZeroTapSpeed"] = 0; },
         "TimeToZeroTapSpeed is 0; it must be greater than 0"},
        {"offer shown", [](Json& j) { j["ShowTimeBonus_x2"] = 0; }, "ShowTimeBonus_x2 is 0; it must be greater than 0"},
        {"flight time", [](Json& j) { j["ShowTimeBonus_fly"] = -1; },
         "ShowTimeBonus_fly is -1; it must be greater than 0"},
        {"tap speed", [](Json& j) { j["MaxTapSpeed"] = -0.5; }, "MaxTapSpeed is -0.5; it must be at least 0"},
        {"x2 cooldown", [](Json& j) { j["CooldownBonus_x2"] = -1; }, "CooldownBonus_x2 is -1; it must be at least 0"},
        {"fly cooldown", [](Json& j) { j["CooldownBonus_fly"] = -0.1; },
         "CooldownBonus_fly is -0.1; it must be at least 0"},
        {"bonus time", [](Json& j) { j["TimeBonus_x2"] = -60; }, "TimeBonus_x2 is -60; it must be at least 0"},
        {"hat pause", [](Json& j) { j["HatPauseAnimation"] = -1; }, "HatPauseAnimation is -1; it must be at least 0"},
        {"world name", [](Json& j) { World(j, 1)["WorldName"] = ""; },
         "WorldsStatic[1].WorldName is \"\"; it must not be empty"},
        {"fan name", [](Json& j) { World(j, 0)["FansPool"]["Fans"][1] = ""; },
         "WorldsStatic[0].FansPool.Fans[1] is \"\"; it must name a template"},
        {"object name", [](Json& j) { World(j, 2)["ObjectsPool"]["Objects"][3] = ""; },
         "WorldsStatic[2].ObjectsPool.Objects[3] is \"\"; it must name a template"},
        {"world template", [](Json& j) { World(j, 1)["World"] = ""; },
         "WorldsStatic[1].World is \"\"; it must name a template"},
        {"coin template", [](Json& j) { j["CoinTemplate"] = ""; }, "CoinTemplate is \"\"; it must name a template"},
        {"icon", [](Json& j) { World(j, 0)["WorldIcon"] = ""; },
         "WorldsStatic[0].WorldIcon is \"\"; it must name a sprite"},
        {"missing field", [](Json& j) { j.erase("HatPauseAnimation"); }, "HatPauseAnimation is missing"},
        {"missing world field", [](Json& j) { World(j, 0).erase("WorldIcon"); },
         "WorldsStatic[0].WorldIcon is missing"},
        {"missing factor field", [](Json& j) { j["RoadSpeedFactor"].erase("MaxHarry"); },
         "RoadSpeedFactor.MaxHarry is missing"},
        {"missing cap", [](Json& j) { World(j, 2)["UpgradesStatic"].erase("MaxLevelSpeed"); },
         "WorldsStatic[2].UpgradesStatic.MaxLevelSpeed is missing"},
        {"integer as text", [](Json& j) { j["MaxFutureRows"] = "5"; },
         "MaxFutureRows is \"5\"; it must be a 32-bit integer"},
        {"integer with decimals", [](Json& j) { j["MaxFutureRows"] = 5.5; },
         "MaxFutureRows is 5.5; it must be a 32-bit integer"},
        {"integer range", [](Json& j) { World(j, 0)["WorldRequestLevel"] = 4294967296; },
         "WorldsStatic[0].WorldRequestLevel is 4294967296; it must be a 32-bit integer"},
        {"float as text", [](Json& j) { j["MaxTapSpeed"] = "1"; }, "MaxTapSpeed is \"1\"; it must be a number"},
        {"float as boolean", [](Json& j) { j["HatSpeedFactor"]["Min"] = true; },
         "HatSpeedFactor.Min is true; it must be a number"},
        {"text as number", [](Json& j) { World(j, 2)["WorldName"] = 3; },
         "WorldsStatic[2].WorldName is 3; it must be a string"},
        {"template list", [](Json& j) { World(j, 0)["FansPool"]["Fans"] = "Fan0_0"; },
         "WorldsStatic[0].FansPool.Fans is \"Fan0_0\"; it must be an array"},
        {"template entry", [](Json& j) { World(j, 0)["FansPool"]["Fans"][2] = 7; },
         "WorldsStatic[0].FansPool.Fans[2] is 7; it must be a string"},
        {"record", [](Json& j) { World(j, 0)["UpgradesStatic"] = Json::array(); },
         "WorldsStatic[0].UpgradesStatic is []; it must be a JSON object"},
        {"world record", [](Json& j) { World(j, 1) = 5; }, "WorldsStatic[1] is 5; it must be a JSON object"},
        {"factor record", [](Json& j) { j["HandsSpeedFactor"] = nullptr; },
         "HandsSpeedFactor is null; it must be a JSON object"},
        {"world list", [](Json& j) { j["WorldsStatic"] = Json::object(); }, "WorldsStatic is {}; it must be an array"},
        {"unknown field", [](Json& j) { j["MaxTapSped"] = 1; }, "StaticData has the unknown field \"MaxTapSped\""},
        {"unknown world field", [](Json& j) { World(j, 2)["Colour"] = "red"; },
         "WorldsStatic[2] has the unknown field \"Colour\""},
        {"whole file", [](Json& j) { j = Json::array(); }, "StaticData is []; it must be a JSON object"},
    };
    for (const BrokenCopy& c : cases) {
        // A fresh copy for each row keeps one row's damage out of the next.
        Json copy = shipped;
        c.change(copy);
        // Dumping to text and parsing again sends the change through the same reading code as a
        // real file.
        EXPECT_EQ(ParseError(copy.dump()), c.message) << c.rule;
    }
}

TEST(StaticData, LimitsThatAreJustMetAreAccepted) {
    Json j = Json::parse(ReadText(kShippedPath));
    // Two rows allow 5 * 2 = 10, exactly what MaxLevelFans of 4 needs below: (4 + 1) * 2 = 10.
    j["MaxFutureRows"] = 2;
    for (int i = 0; i < 3; ++i) {
        // MaxLevelObjects of 9 needs max(10, 9 + 1) = 10 objects, just the number the shipped
        // worlds have.
        World(j, i)["UpgradesStatic"] = {{"MaxLevelObjects", 9}, {"MaxLevelSpeed", 1}, {"MaxLevelFans", 4}};
        // A single template is the fewest a fans pool may name.
        World(j, i)["FansPool"]["Fans"] = {"OnlyFan"};
    }
    // Zero is allowed for these four fields, whose rule is "at least 0", unlike the speed factors
    // below, which must be greater than 0.
    j["MaxTapSpeed"] = 0;
    j["CooldownBonus_x2"] = 0;
    j["CooldownBonus_fly"] = 0;
    j["HatPauseAnimation"] = 0;
    // Tiny, but still above zero once stored as a 32-bit float; a value such as 1e-50 would round
    // to 0 there.
    j["RoadSpeedFactor"] = {{"Min", 1e-30}, {"Max", 1e-30}, {"MaxHarry", 1e-30}};
    j["WorldsStatic"].push_back(j["WorldsStatic"][0]);  // more than three worlds is fine
    EXPECT_EQ(ParseError(j.dump()), "");
}

TEST(StaticData, ValidateRefusesValuesThatJsonCannotCarry) {
    StaticData d = StaticData::LoadFile(kShippedPath);
    // JSON has no notation for NaN or infinity, so the bad value is put into the loaded record and
    // Validate is called directly.
    d.CoinSpeedFactor.Max = std::numeric_limits<float>::quiet_NaN();
    try {
        Validate(d);
        FAIL() << "NaN accepted";
    } catch (const StaticDataError& e) { EXPECT_STREQ(e.what(), "CoinSpeedFactor.Max is nan; it must be finite"); }
    // Restores a finite value first, so that the next refusal can only come from the field set
    // below.
    d.CoinSpeedFactor.Max = 14;
    // Infinity is greater than 0 and would pass the range rule alone, so this needs the check for
    // finite values.
    d.TimeToZeroTapSpeed = std::numeric_limits<float>::infinity();
    EXPECT_THROW(Validate(d), StaticDataError);
}

TEST(StaticData, FilesThatCannotBeReadOrParsed) {
    try {
        StaticData::LoadFile("/nonexistent/StaticData.json");
        FAIL();
    } catch (const StaticDataError& e) {
        EXPECT_STREQ(e.what(), "StaticData file /nonexistent/StaticData.json cannot be read");
    }

    // Only the start of the message is compared, because the rest is the JSON library's own
    // wording. rfind with position 0 can match nowhere but at the start.
    EXPECT_EQ(ParseError("{\"WorldsStatic\": [").rfind("StaticData is not JSON: ", 0), 0u);
    // This text is well formed, but 1e999 overflows a double. The library reports that with a
    // different exception type than a syntax error, and both must come out as a StaticDataError.
    EXPECT_EQ(ParseError("{\"MaxTapSpeed\": 1e999}").rfind("StaticData is not JSON: ", 0), 0u);

    std::string path = std::string(BUSKER_BINARY_DIR) + "/static_data_test_broken.json";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // LoadFile opens the path.
    std::ofstream(path) << "{\"WorldsStatic\": []}";
    try {
        // For content errors LoadFile puts the path in front of the message. The empty world list
        // breaks a rule too, but the missing field is what gets reported.
        StaticData::LoadFile(path);
        FAIL();
    } catch (const StaticDataError& e) { EXPECT_EQ(std::string(e.what()), path + ": ObjSpeedFactorMaxObj is missing"); }
    std::remove(path.c_str());
}

// Stand-ins for the scene's templates: the pointers are only compared, never followed.
struct Registry {
    // The address of each int serves as a template's identity. Map entries do not move when others
    // are added or erased, so the addresses stay valid and differ from name to name as long as
    // this registry lives.
    std::map<std::string, int> templates;
    std::map<std::string, SpriteRef> sprites;

    // Registers every name the data mentions, so a lookup fails only for names a test removes
    // afterwards. Indexing the map is enough to create an entry, and a repeated template name
    // shares one.
    void AddAll(const StaticData& d) {
        for (const WorldStaticData& w : d.WorldsStatic) {
            for (const TemplateRef& t : w.FansPool.Fans) templates[t.name];
            for (const TemplateRef& t : w.ObjectsPool.Objects) templates[t.name];
            templates[w.World.name];
            sprites[w.WorldIcon.name] = std::make_shared<Sprite>();
        }
        templates[d.CoinTemplate.name];
    }
    // Null stands for an unknown name, which is what Resolve has to turn into an error.
    const GameObject* Find(std::string_view name) const {
        // This map is keyed by std::string and has no lookup by string_view, so a temporary string
        // is built.
        auto it = templates.find(std::string(name));
        return it == templates.end() ? nullptr : reinterpret_cast<const GameObject*>(&it->second);
    }
    // Returns a shared reference to the registered sprite, or null for an unknown name.
    SpriteRef FindSprite(std::string_view name) const {
        auto it = sprites.find(std::string(name));
        return it == sprites.end() ? nullptr : it->second;
    }
    // Fills the references in d through the two lookups and returns the error text, empty on
    // success. The lambdas hold this pointer, which is enough because they are used during the
    // call.
    std::string ResolveError(StaticData& d) const {
        try {
            Resolve(
                d, [this](std::string_view n) { return Find(n); },
                [this](std::string_view n) { return FindSprite(n); });
        } catch (const StaticDataError& e) { return e.what(); }
        return "";
    }
};

TEST(StaticData, ResolveFillsEveryReferenceByName) {
    StaticData d = StaticData::LoadFile(kShippedPath);
    Registry r;
    r.AddAll(d);
    // Stops here on an error, since comparing pointers after a failed resolve would say nothing
    // useful.
    ASSERT_EQ(r.ResolveError(d), "");
    for (const WorldStaticData& w : d.WorldsStatic) {
        for (const TemplateRef& t : w.FansPool.Fans) EXPECT_EQ(t.object, r.Find(t.name));
        for (const TemplateRef& t : w.ObjectsPool.Objects) EXPECT_EQ(t.object, r.Find(t.name));
        EXPECT_EQ(w.World.object, r.Find(w.World.name));
        EXPECT_EQ(w.WorldIcon.sprite, r.FindSprite(w.WorldIcon.name));
        // The comparisons above would also hold if both sides were null, so one pointer is checked
        // for being set.
        EXPECT_NE(w.World.object, nullptr);
    }
    EXPECT_EQ(d.CoinTemplate.object, r.Find("Coin"));
    // Different names must lead to different objects; a lookup that gave the same one to every
    // world would fail here.
    EXPECT_NE(d.WorldsStatic[0].World.object, d.WorldsStatic[1].World.object);
}

TEST(StaticData, ResolveNamesTheFieldWithAnUnknownName) {
    const StaticData shipped = StaticData::LoadFile(kShippedPath);
    // One name to withhold: sprite chooses which of the registry's two maps loses it, and message
    // is the expected error in full.
    struct Missing {
        const char* name;
        bool sprite;
        const char* message;
    };
    const Missing cases[] = {
        {"Obj1_4", false, "WorldsStatic[1].ObjectsPool.Objects[4] names the template \"Obj1_4\", which does not exist"},
        {"Fan2_0", false, "WorldsStatic[2].FansPool.Fans[0] names the template \"Fan2_0\", which does not exist"},
        {"World0", false, "WorldsStatic[0].World names the template \"World0\", which does not exist"},
        {"Coin", false, "CoinTemplate names the template \"Coin\", which does not exist"},
        {"IconWorld2", true, "WorldsStatic[2].WorldIcon names the sprite \"IconWorld2\", which does not exist"},
    };
    for (const Missing& c : cases) {
        // Starts from the unresolved data each time, because Resolve writes into the record it is
        // given.
        StaticData d = shipped;
        Registry r;
        // Everything is registered before one name is taken out, so that name is the only one that
        // can be reported.
        r.AddAll(d);
        if (c.sprite) r.sprites.erase(c.name);
        else r.templates.erase(c.name);
        EXPECT_EQ(r.ResolveError(d), c.message) << c.name;
    }
}

}  // namespace
