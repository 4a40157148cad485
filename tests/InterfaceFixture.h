#pragma once
// The whole main scene in a test app: an in-memory store, a fixed wall clock, the house-ad service in
// scripted mode and the real interface layer, so pointers, buttons and windows run as in the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "Engine/UI.h"
#include "Host/GameHost.h"
#include "Host/HouseAdService.h"
#include "Host/LimitedAdvertisingId.h"
#include "Host/MemorySettingsStore.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/MainWindow.h"
#include "tests/TestApp.h"

class InterfaceFixture : public ::testing::Test {
protected:
    // Every write of the save, so a test can tell what reached the store and when.
    struct RecordingStore : MemorySettingsStore {
        std::vector<std::string> saves;
        void SetString(const std::string& key, const std::string& value) override {
            if (key == Storage::kKey) saves.push_back(value);
            MemorySettingsStore::SetString(key, value);
        }
    };
    struct NoHttp : HttpClient {
        void Get(const std::string&, std::function<void(const std::string&)>) override {}
        void Poll() override {}
    };

    void TearDown() override {
        host_.reset();
        ManagerStatics::ResetAll();
        AdsController::Instance = nullptr;
        if (!configPath_.empty()) std::filesystem::remove(configPath_);
    }

    // Starts the game; `patch` edits a copy of the shipped configuration first.
    void Start(std::function<void(nlohmann::ordered_json&)> patch = nullptr, std::string culture = "en-US") {
        if (patch) {
            std::ifstream in(std::string(BUSKER_ASSETS_DIR) + "/StaticData.json");
            nlohmann::ordered_json j = nlohmann::ordered_json::parse(in);
            patch(j);
            configPath_ = (std::filesystem::temp_directory_path() /
                           ("busker-ui-" + std::to_string(::getpid()) + "-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json"))
                              .string();
            std::ofstream(configPath_) << j.dump(2);
        }
        culture_ = std::move(culture);
        Launch();
    }

    // As a phone closes the app, then `away` seconds of wall clock, then a new start on the same data.
    void Restart(double away, std::string culture = "") {
        Close();
        clock.Advance(away);
        if (!culture.empty()) culture_ = culture;
        Launch();
    }
    // A start after Close, on the same data.
    void Reopen() { Launch(); }
    void Close() { host_->Close(); }

    // Back to a machine that never ran the game: no app, an empty store, the clock at its start.
    void Wipe() {
        TearDown();
        for (const std::string& key : store.Keys()) store.DeleteKey(key);
        store.saves.clear();
        clock = FixedClock();
    }

    App& app() { return host_->app(); }
    GameHost& host() { return *host_; }
    MainManager& mm() { return *MainManager::Instance(); }
    SaveData& save() { return Storage::Instance()->SaveData; }
    MainWindow& mw() { return *mm().MainWindow; }
    HouseAdService& ads() { return host_->ads(); }

    void Frames(int n = 1, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i) app().Step(dt);
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }

    GameObject* Node(const std::string& path) {
        GameObject* o = app().scene().Find(path);
        if (!o) ADD_FAILURE() << "no node " << path;
        return o;
    }
    template <class T>
    T* Get(const std::string& path) {
        GameObject* o = Node(path);
        T* c = o ? o->GetComponent<T>() : nullptr;
        if (!c) ADD_FAILURE() << path << " has no such component";
        return c;
    }
    std::string TextOf(const std::string& path) { return Get<Text>(path)->text; }
    bool Active(const std::string& path) { return Node(path)->activeInHierarchy(); }
    std::string SpriteOf(const std::string& path) {
        Image* img = Get<Image>(path);
        return img && img->sprite ? img->sprite->name : "";
    }

    // A finger down and up again a frame later, at a point of the screen.
    void TapAt(Vec2 p) {
        app().input().touches = {Touch{0, p, TouchPhase::Began}};
        Frames();
        app().input().touches = {Touch{0, p, TouchPhase::Ended}};
        Frames();
        app().input().touches.clear();
    }
    Vec2 CenterOf(const std::string& path) { return Get<RectTransform>(path)->ComputeScreenRect().center(); }
    // A tap on a control, as a player gives it.
    void Tap(const std::string& path) { TapAt(CenterOf(path)); }

    // Money changes refresh the window at its next frame.
    void SetMoney(double money) {
        save().Worlds[save().CurrentWorld].Money = money;
        mm().ChangeMoney(0);
        Frames();
    }
    // The next rewarded load succeeds, and the controller sees it.
    void VideoReady() {
        ads().ScriptLoadSucceeds();
        Frames(2);
    }

    RecordingStore store;
    FixedClock clock;
    CountingHaptics haptics;

private:
    void Launch() {
        AppOptions o = TestApp::Defaults();
        o.assetsDir = BUSKER_ASSETS_DIR;
        o.configPath = configPath_;
        o.culture = culture_;
        host_ = std::make_unique<GameHost>(o, [this] {
            HostServices s;
            s.app.store = &store;
            s.app.http = &http_;
            s.ads =
                &s.Keep(std::make_unique<HouseAdService>(HouseAdService::LoadSettings(BUSKER_ASSETS_DIR), true, 11));
            s.app.haptics = &haptics;
            s.app.advertisingId = &advertisingId_;
            s.app.clock = &clock;
            return s;
        });
        host_->Start();
    }

    std::string configPath_;
    std::string culture_ = "en-US";
    NoHttp http_;
    LimitedAdvertisingId advertisingId_;
    std::unique_ptr<GameHost> host_;
};
