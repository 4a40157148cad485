#pragma once
// The one component through which the game talks to the ad service: banner, one rewarded video kept
// loaded, and the reward callbacks. It also reports every paid rewarded impression to our endpoint.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/AdService.h"
#include "Engine/Scene.h"

class AdsController : public Component {
public:
    static inline AdsController* Instance = nullptr;

    AdsController() = default;
    // Its registrations with the ad service are its own: a copy would share them.
    AdsController(const AdsController&) = delete;

    std::string BannerAdUnitId;
    std::string AdSdkKey;
    std::string RewardAdUnitId;
    bool IsDebug = false;
    std::string _url = "https://revenue.busker.game";
    int retryAttempt = 0;
    std::function<void()> _onTakeReward;

    void Awake() override;
    void OnDestroy() override;
    bool CallByName(std::string_view method) override;

    // A plain query of the ad service, polled every frame: no allocation.
    bool IsRewardedReady() const;
    void ShowRewardedAd(std::function<void()> onTakeReward);
    void LoadRewardedAd();
    // The device's advertising identifier; absent when the platform cannot give one.
    std::optional<std::string> GetAaid();

    // Handlers of the ad service's events.
    void OnSdkInitializedEvent(const SdkConfiguration& configuration);
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnBannerAdExpandedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnBannerAdCollapsedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const ErrorInfo& errorInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const ErrorInfo& errorInfo,
                                          const AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const Reward& reward, const AdInfo& adInfo);

private:
    void Init();
    void InitializeBannerAds();
    void InitializeRewardedAds();
    void ReportRevenue(const std::string& adUnitId, const AdInfo& adInfo);

    template <class E, class F>
    void Listen(E& event, F handler);

    AdService* ads_ = nullptr;
    bool initialised_ = false;
    // Undo for every registration, so a destroyed controller is never called.
    std::vector<std::function<void()>> unsubscribe_;
};
