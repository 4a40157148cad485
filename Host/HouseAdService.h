#pragma once
// Our own ad service: house ads with simulated loading, a full-screen rewarded video with a countdown,
// a bottom banner and a debugger overlay. It runs on the time its Tick is given. In scripted mode (the
// headless driver) nothing is random and every outcome of a rewarded video waits for the driver.
#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/AdService.h"

// Content/Assets/HouseAds.json.
struct HouseAdSettings {
    double fillRate = 1;            // share of loads that get an ad, 0..1
    double loadSeconds = 1;         // time a load takes
    double loadFailureRate = 0;     // share of loads that fail outright, 0..1
    double displayFailureRate = 0;  // share of shows that fail to display, 0..1
    double videoSeconds = 15;       // length of the rewarded video
    double closeSeconds = 5;        // seconds before the close button can be used
    double revenue = 0;             // dollars per impression
    std::string network = "House";
    std::string precision = "exact";
    std::string country = "US";
    double initSeconds = 0.5;
};

class HouseAdSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HouseAdService final : public AdService {
public:
    // Reads and checks `assetsDir`/HouseAds.json; throws HouseAdSettingsError naming the bad field.
    static HouseAdSettings LoadSettings(const std::string& assetsDir);
    static HouseAdSettings ParseSettings(std::string_view json, const std::string& source = "HouseAds.json");

    explicit HouseAdService(HouseAdSettings settings, bool scripted = false,
                            std::optional<uint64_t> seed = std::nullopt);

    // AdService.
    void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
    void SetUserId(const std::string& userId) override { userId_ = userId; }
    void InitializeSdk() override;
    std::optional<SdkConfiguration> GetSdkConfiguration() const override;
    void ShowMediationDebugger() override { debuggerVisible_ = true; }
    void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
    void ShowBanner(const std::string& adUnitId) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;
    void Tick(float seconds) override;

    // What a renderer draws.
    bool IsShowingVideo() const { return video_ != Video::None; }
    double SecondsLeft() const { return IsShowingVideo() ? videoLeft_ : 0; }
    bool CanClose() const;
    // The player's close button: before the end the video is hidden without a reward. False while the
    // button cannot be used yet.
    bool CloseVideo();
    // A rewarded load has been asked for and has not ended yet.
    bool IsRewardedLoading() const { return load_ == Load::Loading; }
    // Shown and with an ad in it: a banner asked to show before its first load stays empty.
    bool IsBannerVisible() const { return bannerVisible_ && bannerLoaded_; }
    bool IsDebuggerVisible() const { return debuggerVisible_; }
    void HideDebugger() { debuggerVisible_ = false; }
    std::vector<std::string> DebuggerLines() const;

    // True when a video starts covering the screen, false when it stops: the app pauses the game and
    // tells its components about focus as a phone does.
    Event<bool> OnFullscreenChanged;

    // The headless driver's decisions; their events go out at once.
    // A load that succeeds or fails; with no load pending, the next load ends so (at the Tick after it).
    void ScriptLoadSucceeds();
    void ScriptLoadFails();
    // The shown video is watched out (reward, then hidden), closed early, or fails to display; false
    // when no video is showing.
    bool ScriptReward();
    bool ScriptClose();
    bool ScriptDisplayFail();
    // A revenue event of the rewarded unit, now.
    void ScriptRevenue(double revenue, const std::string& network, const std::string& precision);
    void ScriptBannerRevenue(double revenue, const std::string& network, const std::string& precision);

    const HouseAdSettings& settings() const { return settings_; }
    bool scripted() const { return scripted_; }

private:
    enum class Init { NotStarted, Running, Done };
    enum class Load { Idle, Loading, Ready };
    enum class Video { None, Starting, Playing };
    enum class Outcome { None, Succeed, Fail };

    double Draw();  // [0, 1)
    AdInfo Info(const std::string& unit) const;
    AdInfo Info(const std::string& unit, double revenue, const std::string& network,
                const std::string& precision) const;
    // Decides whether a finished load got an ad, and why not.
    std::optional<ErrorInfo> RollLoad();
    void FinishRewardedLoad(const std::optional<ErrorInfo>& error);
    void TickBanner(double dt);
    void TickRewardedLoad(double dt);
    void TickVideo(double dt);
    void StartVideo();
    void EndVideo(bool rewarded);
    void FailDisplay(const ErrorInfo& error);

    HouseAdSettings settings_;
    bool scripted_;
    std::mt19937_64 random_;

    std::string sdkKey_, userId_;
    Init init_ = Init::NotStarted;
    double initLeft_ = 0;
    bool announceAgain_ = false;

    bool bannerCreated_ = false;
    std::string bannerUnit_;
    double bannerLoadLeft_ = 0;
    bool bannerLoading_ = false;
    bool bannerLoaded_ = false;
    bool bannerVisible_ = false;
    bool bannerImpressionPaid_ = true;

    std::string rewardedUnit_;
    Load load_ = Load::Idle;
    double loadLeft_ = 0;
    Outcome scriptedLoad_ = Outcome::None;

    Video video_ = Video::None;
    std::string videoUnit_;
    double videoLeft_ = 0;
    double videoWatched_ = 0;
    bool closeRequested_ = false;
    bool displayFailPending_ = false;
    std::string displayFailUnit_;
    ErrorInfo displayError_;

    bool debuggerVisible_ = false;
};
