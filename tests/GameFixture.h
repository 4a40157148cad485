/*
 * Lets a test start the game, drive it with text commands and read its state back as JSON.
 * StartGame comes before the other helpers: it creates the game, then the driver that works on it,
 * and steps one frame. The driver's answers gather in one shared stream, which Do empties before
 * each batch, while Frames steps the game without going through the driver.
 */
#pragma once
// The whole game, headless, on an in-memory store (or a real data folder), seeded, with the driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Targets/headless/Driver.h"
#include "Targets/native/NativeGame.h"
#include "tests/TestApp.h"

class GameFixture : public ::testing::Test {
protected:
    // Starts the game; `patch` edits a copy of the shipped configuration first.
    void StartGame(std::function<void(nlohmann::ordered_json&)> patch = nullptr,
                   std::string dataDir = ":memory:", GameSetup setup = {}) {
        AppOptions o;
        o.assetsDir = BUSKER_ASSETS_DIR;
        o.dataDir = std::move(dataDir);
        o.seed = 7;
        o.revenueUrl = kNoRevenueServer;
        if (patch) {
            std::ifstream in(std::string(BUSKER_ASSETS_DIR) + "/StaticData.json");
            nlohmann::ordered_json j = nlohmann::ordered_json::parse(in);
            patch(j);
            // The process id and the test's name make the file name, so test processes running at
            // the same time do not overwrite each other's configuration.
            configPath = (std::filesystem::temp_directory_path() /
                          ("busker-config-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json"))
                             .string();
            std::ofstream(configPath) << j.dump(2);
            o.configPath = configPath;
        }
        game = std::make_unique<NativeGame>(o, setup);
        game->Start();
        driver = std::make_unique<Driver>(*game, out);
        // The first frame builds the world.
        game->Step(1.f / 60);
    }
    void TearDown() override {
        // The driver was built on the game, so it goes first.
        driver.reset();
        game.reset();
        // The path is empty unless a patch was given, and then there is no file to remove.
        if (!configPath.empty()) std::filesystem::remove(configPath);
    }

    // Runs driver lines; fails the test on an error line.
    std::string Do(const std::string& lines) {
        // Without this the returned text would also hold the answers of earlier calls.
        out.str("");
        std::istringstream in(lines);
        std::string line;
        while (std::getline(in, line)) EXPECT_TRUE(driver->Execute(line)) << line << " -> " << out.str();
        return out.str();
    }
    // The answer to "state" has to be one JSON text and nothing else, or the parse throws.
    nlohmann::json State() { return nlohmann::json::parse(Do("state")); }

    App& app() { return game->app(); }
    MainManager& mm() { return *MainManager::Instance(); }
    SaveData& save() { return Storage::Instance()->SaveData; }
    void Frames(int n, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) game->Step(dt);
    }

    std::unique_ptr<NativeGame> game;
    std::unique_ptr<Driver> driver;
    std::ostringstream out;
    std::string configPath;
};
