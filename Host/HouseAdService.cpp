/*
 * Simulates ads on the time given to Tick and reports the results as events. InitializeSdk must
 * come first: until initialisation is done, Tick moves neither banner, load nor video. A rewarded
 * ad then goes from loading to ready, and once shown from a starting to a playing video, with one
 * load slot and one video at a time. Calls from the game mostly set state that a later Tick acts
 * on, while the Script methods can raise events at once. In scripted mode no outcome is drawn at
 * random, and the driver ends rewarded loads and videos.
 */
#include "Host/HouseAdService.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Engine/GeneralFormat.h"
#include "Engine/Log.h"

namespace {
// Timers add up frame times in floats; a load of 2 s must end on the frame that reaches 2 s.
constexpr double kEpsilon = 1e-4;
// Upper limit for the load, video and initialisation times in the settings.
constexpr double kMaxSeconds = 600;

const ErrorInfo kNetworkError{-1009, "house ads: network error"};
const ErrorInfo kNoFill{204, "house ads: no fill"};
const ErrorInfo kNotReady{-24, "house ads: no rewarded ad is ready"};
const ErrorInfo kDisplayError{-23, "house ads: the video failed to display"};
// The scripted load error has a code of its own; the scripted display error shares -23 with the
// drawn one and differs only in its text.
const ErrorInfo kScriptedLoadError{-1, "house ads: the load failed (scripted)"};
const ErrorInfo kScriptedDisplayError{-23, "house ads: the video failed to display (scripted)"};

// The culture is fixed, so these texts do not change with the player's.
std::string Num(double v) { return FormatGeneral(v, 15, Culture::EnUS()); }

// Remembers each field it was asked for, so that NoOthers can reject the rest. It keeps
// references: the JSON and the source name must outlive it.
class SettingsReader {
public:
    SettingsReader(const nlohmann::json& j, const std::string& source) : j_(j), source_(source) {}

    // Also called directly for rules that Number and Text do not cover. The contains test comes
    // first because indexing a const object with a missing key is not allowed.
    [[noreturn]] void Fail(const std::string& field, const std::string& rule) const {
        std::string got = j_.contains(field) ? j_[field].dump() : "missing";
        throw HouseAdSettingsError(source_ + ": \"" + field + "\" " + rule + " (it is " + got + ")");
    }
    // Both bounds are allowed values. A missing field is an error too; the defaults in
    // HouseAdSettings are not used as a fallback.
    double Number(const std::string& field, double lo, double hi) {
        seen_.insert(field);
        const nlohmann::json* v = j_.contains(field) ? &j_[field] : nullptr;
        if (!v || !v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < lo || v->get<double>() > hi)
            Fail(field, "must be a number from " + Num(lo) + " to " + Num(hi));
        return v->get<double>();
    }
    std::string Text(const std::string& field) {
        seen_.insert(field);
        const nlohmann::json* v = j_.contains(field) ? &j_[field] : nullptr;
        if (!v || !v->is_string() || v->get<std::string>().empty()) Fail(field, "must be a non-empty text");
        return v->get<std::string>();
    }
    void NoOthers() const {
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!seen_.count(it.key())) throw HouseAdSettingsError(source_ + ": unknown field \"" + it.key() + "\"");
    }

private:
    const nlohmann::json& j_;
    const std::string& source_;
    std::set<std::string> seen_;
};
}  // namespace

// Fields are checked in the order they are read, so the first bad one in this order is the one
// reported.
HouseAdSettings HouseAdService::ParseSettings(std::string_view json, const std::string& source) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(json);
    } catch (const nlohmann::json::parse_error& e) {
        throw HouseAdSettingsError(source + ": not valid JSON: " + e.what());
    }
    if (!j.is_object()) throw HouseAdSettingsError(source + ": must be a JSON object");

    SettingsReader r(j, source);
    HouseAdSettings s;
    s.fillRate = r.Number("fillRate", 0, 1);
    s.loadSeconds = r.Number("loadSeconds", 0, kMaxSeconds);
    s.loadFailureRate = r.Number("loadFailureRate", 0, 1);
    s.displayFailureRate = r.Number("displayFailureRate", 0, 1);
    s.videoSeconds = r.Number("videoSeconds", 0.1, kMaxSeconds);
    // The upper limit is the video length just read, so videoSeconds must come first: with a video
    // of 15, a closeSeconds of 20 is refused.
    s.closeSeconds = r.Number("closeSeconds", 0, s.videoSeconds);
    s.revenue = r.Number("revenue", 0, 1000);
    s.network = r.Text("network");
    s.precision = r.Text("precision");
    static const std::set<std::string> kPrecisions{"exact", "estimated", "publisher_defined", "undefined"};
    if (!kPrecisions.count(s.precision))
        r.Fail("precision", "must be one of exact, estimated, publisher_defined, undefined");
    s.country = r.Text("country");
    // "us" and "USA" both fail. The cast is needed because isupper is undefined for negative char
    // values.
    if (s.country.size() != 2 || !std::isupper(static_cast<unsigned char>(s.country[0])) ||
        !std::isupper(static_cast<unsigned char>(s.country[1])))
        r.Fail("country", "must be two capital letters, e.g. \"US\"");
    s.initSeconds = r.Number("initSeconds", 0, kMaxSeconds);
    // Must follow the last read; a field read after it would be reported as unknown.
    r.NoOthers();
    return s;
}

HouseAdSettings HouseAdService::LoadSettings(const std::string& assetsDir) {
    std::string path = assetsDir + "/HouseAds.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HouseAdSettingsError(path + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    // The path serves as the source name, so that errors point to the file.
    return ParseSettings(text.str(), path);
}

HouseAdService::HouseAdService(HouseAdSettings settings, bool scripted, std::optional<uint64_t> seed)
    : settings_(std::move(settings)), scripted_(scripted) {
    // A given seed repeats the same draws; without one, two random_device values are joined into
    // 64 bits.
    if (seed) random_.seed(*seed ^ 0x4144534144534144ull);
    else random_.seed((static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
}

// The raw generator output is the same everywhere; the standard distributions are not.
double HouseAdService::Draw() { return static_cast<double>(random_() >> 11) * 0x1.0p-53; }

AdInfo HouseAdService::Info(const std::string& unit) const {
    return Info(unit, settings_.revenue, settings_.network, settings_.precision);
}

AdInfo HouseAdService::Info(const std::string& unit, double revenue, const std::string& network,
                            const std::string& precision) const {
    AdInfo info;
    info.NetworkName = network;
    info.Revenue = revenue;
    info.RevenuePrecision = precision;
    info.AdUnitIdentifier = unit;
    return info;
}

std::optional<ErrorInfo> HouseAdService::RollLoad() {
    // Both numbers are drawn each time, so a load uses up two whatever its outcome. With a failure
    // rate of 0.1 and a fill rate of 0.8, draws of 0.05 and 0.5 give a network error, 0.5 and 0.8
    // no fill, 0.5 and 0.79 an ad. As a draw stays below 1, a fill rate of 1 always fills.
    double failure = Draw(), fill = Draw();
    if (failure < settings_.loadFailureRate) return kNetworkError;
    if (fill >= settings_.fillRate) return kNoFill;
    return std::nullopt;
}

// ---- initialisation ----

void HouseAdService::InitializeSdk() {
    // As real SDKs do, a later call is answered too, so that a newcomer hears that all is ready.
    if (init_ == Init::Done) announceAgain_ = true;
    // A call while initialisation runs neither restarts the clock nor adds a second announcement.
    if (init_ != Init::NotStarted) return;
    init_ = Init::Running;
    initLeft_ = settings_.initSeconds;
}

std::optional<SdkConfiguration> HouseAdService::GetSdkConfiguration() const {
    if (init_ != Init::Done) return std::nullopt;
    return SdkConfiguration{settings_.country};
}

// ---- banner ----

void HouseAdService::CreateBanner(const std::string& adUnitId, BannerPosition) {
    // Calling this again starts a fresh load for the new unit. bannerVisible_ is kept, so a banner
    // already asked to show appears once that load is done.
    bannerCreated_ = true;
    bannerUnit_ = adUnitId;
    bannerLoading_ = true;
    bannerLoaded_ = false;
    bannerLoadLeft_ = settings_.loadSeconds;
}

void HouseAdService::ShowBanner(const std::string& adUnitId) {
    // Ignored unless CreateBanner was called with the same unit before. It may come before the
    // load ends.
    if (bannerCreated_ && adUnitId == bannerUnit_) bannerVisible_ = true;
}

void HouseAdService::TickBanner(double dt) {
    if (bannerLoading_) {
        if (!scripted_) {
            bannerLoadLeft_ -= dt;
            if (bannerLoadLeft_ > kEpsilon) return;
        }
        // In scripted mode the banner loads without waiting and does not fail.
        std::optional<ErrorInfo> error = scripted_ ? std::nullopt : RollLoad();
        if (error) {
            // As a mediation SDK does: banners keep trying by themselves.
            bannerLoadLeft_ = settings_.loadSeconds;
            // bannerLoading_ stays true, so the following Ticks count down to the next try.
            Banner.OnAdLoadFailedEvent.Invoke(bannerUnit_, *error);
            return;
        }
        bannerLoading_ = false;
        bannerLoaded_ = true;
        // Each finished load owes one new impression.
        bannerImpressionPaid_ = false;
        // The flags are set before the event, so a handler that calls ShowBanner here gets the
        // impression paid in this same Tick.
        Banner.OnAdLoadedEvent.Invoke(bannerUnit_, Info(bannerUnit_));
    }
    // Every banner that reaches the screen pays once.
    if (!scripted_ && bannerVisible_ && bannerLoaded_ && !bannerImpressionPaid_) {
        bannerImpressionPaid_ = true;
        Banner.OnAdRevenuePaidEvent.Invoke(bannerUnit_, Info(bannerUnit_));
    }
}

// ---- rewarded loading ----

void HouseAdService::LoadRewardedAd(const std::string& adUnitId) {
    // One ad per unit: a load while one is loading or ready changes nothing.
    if (load_ != Load::Idle && adUnitId == rewardedUnit_) return;
    // Another unit takes over the single slot, and an ad loaded for the former unit is dropped.
    rewardedUnit_ = adUnitId;
    load_ = Load::Loading;
    loadLeft_ = settings_.loadSeconds;
}

bool HouseAdService::IsRewardedAdReady(const std::string& adUnitId) const {
    // The next ad may load behind a running video, but counts as ready only once that video is
    // gone.
    return load_ == Load::Ready && video_ == Video::None && adUnitId == rewardedUnit_;
}

// The state changes before the event, so a handler may show the ad or ask for another load right
// away. Unlike the banner, a failed rewarded load is not retried; the caller must ask again.
void HouseAdService::FinishRewardedLoad(const std::optional<ErrorInfo>& error) {
    if (!error) {
        load_ = Load::Ready;
        Rewarded.OnAdLoadedEvent.Invoke(rewardedUnit_, Info(rewardedUnit_));
    } else {
        load_ = Load::Idle;
        Rewarded.OnAdLoadFailedEvent.Invoke(rewardedUnit_, *error);
    }
}

void HouseAdService::TickRewardedLoad(double dt) {
    if (load_ != Load::Loading) return;
    if (scripted_) {
        if (scriptedLoad_ == Outcome::None) return;
        bool success = scriptedLoad_ == Outcome::Succeed;
        // Cleared before the events go out: one decision ends one load, and a load started by a
        // handler waits for the next decision.
        scriptedLoad_ = Outcome::None;
        FinishRewardedLoad(success ? std::nullopt : std::optional<ErrorInfo>(kScriptedLoadError));
        return;
    }
    loadLeft_ -= dt;
    if (loadLeft_ > kEpsilon) return;
    FinishRewardedLoad(RollLoad());
}

// ---- the rewarded video ----

void HouseAdService::ShowRewardedAd(const std::string& adUnitId) {
    if (!IsRewardedAdReady(adUnitId)) {
        // A video already on screen goes on; only the request fails.
        displayFailPending_ = true;
        // The failure is only noted here; TickVideo raises the event, so the caller does not get
        // it inside its own call.
        displayFailUnit_ = adUnitId;
        displayError_ = kNotReady;
        return;
    }
    // The ad is used up even if it then fails to display, so a new load is needed either way.
    load_ = Load::Idle;
    if (!scripted_ && Draw() < settings_.displayFailureRate) {
        displayFailPending_ = true;
        displayFailUnit_ = adUnitId;
        displayError_ = kDisplayError;
        return;
    }
    video_ = Video::Starting;
    // Kept apart from rewardedUnit_, which a load for another unit can replace while the video
    // runs.
    videoUnit_ = adUnitId;
    videoLeft_ = settings_.videoSeconds;
    videoWatched_ = 0;
    closeRequested_ = false;
}

bool HouseAdService::CanClose() const {
    // The tolerance makes the button work on the frame that reaches closeSeconds, even if the
    // summed frame times fall a hair short.
    return video_ == Video::Playing && videoWatched_ + kEpsilon >= settings_.closeSeconds;
}

bool HouseAdService::CloseVideo() {
    if (!CanClose()) return false;
    // Only a request: the next TickVideo ends the video and raises the events.
    closeRequested_ = true;
    return true;
}

void HouseAdService::StartVideo() {
    video_ = Video::Playing;
    // Covering is announced before the display event, so listeners to the latter run with the
    // screen already reported as covered.
    OnFullscreenChanged.Invoke(true);
    Rewarded.OnAdDisplayedEvent.Invoke(videoUnit_, Info(videoUnit_));
    // The impression pays as it appears; the driver raises its own revenue events.
    if (!scripted_) Rewarded.OnAdRevenuePaidEvent.Invoke(videoUnit_, Info(videoUnit_));
}

void HouseAdService::EndVideo(bool rewarded) {
    // Copied, and the state cleared, before any event: a handler may show the next ad, which
    // overwrites videoUnit_ and video_.
    std::string unit = videoUnit_;
    video_ = Video::None;
    closeRequested_ = false;
    AdInfo info = Info(unit);
    // The order a real SDK uses: the reward first, then the video goes away.
    if (rewarded) Rewarded.OnAdReceivedRewardEvent.Invoke(unit, Reward{"coins", 1}, info);
    Rewarded.OnAdHiddenEvent.Invoke(unit, info);
    // Comes last, so the screen still counts as covered while the reward and hidden handlers run.
    OnFullscreenChanged.Invoke(false);
}

void HouseAdService::FailDisplay(const ErrorInfo& error) {
    std::string unit = videoUnit_;
    // Read before the reset. A video still starting has not announced that it covers the screen,
    // so only a playing one may announce the end; this keeps true and false paired.
    bool wasCovering = video_ == Video::Playing;
    video_ = Video::None;
    closeRequested_ = false;
    Rewarded.OnAdDisplayFailedEvent.Invoke(unit, error, Info(unit));
    if (wasCovering) OnFullscreenChanged.Invoke(false);
}

void HouseAdService::TickVideo(double dt) {
    if (displayFailPending_) {
        // Cleared before the event, so that a handler whose new request fails too gets its answer
        // on the next Tick.
        displayFailPending_ = false;
        Rewarded.OnAdDisplayFailedEvent.Invoke(displayFailUnit_, displayError_, Info(displayFailUnit_));
    }
    if (video_ == Video::Starting) {
        // The first frame of the overlay: its time counts from the next one.
        StartVideo();
        return;
    }
    if (video_ != Video::Playing) return;
    // Checked before the time is counted, so a close request wins over a video that would run out
    // in this same frame.
    if (closeRequested_) {
        EndVideo(false);
        return;
    }
    // A scripted video does not run out by itself; it waits for a close request or the driver.
    if (scripted_) return;
    videoLeft_ -= dt;
    videoWatched_ += dt;
    // With 15 s and frames of 0.5 s, the Tick that starts the video counts nothing and the 30th
    // after it ends the video with a reward.
    if (videoLeft_ <= kEpsilon) {
        videoLeft_ = 0;
        EndVideo(true);
    }
}

// ---- the frame ----

void HouseAdService::Tick(float seconds) {
    // Negative and NaN times become 0, so a countdown cannot run backwards.
    double dt = seconds > 0 ? seconds : 0;
    if (init_ == Init::Running) {
        if (!scripted_) initLeft_ -= dt;
        if (scripted_ || initLeft_ <= kEpsilon) {
            // Set before the event, so GetSdkConfiguration already answers inside the handler.
            init_ = Init::Done;
            OnSdkInitializedEvent.Invoke(SdkConfiguration{settings_.country});
        }
        // Time before the SDK is ready does not count for what waits on it.
        return;
    }
    if (init_ != Init::Done) return;
    if (announceAgain_) {
        // Cleared first, so a handler that calls InitializeSdk again is answered on the next Tick.
        announceAgain_ = false;
        OnSdkInitializedEvent.Invoke(SdkConfiguration{settings_.country});
    }
    TickBanner(dt);
    // Loading runs before the video, so an ad shown from its loaded handler starts in this same
    // Tick.
    TickRewardedLoad(dt);
    TickVideo(dt);
}

// ---- the driver's decisions ----

void HouseAdService::ScriptLoadSucceeds() {
    // Before initialisation is done no load may end, so the decision is stored instead. A later
    // decision replaces a stored one.
    if (load_ == Load::Loading && init_ == Init::Done) FinishRewardedLoad(std::nullopt);
    else scriptedLoad_ = Outcome::Succeed;
}

void HouseAdService::ScriptLoadFails() {
    if (load_ == Load::Loading && init_ == Init::Done) FinishRewardedLoad(kScriptedLoadError);
    else scriptedLoad_ = Outcome::Fail;
}

bool HouseAdService::ScriptReward() {
    if (video_ == Video::None) return false;
    // Starts the video first, so listeners get the covered and displayed events before the reward
    // and hidden ones.
    if (video_ == Video::Starting) StartVideo();
    EndVideo(true);
    return true;
}

bool HouseAdService::ScriptClose() {
    if (video_ == Video::None) return false;
    if (video_ == Video::Starting) StartVideo();
    EndVideo(false);
    return true;
}

bool HouseAdService::ScriptDisplayFail() {
    if (video_ == Video::None) return false;
    // No StartVideo here: a video that fails while starting is not reported as displayed.
    FailDisplay(kScriptedDisplayError);
    return true;
}

void HouseAdService::ScriptRevenue(double revenue, const std::string& network, const std::string& precision) {
    // While a video is up the revenue belongs to its unit, as rewardedUnit_ may already name the
    // next load.
    std::string unit = video_ != Video::None ? videoUnit_ : rewardedUnit_;
    Rewarded.OnAdRevenuePaidEvent.Invoke(unit, Info(unit, revenue, network, precision));
}

void HouseAdService::ScriptBannerRevenue(double revenue, const std::string& network, const std::string& precision) {
    // Leaves bannerImpressionPaid_ alone, so the driver can raise this as often as it likes.
    Banner.OnAdRevenuePaidEvent.Invoke(bannerUnit_, Info(bannerUnit_, revenue, network, precision));
}

// ---- the debugger ----

std::vector<std::string> HouseAdService::DebuggerLines() const {
    std::vector<std::string> lines;
    lines.push_back(std::string("House ads") + (scripted_ ? " (scripted)" : ""));
    // Keys and user ids are not for screenshots.
    lines.push_back("SDK key: " + std::string(sdkKey_.empty() ? "missing" : "set") +
                    ", user id: " + (userId_.empty() ? "missing" : "set"));
    const char* init = init_ == Init::Done ? "initialised" : init_ == Init::Running ? "initialising" : "not started";
    lines.push_back(std::string("SDK: ") + init + ", country " + settings_.country);
    if (!bannerCreated_) {
        lines.push_back("Banner: not created");
    } else {
        // "visible" means asked to show, even while the ad is still loading; IsBannerVisible also
        // requires a loaded ad.
        lines.push_back("Banner: " + bannerUnit_ + ", " + (bannerLoaded_ ? "loaded" : "loading") + ", " +
                        (bannerVisible_ ? "visible" : "hidden"));
    }
    std::string rewarded = rewardedUnit_.empty() ? "Rewarded: no unit" : "Rewarded: " + rewardedUnit_;
    // A video hides the state of a load behind it. The time is rounded to tenths: 12.34 becomes
    // 123.4, then 123, then 12.3.
    if (video_ != Video::None) rewarded += ", showing, " + Num(std::round(videoLeft_ * 10) / 10) + " s left";
    else if (load_ == Load::Ready) rewarded += ", ready";
    else if (load_ == Load::Loading) rewarded += scripted_ ? ", loading (waits for the driver)" : ", loading";
    else rewarded += ", idle";
    lines.push_back(rewarded);
    lines.push_back("Fill " + Num(settings_.fillRate) + ", load failure " + Num(settings_.loadFailureRate) +
                    ", display failure " + Num(settings_.displayFailureRate));
    lines.push_back("Load " + Num(settings_.loadSeconds) + " s, video " + Num(settings_.videoSeconds) +
                    " s, close after " + Num(settings_.closeSeconds) + " s");
    lines.push_back("Revenue " + Num(settings_.revenue) + " (" + settings_.precision + ") from " + settings_.network);
    return lines;
}
