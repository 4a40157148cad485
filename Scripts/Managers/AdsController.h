#pragma once
// The one component through which the game talks to the ad service: banner, one rewarded video kept
// loaded, and the reward callbacks.
#include <functional>
#include <string>
#include <string_view>

#include "Platform/Scene.h"

struct AdInfo;
struct ErrorInfo;
struct Reward;
struct SdkConfiguration;

class AdsController : public Component {
public:
    static inline AdsController* Instance = nullptr;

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

    bool IsRewardedReady() const;
    void ShowRewardedAd(std::function<void()> onTakeReward);
    void LoadRewardedAd();
    std::string GetAaid();
};
