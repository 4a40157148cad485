#pragma once
// The ad mediation service: initialisation, one bottom banner, rewarded video, its configuration and a
// diagnostic screen. Events are raised on the main thread only, from the service's Tick (or, for the
// headless driver, from its scripted decisions); a handler may call back into the service.
#include <optional>
#include <string>

#include "Engine/Event.h"

// What the service knows about one ad.
struct AdInfo {
    std::string NetworkName;
    double Revenue = 0;            // in dollars
    std::string RevenuePrecision;  // "exact", "estimated", "publisher_defined" or "undefined"
    std::string AdUnitIdentifier;
};

struct ErrorInfo {
    int Code = 0;
    std::string Message;
};

struct Reward {
    std::string Label;
    int Amount = 0;
};

struct SdkConfiguration {
    std::string CountryCode;  // two letters, e.g. "US"
};

enum class BannerPosition { BottomCenter };

struct BannerEvents {
    Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
    Event<const std::string&, const ErrorInfo&> OnAdLoadFailedEvent;
    Event<const std::string&, const AdInfo&> OnAdClickedEvent;
    Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
    Event<const std::string&, const AdInfo&> OnAdExpandedEvent;
    Event<const std::string&, const AdInfo&> OnAdCollapsedEvent;
};

struct RewardedEvents {
    Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
    Event<const std::string&, const ErrorInfo&> OnAdLoadFailedEvent;
    Event<const std::string&, const AdInfo&> OnAdDisplayedEvent;
    Event<const std::string&, const AdInfo&> OnAdClickedEvent;
    Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
    Event<const std::string&, const AdInfo&> OnAdHiddenEvent;
    Event<const std::string&, const ErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
    Event<const std::string&, const Reward&, const AdInfo&> OnAdReceivedRewardEvent;
};

class AdService {
public:
    virtual ~AdService() = default;

    Event<const SdkConfiguration&> OnSdkInitializedEvent;
    BannerEvents Banner;
    RewardedEvents Rewarded;

    // Both before InitializeSdk.
    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    // Asynchronous; ends in OnSdkInitializedEvent.
    virtual void InitializeSdk() = 0;
    // Absent until the service has initialised.
    virtual std::optional<SdkConfiguration> GetSdkConfiguration() const = 0;
    virtual void ShowMediationDebugger() = 0;

    // The service loads banners for the unit by itself and raises Banner.OnAdLoadedEvent for each.
    virtual void CreateBanner(const std::string& adUnitId, BannerPosition position) = 0;
    virtual void ShowBanner(const std::string& adUnitId) = 0;

    // Asynchronous; ends in Rewarded.OnAdLoadedEvent or Rewarded.OnAdLoadFailedEvent.
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    // Polled every frame: a plain query, no allocation.
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    // Full screen; ends in hidden or display failed, with the reward before hidden when it was earned.
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

    // The frame loop's call, with real seconds: the service's own time passes and its events go out.
    virtual void Tick(float seconds) = 0;
};
