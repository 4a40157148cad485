// Configuration values that parse but cannot make a game, and where a refused one leaves the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Scripts/Data/StaticData.h"
#include "Targets/native/NativeGame.h"
#include "tests/TempDir.h"

namespace {

using Json = nlohmann::ordered_json;

Json Shipped() {
    std::ifstream in(std::string(BUSKER_ASSETS_DIR) + "/StaticData.json");
    return Json::parse(in);
}

// Applies the change to a fresh copy of the shipped configuration and sends it through Parse as
// text. Returns the refusal's message, or an empty string if Parse accepted it; an exception of
// another type is not caught and fails the test.
std::string Refusal(const std::function<void(Json&)>& change) {
    Json j = Shipped();
    change(j);
    try {
        StaticData::Parse(j.dump());
    } catch (const StaticDataError& e) { return e.what(); }
    return "";
}

TEST(ConfigRanges, ValuesNoGameCanPlayAreRefusedByName) {
    struct Case {
        std::function<void(Json&)> change;
        const char* message;
    };
    // Each row changes one field, so the numbers it is measured against can come from the shipped
    // file: a RoadSpeedFactor.Min of 6 is refused because the shipped Max is 5. Changing that
    // shipped value means changing the message here.
    const Case cases[] = {
        {[](Json& j) { j["WorldsStatic"][1]["WorldRequestLevel"] = -5; },
         "WorldsStatic[1].WorldRequestLevel is -5; it must be at least 1"},
        {[](Json& j) { j["WorldsStatic"][0]["WorldRequestLevel"] = 0; },
         "WorldsStatic[0].WorldRequestLevel is 0; it must be at least 1"},
        {[](Json& j) { j["WorldsStatic"][2]["WorldRequestLevel"] = 1002; },
         "WorldsStatic[2].WorldRequestLevel is 1002; it must be at most 1001, the highest player level"},
        {[](Json& j) { j["RoadSpeedFactor"]["Min"] = 6; },
         "RoadSpeedFactor.Min is 6; it must be at most RoadSpeedFactor.Max = 5"},
        {[](Json& j) { j["HatSpeedFactor"]["Min"] = 2; },
         "HatSpeedFactor.Min is 2; it must be at most HatSpeedFactor.Max = 1.8"},
        {[](Json& j) { j["WorldsStatic"][0]["UpgradesStatic"]["MaxLevelSpeed"] = 2147483647; },
         "WorldsStatic[0].UpgradesStatic.MaxLevelSpeed is 2147483647; it must be at most 10000"},
        {[](Json& j) { j["MaxFutureRows"] = 2147483647; }, "MaxFutureRows is 2147483647; it must be at most 10000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Refusal(c.change), c.message);
    // The limits themselves are fine.
    EXPECT_EQ(Refusal([](Json& j) {
                  // Equality passes: 1001 is the highest level itself, where 1002 is refused
                  // above, and a Min of 5 equals the shipped Max.
                  j["WorldsStatic"][2]["WorldRequestLevel"] = 1001;
                  j["RoadSpeedFactor"]["Min"] = 5;
              }),
              "");
}

TEST(ConfigRanges, AnEmptyFileIsNotJson) {
    TempDir dir("busker-config");
    const std::string path = (dir.path() / "StaticData.json").string();
    // Creates the file with no bytes in it. The braces matter: with parentheses the line would be
    // read as the declaration of a stream named path.
    std::ofstream{path};
    try {
        StaticData::LoadFile(path);
        FAIL() << "an empty file was accepted";
    } catch (const StaticDataError& e) {
        EXPECT_NE(std::string(e.what()).find("StaticData is not JSON"), std::string::npos) << e.what();
    }
}

TEST(ConfigRanges, ARefusedConfigurationMakesNothingOnDisk) {
    TempDir dir("busker-config");
    const std::string config = (dir.path() / "StaticData.json").string();
    Json j = Shipped();
    j["RoadSpeedFactor"]["Min"] = 6;
    std::ofstream(config) << j.dump();
    AppOptions o;
    o.assetsDir = BUSKER_ASSETS_DIR;
    o.configPath = config;
    o.dataDir = (dir.path() / "data").string();
    // Construction is expected to succeed; the refusal has to come from Start. The data directory
    // is named in the options but not created by the test, so if it exists afterwards the game
    // made it.
    NativeGame game(o);
    EXPECT_THROW(game.Start(), StaticDataError);
    EXPECT_FALSE(std::filesystem::exists(o.dataDir));
}

}  // namespace
