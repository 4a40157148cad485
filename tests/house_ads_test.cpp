/*
 * Drives HouseAdService through its public calls and compares the events it raises, in order, with
 * expected lines of text. A Recorder subscribed to the service writes those lines, and Take hands
 * over what has come since the last look. Time passes only through Tick, mostly in Advance's
 * frames. The second constructor argument picks the mode: when true, the Script calls decide how
 * loads and videos end; when false, the settings' times and rates and the seed do. The last tests
 * feed settings text and files to the parser and check what its errors say.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Host/HouseAdService.h"

namespace {
const std::string kUnit = "rewarded";

// Every event of the service, as one line each, in the order raised.
struct Recorder {
    std::vector<std::string> events;
    // The handlers hold a pointer to this object and are never removed, so it must stay where it
    // was built and no event may be raised after it is gone. Events raised before it is attached
    // are not seen, which some tests use to leave out the start-up and the load.
    explicit Recorder(HouseAdService& ads) {
        ads.OnSdkInitializedEvent += [this](const SdkConfiguration& c) { events.push_back("init " + c.CountryCode); };
        ads.OnFullscreenChanged += [this](bool on) { events.push_back(on ? "fullscreen on" : "fullscreen off"); };
        ads.Banner.OnAdLoadedEvent +=
            [this](const std::string& u, const AdInfo&) { events.push_back("banner loaded " + u); };
        ads.Banner.OnAdLoadFailedEvent +=
            [this](const std::string&, const ErrorInfo&) { events.push_back("banner failed"); };
        ads.Banner.OnAdRevenuePaidEvent +=
            [this](const std::string&, const AdInfo& i) { events.push_back("banner revenue " + i.NetworkName); };
        RewardedEvents& r = ads.Rewarded;
        r.OnAdLoadedEvent += [this](const std::string&, const AdInfo&) { events.push_back("loaded"); };
        r.OnAdLoadFailedEvent += [this](const std::string&, const ErrorInfo&) { events.push_back("load failed"); };
        r.OnAdDisplayedEvent += [this](const std::string&, const AdInfo&) { events.push_back("displayed"); };
        r.OnAdRevenuePaidEvent += [this](const std::string& u, const AdInfo& i) {
            char buf[64];
            // %g keeps six significant digits and drops trailing zeros, so 0.02 is written "0.02"
            // and 0.00001234 is written "1.234e-05". The expected lines depend on that form.
            std::snprintf(buf, sizeof buf, "%g", i.Revenue);
            events.push_back("revenue " + u + " " + buf + " " + i.NetworkName + " " + i.RevenuePrecision);
        };
        r.OnAdHiddenEvent += [this](const std::string&, const AdInfo&) { events.push_back("hidden"); };
        r.OnAdDisplayFailedEvent +=
            [this](const std::string&, const ErrorInfo&, const AdInfo&) { events.push_back("display failed"); };
        r.OnAdReceivedRewardEvent +=
            [this](const std::string&, const Reward&, const AdInfo&) { events.push_back("reward"); };
    }
    // Leaves the list empty, so a check covers only what came after the previous one. Some tests
    // call it just to throw earlier events away.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
};

using Lines = std::vector<std::string>;

// A fill rate of 1 and failure rates of 0 take chance out, so a test can expect an exact list of
// events. Tests that want chance raise the rates on their own copy.
HouseAdSettings Exact() {
    HouseAdSettings s;
    s.fillRate = 1;
    s.loadFailureRate = 0;
    s.displayFailureRate = 0;
    s.loadSeconds = 2;
    s.videoSeconds = 10;
    s.closeSeconds = 3;
    s.initSeconds = 0.5;
    s.revenue = 0.02;
    s.network = "House";
    s.precision = "exact";
    s.country = "DE";
    return s;
}

// Ticks in frames of 1/60 s, as the app does.
void Advance(HouseAdService& ads, double seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame, so a product just below a whole
    // number does not lose one: 0.45 s is 27 frames and 0.05 s is 3. Less than half a frame ticks
    // nothing.
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) ads.Tick(1.0f / 60);
}

void Initialise(HouseAdService& ads) {
    ads.InitializeSdk();
    // A scripted service is ready after one frame, while the other needs the whole of initSeconds:
    // 0.5 s, or 30 frames.
    Advance(ads, ads.scripted() ? 1.0 / 60 : ads.settings().initSeconds);
}

TEST(HouseAdsScripted, NothingHappensUntilTheDriverSays) {
    HouseAdService ads(Exact(), true, 7);
    Recorder rec(ads);
    EXPECT_FALSE(ads.GetSdkConfiguration());
    ads.InitializeSdk();
    // A tick of no length is enough although initSeconds is 0.5: scripted start-up does not wait
    // for that time.
    ads.Tick(0);
    EXPECT_EQ(rec.Take(), Lines{"init DE"});
    ASSERT_TRUE(ads.GetSdkConfiguration());
    EXPECT_EQ(ads.GetSdkConfiguration()->CountryCode, "DE");

    ads.LoadRewardedAd(kUnit);
    // Far beyond loadSeconds, which is 2, to show that time alone never settles a scripted load.
    Advance(ads, 120);
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
    // A load is waiting, so the decision takes effect inside this call and the event is there
    // without another tick.
    ads.ScriptLoadSucceeds();
    EXPECT_EQ(rec.Take(), Lines{"loaded"});
    EXPECT_TRUE(ads.IsRewardedAdReady(kUnit));
    EXPECT_FALSE(ads.IsRewardedAdReady("another unit"));

    ads.ShowRewardedAd(kUnit);
    // The ready video is used up by the call to show it, before any frame has passed.
    EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
    Advance(ads, 600);
    EXPECT_EQ(rec.Take(), (Lines{"fullscreen on", "displayed"}));  // no revenue of its own, no end
    EXPECT_TRUE(ads.IsShowingVideo());
    EXPECT_TRUE(ads.ScriptReward());
    EXPECT_EQ(rec.Take(), (Lines{"reward", "hidden", "fullscreen off"}));
    EXPECT_FALSE(ads.IsShowingVideo());
    EXPECT_FALSE(ads.ScriptReward());  // nothing left to decide
}

// Each case gets a new service with a video already loaded. The Recorder is attached after the
// load, so the expected lists begin with the showing.
TEST(HouseAdsScripted, EachOutcomeOfAVideo) {
    struct Case {
        const char* name;
        bool (HouseAdService::*decide)();
        // Whether a frame puts the video on screen before the decision. Without it, a close or
        // reward still raises "fullscreen on" and "displayed" first, but a display failure raises
        // nothing besides itself.
        bool tickFirst;
        Lines expected;
    };
    const Case cases[] = {
        {"close", &HouseAdService::ScriptClose, true, {"fullscreen on", "displayed", "hidden", "fullscreen off"}},
        {"close before a frame",
         &HouseAdService::ScriptClose,
         false,
         {"fullscreen on", "displayed", "hidden", "fullscreen off"}},
        {"reward before a frame",
         &HouseAdService::ScriptReward,
         false,
         {"fullscreen on", "displayed", "reward", "hidden", "fullscreen off"}},
        {"display fail", &HouseAdService::ScriptDisplayFail, false, {"display failed"}},
        {"display fail while on screen",
         &HouseAdService::ScriptDisplayFail,
         true,
         {"fullscreen on", "displayed", "display failed", "fullscreen off"}},
    };
    for (const Case& c : cases) {
        HouseAdService ads(Exact(), true, 7);
        Initialise(ads);
        ads.LoadRewardedAd(kUnit);
        ads.ScriptLoadSucceeds();
        Recorder rec(ads);
        ads.ShowRewardedAd(kUnit);
        if (c.tickFirst) ads.Tick(1.0f / 60);
        // No tick follows, so the decision itself must raise whatever is still due, down to
        // "fullscreen off".
        EXPECT_TRUE((ads.*c.decide)()) << c.name;
        EXPECT_EQ(rec.Take(), c.expected) << c.name;
        EXPECT_FALSE(ads.IsShowingVideo()) << c.name;
        EXPECT_FALSE(ads.IsRewardedAdReady(kUnit)) << c.name;
    }
}

TEST(HouseAdsScripted, LoadDecisionsAreRememberedForTheNextLoad) {
    HouseAdService ads(Exact(), true, 7);
    Recorder rec(ads);
    Initialise(ads);
    rec.Take();
    ads.ScriptLoadFails();  // before anything loads
    ads.LoadRewardedAd(kUnit);
    EXPECT_TRUE(rec.Take().empty());  // the outcome waits for the service's own frame
    ads.Tick(0);
    EXPECT_EQ(rec.Take(), Lines{"load failed"});

    ads.ScriptLoadSucceeds();
    ads.LoadRewardedAd(kUnit);
    ads.Tick(0);
    EXPECT_EQ(rec.Take(), Lines{"loaded"});

    // Used once: the load after that waits again.
    ads.ShowRewardedAd(kUnit);
    // Ends the video so that a new load can be asked for; the events of both steps are then
    // discarded.
    ads.ScriptClose();
    ads.LoadRewardedAd(kUnit);
    rec.Take();
    Advance(ads, 10);
    EXPECT_TRUE(rec.Take().empty());
    // This time a load is already waiting, so the decision is applied at once instead of being
    // kept for a later one.
    ads.ScriptLoadFails();
    EXPECT_EQ(rec.Take(), Lines{"load failed"});
}

TEST(HouseAdsScripted, RevenueAndBannerOnRequest) {
    HouseAdService ads(Exact(), true, 7);
    Recorder rec(ads);
    Initialise(ads);
    ads.CreateBanner("banner", BannerPosition::BottomCenter);
    EXPECT_FALSE(ads.IsBannerVisible());
    ads.Tick(0);
    ads.ShowBanner("banner");
    EXPECT_TRUE(ads.IsBannerVisible());
    ads.LoadRewardedAd(kUnit);
    // No video is on screen. The event carries the amount, network and precision given here, not
    // the 0.02, "House" and "exact" of the settings.
    ads.ScriptRevenue(0.00001234, "Some Net", "estimated");
    ads.Tick(0);
    EXPECT_EQ(rec.Take(), (Lines{"init DE", "banner loaded banner", "revenue rewarded 1.234e-05 Some Net estimated"}));
}

TEST(HouseAdsReal, LoadTakesItsTimeAndTheVideoCountsDown) {
    HouseAdService ads(Exact(), false, 42);
    Recorder rec(ads);
    ads.InitializeSdk();
    // Stops three frames short, then runs them: 27 + 3 frames make the 0.5 s of start-up. The load
    // below is split the same way, 117 + 3 frames for 2 s.
    Advance(ads, 0.45);
    EXPECT_TRUE(rec.Take().empty());
    Advance(ads, 0.05);
    EXPECT_EQ(rec.Take(), Lines{"init DE"});

    ads.LoadRewardedAd(kUnit);
    Advance(ads, 1.95);
    EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
    Advance(ads, 0.05);
    EXPECT_EQ(rec.Take(), Lines{"loaded"});
    EXPECT_TRUE(ads.IsRewardedAdReady(kUnit));

    ads.ShowRewardedAd(kUnit);
    // The frame that puts the video up does not count against its length, which is why exactly 10
    // seconds are left afterwards.
    ads.Tick(1.0f / 60);
    EXPECT_EQ(rec.Take(), (Lines{"fullscreen on", "displayed", "revenue rewarded 0.02 House exact"}));
    EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
    EXPECT_DOUBLE_EQ(ads.SecondsLeft(), 10);
    EXPECT_FALSE(ads.CanClose());
    // Refused, since closeSeconds is 3 and the countdown has not moved yet.
    EXPECT_FALSE(ads.CloseVideo());
    Advance(ads, 3);
    EXPECT_TRUE(ads.CanClose());
    // A tolerance is needed because 180 float steps of 1/60 do not add up to exactly 3.
    EXPECT_NEAR(ads.SecondsLeft(), 7, 1e-3);
    // With the 3 s before, this makes 594 of the video's 600 frames; the last six follow below.
    Advance(ads, 6.9);
    EXPECT_TRUE(rec.Take().empty());
    Advance(ads, 0.1);
    // Watched out: the reward comes before the video goes.
    EXPECT_EQ(rec.Take(), (Lines{"reward", "hidden", "fullscreen off"}));
    EXPECT_FALSE(ads.IsShowingVideo());
    EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
}

TEST(HouseAdsReal, ClosingEarlyGivesNoReward) {
    HouseAdService ads(Exact(), false, 42);
    Initialise(ads);
    ads.LoadRewardedAd(kUnit);
    Advance(ads, 2);
    Recorder rec(ads);
    ads.ShowRewardedAd(kUnit);
    // Past the 3 s after which closing is allowed, but well short of the 10 s that earn the
    // reward.
    Advance(ads, 4);
    EXPECT_TRUE(ads.CloseVideo());
    EXPECT_TRUE(ads.IsShowingVideo());  // the close takes effect in the service's frame
    ads.Tick(1.0f / 60);
    EXPECT_EQ(rec.Take(),
              (Lines{"fullscreen on", "displayed", "revenue rewarded 0.02 House exact", "hidden", "fullscreen off"}));
    // Longer than the rest of the video would have taken, so a reward still counting down would
    // show up here.
    Advance(ads, 20);
    EXPECT_TRUE(rec.Take().empty());
}

TEST(HouseAdsReal, EveryShownVideoPaysAndLoadsCanFail) {
    HouseAdSettings s = Exact();
    s.fillRate = 0.5;
    s.displayFailureRate = 0.3;
    s.loadSeconds = 1;
    s.videoSeconds = 1;
    s.closeSeconds = 0;
    HouseAdService ads(s, false, 3);
    Initialise(ads);
    Recorder rec(ads);
    int loaded = 0, failed = 0, displayed = 0, revenues = 0, displayFailed = 0, rewards = 0;
    for (int i = 0; i < 200; ++i) {
        ads.LoadRewardedAd(kUnit);
        // Equal to loadSeconds, so each load has succeeded or failed before the next line asks.
        Advance(ads, 1);
        if (ads.IsRewardedAdReady(kUnit)) ads.ShowRewardedAd(kUnit);
        // 66 frames: one to put the video up, 60 for its single second and a few to spare, so no
        // video runs into the next round.
        Advance(ads, 1.1);
        for (const std::string& e : rec.Take()) {
            loaded += e == "loaded";
            failed += e == "load failed";
            displayed += e == "displayed";
            // Matches only at the start of the line, since the unit, amount and network come after
            // the word.
            revenues += e.rfind("revenue", 0) == 0;
            displayFailed += e == "display failed";
            rewards += e == "reward";
        }
    }
    EXPECT_EQ(loaded + failed, 200);
    // At a fill rate of 0.5 and no other load failures, about 100 of 200 loads should fail. The
    // bounds are wide around that, and the fixed seed makes the count repeatable.
    EXPECT_GT(failed, 60);
    EXPECT_LT(failed, 140);
    // Each loaded video is shown once and must end up either displayed or failed, never both or
    // neither.
    EXPECT_EQ(displayed + displayFailed, loaded);
    EXPECT_GT(displayFailed, 0);
    EXPECT_EQ(revenues, displayed);
    EXPECT_EQ(rewards, displayed);
}

TEST(HouseAdsReal, TheSameSeedRepeatsARun) {
    HouseAdSettings s = Exact();
    s.fillRate = 0.5;
    s.loadSeconds = 0.5;
    // Builds a new service per call, so the seed is the only thing that differs between runs.
    auto run = [&](uint64_t seed) {
        HouseAdService ads(s, false, seed);
        Recorder rec(ads);
        Initialise(ads);
        for (int i = 0; i < 40; ++i) {
            ads.LoadRewardedAd(kUnit);
            Advance(ads, 0.5);
            if (ads.IsRewardedAdReady(kUnit)) {
                ads.ShowRewardedAd(kUnit);
                // Puts the video up without using time, so the 3 s after it reach closeSeconds and
                // CloseVideo is accepted. The second empty tick carries out the close before the
                // next load.
                ads.Tick(0);
                Advance(ads, 3);
                ads.CloseVideo();
                ads.Tick(0);
            }
        }
        return rec.Take();
    };
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
}

TEST(HouseAdsReal, BannerLoadsShowsAndPaysOncePerBanner) {
    HouseAdService ads(Exact(), false, 1);
    Initialise(ads);
    Recorder rec(ads);
    // Shows the banner from inside its own loaded event, so the service is called again while it
    // is still raising that event.
    ads.Banner.OnAdLoadedEvent += [&](const std::string& unit, const AdInfo&) { ads.ShowBanner(unit); };
    ads.CreateBanner("banner", BannerPosition::BottomCenter);
    Advance(ads, 1.9);
    EXPECT_FALSE(ads.IsBannerVisible());
    Advance(ads, 0.2);
    EXPECT_TRUE(ads.IsBannerVisible());
    // Time enough for a second payment, if showing on went on paying.
    Advance(ads, 10);
    EXPECT_EQ(rec.Take(), (Lines{"banner loaded banner", "banner revenue House"}));
}

TEST(HouseAdsReal, ShowWithoutAReadyVideoFailsToDisplay) {
    HouseAdService ads(Exact(), false, 1);
    Initialise(ads);
    Recorder rec(ads);
    ads.ShowRewardedAd(kUnit);
    EXPECT_TRUE(rec.Take().empty());
    // The failure is reported in the service's next frame, not inside ShowRewardedAd, and the
    // screen never goes full.
    ads.Tick(0);
    EXPECT_EQ(rec.Take(), Lines{"display failed"});
    EXPECT_FALSE(ads.IsShowingVideo());
}

TEST(HouseAdsDebugger, OpensListsAndCloses) {
    HouseAdService ads(Exact(), true, 1);
    ads.SetSdkKey("secret-key-1234");
    ads.SetUserId("USER_ID");
    EXPECT_FALSE(ads.IsDebuggerVisible());
    // Opened before InitializeSdk: the debugger does not need a running service.
    ads.ShowMediationDebugger();
    EXPECT_TRUE(ads.IsDebuggerVisible());
    Initialise(ads);
    ads.LoadRewardedAd(kUnit);
    std::string all;
    // Joined into one text so that the checks do not depend on the order or number of lines.
    for (const std::string& line : ads.DebuggerLines()) all += line + "\n";
    EXPECT_NE(all.find("initialised, country DE"), std::string::npos) << all;
    EXPECT_NE(all.find("Rewarded: rewarded, loading"), std::string::npos) << all;
    // The key set above must not be listed. Only its front part is searched for, so a listing that
    // showed just the last characters would pass.
    EXPECT_EQ(all.find("secret-key"), std::string::npos) << all;
    ads.HideDebugger();
    EXPECT_FALSE(ads.IsDebuggerVisible());
}

TEST(HouseAdSettings, ShippedFileLoads) {
    // Reads the real settings file from the source tree. Only relations are checked, so its values
    // can be tuned without touching this test.
    HouseAdSettings s = HouseAdService::LoadSettings(BUSKER_SOURCE_DIR "/Content/Assets");
    EXPECT_GT(s.fillRate, 0);
    EXPECT_LE(s.closeSeconds, s.videoSeconds);
}

TEST(HouseAdSettings, BadValuesNameTheirField) {
    const std::string good = R"({"fillRate": 0.9, "loadSeconds": 2, "loadFailureRate": 0.05,
        "displayFailureRate": 0.02, "videoSeconds": 15, "closeSeconds": 5, "revenue": 0.0123,
        "network": "House", "precision": "exact", "country": "US", "initSeconds": 0.5})";
    EXPECT_NO_THROW(HouseAdService::ParseSettings(good));
    // Replaces one field's value in the good text, from after its colon up to the next comma or
    // closing brace: fillRate with 1.5 gives {"fillRate": 1.5, "loadSeconds": 2, and so on. The
    // field must exist, and its old value must hold no comma or brace.
    auto with = [&](const std::string& field, const std::string& value) {
        std::string text = good;
        size_t at = text.find("\"" + field + "\"");
        size_t colon = text.find(':', at);
        size_t end = text.find_first_of(",}", colon);
        return text.substr(0, colon + 1) + " " + value + text.substr(end);
    };
    struct Case {
        std::string text;
        std::string mustSay;
    };
    // All but the last three cases spoil a single field. Those three leave fields out, add one
    // whose name differs only in case, or are not an object or not JSON at all.
    const Case cases[] = {
        {with("fillRate", "1.5"), "\"fillRate\" must be a number from 0 to 1"},
        {with("loadFailureRate", "-0.1"), "\"loadFailureRate\""},
        {with("displayFailureRate", "\"often\""), "\"displayFailureRate\""},
        {with("loadSeconds", "true"), "\"loadSeconds\""},
        {with("videoSeconds", "0"), "\"videoSeconds\""},
        {with("closeSeconds", "16"), "\"closeSeconds\" must be a number from 0 to 15"},
        {with("revenue", "-1"), "\"revenue\""},
        {with("network", "\"\""), "\"network\" must be a non-empty text"},
        {with("precision", "\"roughly\""), "\"precision\" must be one of"},
        {with("country", "\"usa\""), "\"country\" must be two capital letters"},
        {with("initSeconds", "null"), "\"initSeconds\""},
        {R"({"fillRate": 0.9})", "\"loadSeconds\""},
        {good.substr(0, good.size() - 1) + R"(, "fillrate": 1})", "unknown field \"fillrate\""},
        {"[1, 2]", "must be a JSON object"},
        {"{", "not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            HouseAdService::ParseSettings(c.text, "HouseAds.json");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const HouseAdSettingsError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(c.mustSay), std::string::npos) << what;
            // rfind with position 0 matches only at the start: the message must open with the name
            // passed to ParseSettings.
            EXPECT_EQ(what.rfind("HouseAds.json: ", 0), 0u) << what;
        }
    }
}

TEST(HouseAdSettings, MissingFileSaysWhichPath) {
    try {
        HouseAdService::LoadSettings("/nonexistent/assets");
        // Reached only if nothing was thrown.
        FAIL();
    } catch (const HouseAdSettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/assets/HouseAds.json"), std::string::npos);
    }
}
}  // namespace
