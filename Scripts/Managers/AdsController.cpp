/*
 * Carries ads from SDK start to reward and revenue report. Awake registers for the initialised
 * event and starts the SDK; the answer registers the banner and rewarded handlers and asks for the
 * first video. From then on events drive the flow: a video that closes or cannot be displayed is
 * followed by a new load, and a failed load is tried again after a growing delay. Registrations go
 * through Listen, which keeps the undo steps that OnDestroy runs.
 */
#include "Scripts/Managers/AdsController.h"

#include <algorithm>
#include <cmath>

#include "Engine/App.h"
#include "Engine/Application.h"
#include "Engine/Log.h"
#include "Scripts/Managers/AdRevenueReport.h"
#include "Scripts/Managers/Storage.h"

// Registers the handler and stores the matching removal. The stored step holds a reference to the
// event, not a copy, so the ad service must still exist when OnDestroy runs it.
template <class E, class F>
void AdsController::Listen(E& event, F handler) {
    auto handle = event.AddListener(handler);
    unsubscribe_.push_back([&event, handle] { event.RemoveListener(handle); });
}

void AdsController::Awake() {
    // An app without an ad service is a phone whose SDK never initialises.
    ads_ = app().hasAds() ? &app().ads() : nullptr;
    if (ads_) {
        // Registered before InitializeSdk, so the answer finds its listener even if it comes at
        // once.
        Listen(ads_->OnSdkInitializedEvent, [this](const SdkConfiguration& c) { OnSdkInitializedEvent(c); });
        ads_->SetSdkKey(AdSdkKey);
        ads_->SetUserId("USER_ID");
        ads_->InitializeSdk();
    }
    // The latest controller to awake takes over Instance. That is why OnDestroy resets it only
    // while it still points to the controller being destroyed.
    Instance = this;
    gameObject().DontDestroyOnLoad();
}

void AdsController::OnDestroy() {
    for (auto& undo : unsubscribe_) undo();
    unsubscribe_.clear();
    // Callers poll Instance every frame; a destroyed controller must read as none.
    if (Instance == this) Instance = nullptr;
}

// Answers the one name that the load-failed handler passes to Invoke. The two strings must stay
// equal, and any other name returns false.
bool AdsController::CallByName(std::string_view method) {
    if (method == "LoadRewardedAd") {
        LoadRewardedAd();
        return true;
    }
    return false;
}

void AdsController::OnSdkInitializedEvent(const SdkConfiguration&) {
    // Once per controller: the SDK answers every initialise call, a newcomer's included.
    if (initialised_) return;
    // Set before the setup below: a second pass would register every handler again, and one paid
    // video would then be reported twice.
    initialised_ = true;
    if (IsDebug) ads_->ShowMediationDebugger();
    Init();
    InitializeBannerAds();
    InitializeRewardedAds();
}

// Ties the revenue report to rewarded videos only. It is reached only from the SDK's answer, so
// ads_ is set here.
void AdsController::Init() {
    Log::Trace(LogLevel::Error, "AdsController: ad SDK initialised");
    Listen(ads_->Rewarded.OnAdRevenuePaidEvent,
           [this](const std::string& unit, const AdInfo& info) { ReportRevenue(unit, info); });
}

void AdsController::InitializeBannerAds() {
    ads_->CreateBanner(BannerAdUnitId, BannerPosition::BottomCenter);
    BannerEvents& b = ads_->Banner;
    Listen(b.OnAdLoadedEvent, [this](const std::string& u, const AdInfo& i) { OnBannerAdLoadedEvent(u, i); });
    Listen(b.OnAdLoadFailedEvent,
           [this](const std::string& u, const ErrorInfo& e) { OnBannerAdLoadFailedEvent(u, e); });
    Listen(b.OnAdClickedEvent, [this](const std::string& u, const AdInfo& i) { OnBannerAdClickedEvent(u, i); });
    Listen(b.OnAdRevenuePaidEvent, [this](const std::string& u, const AdInfo& i) { OnBannerAdRevenuePaidEvent(u, i); });
    Listen(b.OnAdExpandedEvent, [this](const std::string& u, const AdInfo& i) { OnBannerAdExpandedEvent(u, i); });
    Listen(b.OnAdCollapsedEvent, [this](const std::string& u, const AdInfo& i) { OnBannerAdCollapsedEvent(u, i); });
}

// The handlers are in place before the closing load request, so the outcome of the first load
// already reaches the retry logic.
void AdsController::InitializeRewardedAds() {
    RewardedEvents& r = ads_->Rewarded;
    Listen(r.OnAdLoadedEvent, [this](const std::string& u, const AdInfo& i) { OnRewardedAdLoadedEvent(u, i); });
    Listen(r.OnAdLoadFailedEvent,
           [this](const std::string& u, const ErrorInfo& e) { OnRewardedAdLoadFailedEvent(u, e); });
    Listen(r.OnAdDisplayedEvent, [this](const std::string& u, const AdInfo& i) { OnRewardedAdDisplayedEvent(u, i); });
    Listen(r.OnAdClickedEvent, [this](const std::string& u, const AdInfo& i) { OnRewardedAdClickedEvent(u, i); });
    Listen(r.OnAdRevenuePaidEvent,
           [this](const std::string& u, const AdInfo& i) { OnRewardedAdRevenuePaidEvent(u, i); });
    Listen(r.OnAdHiddenEvent, [this](const std::string& u, const AdInfo& i) { OnRewardedAdHiddenEvent(u, i); });
    Listen(r.OnAdDisplayFailedEvent, [this](const std::string& u, const ErrorInfo& e, const AdInfo& i) {
        OnRewardedAdFailedToDisplayEvent(u, e, i);
    });
    Listen(r.OnAdReceivedRewardEvent, [this](const std::string& u, const Reward& w, const AdInfo& i) {
        OnRewardedAdReceivedRewardEvent(u, w, i);
    });
    LoadRewardedAd();
}

// ---- banner ----

void AdsController::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) { ads_->ShowBanner(BannerAdUnitId); }
// A failed banner load starts no retry here, unlike a failed rewarded load.
void AdsController::OnBannerAdLoadFailedEvent(const std::string&, const ErrorInfo&) {}
void AdsController::OnBannerAdClickedEvent(const std::string&, const AdInfo&) {}
// Banner revenue is not reported.
void AdsController::OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo&) {}
void AdsController::OnBannerAdExpandedEvent(const std::string&, const AdInfo&) {}
void AdsController::OnBannerAdCollapsedEvent(const std::string&, const AdInfo&) {}

// ---- rewarded ----

bool AdsController::IsRewardedReady() const { return ads_ && ads_->IsRewardedAdReady(RewardAdUnitId); }

// The callback is stored before the readiness test, so it replaces the earlier one even when no
// video can be shown. Callers that need to know ask IsRewardedReady first.
void AdsController::ShowRewardedAd(std::function<void()> onTakeReward) {
    _onTakeReward = std::move(onTakeReward);
    if (IsRewardedReady()) ads_->ShowRewardedAd(RewardAdUnitId);
}

void AdsController::LoadRewardedAd() {
    // Without an ad service this does nothing, so a call is harmless on such a device.
    if (ads_) ads_->LoadRewardedAd(RewardAdUnitId);
}

// A success ends the run of failures: the next failed load waits 2 s again, however long the last
// wait was.
void AdsController::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) { retryAttempt = 0; }

void AdsController::OnRewardedAdLoadFailedEvent(const std::string&, const ErrorInfo&) {
    // 2, 4, 8 ... 64 s, then 64 s for good; the counter itself keeps counting.
    retryAttempt++;
    // The counter is raised first, so the exponent starts at 1; the third failure in a row gives 2
    // to the power 3, 8 s.
    double retryDelay = std::ldexp(1.0, std::min(6, retryAttempt));
    Invoke("LoadRewardedAd", static_cast<float>(retryDelay));
}

void AdsController::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {}
void AdsController::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}
// The revenue reporter is this event's other subscriber.
void AdsController::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo&) {}
// A shown video is used up, so closing it asks for the next one to keep one loaded.
void AdsController::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) { LoadRewardedAd(); }

// Asks again at once, with no delay of its own; if that load fails, the load-failed handler brings
// in the waiting.
void AdsController::OnRewardedAdFailedToDisplayEvent(const std::string&, const ErrorInfo&, const AdInfo&) {
    LoadRewardedAd();
}

void AdsController::OnRewardedAdReceivedRewardEvent(const std::string&, const Reward&, const AdInfo&) {
    // Counted where a storage plays along; the controller works without one too.
    if (Storage* storage = Storage::m_Instance.get()) ++storage->Progress.Statistics.VideosWatched;
    // The callback stays stored; a copy runs, so it may itself ask for the next video.
    if (_onTakeReward) {
        std::function<void()> reward = _onTakeReward;
        reward();
    }
}

// ---- revenue report ----

std::optional<std::string> AdsController::GetAaid() { return app().advertisingId().GetId(); }

// Sends one report for a paid rewarded video. Without an SDK configuration, which supplies the
// country, or without an advertising identifier, it returns and nothing is sent.
void AdsController::ReportRevenue(const std::string&, const AdInfo& adInfo) {
    std::optional<SdkConfiguration> configuration = ads_->GetSdkConfiguration();
    if (!configuration) return;
    RevenueReport report;
    report.baseUrl = _url;
    report.bundle = std::string(kApplicationIdentifier);
    report.revenue = adInfo.Revenue;
    report.country = configuration->CountryCode;
    report.network = adInfo.NetworkName;
    report.precision = adInfo.RevenuePrecision;
    std::optional<std::string> aaid = GetAaid();
    if (!aaid) return;
    // The identifier belongs to the player: logs see only its end.
    std::string masked = MaskAdvertisingId(*aaid);
    Log::Trace(LogLevel::Error, "AAID: " + masked);
    report.advertisingId = *aaid;
    // The request to send is built while the report still holds the full identifier; clearing the
    // field first would send an empty one.
    std::string request = BuildRevenueRequest(report);
    // With the field empty the logged address ends in "&idfa=", and the masked form is appended
    // right there in place of the real value.
    report.advertisingId.clear();
    Log::Trace(LogLevel::Error, "AdsController: revenue report " + BuildRevenueRequest(report) + masked);
    // The answer is only logged. The lambda captures nothing, so it does not depend on this
    // controller still being alive.
    app().http().Get(request, [](const std::string& body) { Log::Trace(LogLevel::Error, "Response = " + body); });
}
