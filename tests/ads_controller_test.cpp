/*
 * Checks the ads controller against a scripted ad service: start-up, loading with growing delays,
 * reward callbacks, the revenue report sent over HTTP, and the separate ad button. Start builds an
 * app whose scene holds one controller, and Frames moves both the app and the ad service on, so
 * delays are counted in frames rather than waited for. The Script calls play the ad network's
 * part, and a test reads the outcome from the service, the controller, the recent log or a local
 * server. The report tests add real network traffic, so they poll until the requests are finished.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Host/HouseAdService.h"
#include "Host/Native/CurlHttpClient.h"
#include "Engine/App.h"
#include "Engine/Log.h"
#include "Engine/UI.h"
#include "Scripts/AdsButton.h"
#include "Scripts/Managers/AdsController.h"
#include "tests/HttpTestServer.h"
#include "tests/TestApp.h"

namespace {
constexpr float kFrame = 1.0f / 60;
const char* kPhoneId = "38400000-8cf0-11bd-b23e-10b96e40000d";

// A test can reset the id to act as a phone that gives none, and set it again later.
struct FixedAdvertisingId : AdvertisingId {
    std::optional<std::string> id = std::string(kPhoneId);
    std::optional<std::string> GetId() override { return id; }
};

HouseAdSettings Settings() {
    HouseAdSettings s;
    s.country = "DE";
    s.network = "House";
    s.revenue = 0.5;
    return s;
}

// Looks through the recent log lines, which SetUp clears, so a match comes from the running test.
bool Logged(const std::string& part) {
    for (const LogLine& line : Log::Recent())
        if (line.text.find(part) != std::string::npos) return true;
    return false;
}

class AdsControllerTest : public ::testing::Test {
protected:
    HouseAdService ads{Settings(), true, 1};
    CurlHttpClient http;
    FixedAdvertisingId advertisingId;
    // Declared after the services it points to, so the app is destroyed before them.
    std::unique_ptr<TestApp> t;
    // The scene owns the controller; this is only a pointer to it.
    AdsController* controller = nullptr;

    void SetUp() override {
        Log::ClearRecent();
        // The instance is static and would otherwise carry over from one test to the next.
        AdsController::Instance = nullptr;
    }
    void TearDown() override { AdsController::Instance = nullptr; }

    void Start(bool isDebug = false, const std::string& url = "http://127.0.0.1:9") {
        AppServices s;
        s.ads = &ads;
        s.http = &http;
        s.advertisingId = &advertisingId;
        t = std::make_unique<TestApp>(s);
        // The ad service gets its time from the app's frames, so one second of ad time is 60 calls
        // of Step.
        t->app.onFrameEnd = [this](float dt) { ads.Tick(dt); };
        t->app.LoadScene([&](Scene& scene) {
            controller = scene.CreateObject("AdsController")->AddComponent<AdsController>();
            // The fields are filled in after AddComponent has returned but before the first frame,
            // and the SDK initialises only in that frame.
            controller->AdSdkKey = "key";
            controller->BannerAdUnitId = "banner";
            controller->RewardAdUnitId = "rewarded";
            controller->IsDebug = isDebug;
            controller->_url = url;
        });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) t->app.Step(kFrame);
    }
    // Frames until the controller asks for the next video (at most `limit`).
    int FramesUntilLoad(int limit) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            // The count includes the frame in which the load began, so a delay of 2 seconds gives
            // 120.
            if (ads.IsRewardedLoading()) return i;
        }
        // No expected delay is negative, so a load that does not come within the limit fails the
        // comparison.
        return -1;
    }
    void MakeReady() {
        ads.ScriptLoadSucceeds();
        ASSERT_TRUE(controller->IsRewardedReady());
    }
};

TEST_F(AdsControllerTest, StartUpWaitsForTheSdkThenSetsEverythingUp) {
    Start();
    EXPECT_EQ(AdsController::Instance, controller);
    EXPECT_TRUE(controller->gameObject().keptOnLoad());
    EXPECT_FALSE(ads.IsRewardedLoading());
    EXPECT_FALSE(controller->IsRewardedReady());

    Frames(1);  // the scripted SDK initialises on its first frame
    EXPECT_TRUE(Logged("ad SDK initialised"));
    EXPECT_TRUE(ads.IsRewardedLoading());
    Frames(1);
    EXPECT_TRUE(ads.IsBannerVisible());
    EXPECT_FALSE(ads.IsDebuggerVisible());
    // Our reporter is the revenue event's first subscriber, the controller's own handler the second.
    EXPECT_EQ(ads.Rewarded.OnAdRevenuePaidEvent.ListenerCount(), 2u);
    EXPECT_EQ(ads.Rewarded.OnAdReceivedRewardEvent.ListenerCount(), 1u);
}

TEST_F(AdsControllerTest, DebuggerOpensOnceAfterInitialisationOnlyWithIsDebug) {
    Start(true);
    EXPECT_FALSE(ads.IsDebuggerVisible());
    Frames(1);
    EXPECT_TRUE(ads.IsDebuggerVisible());
    ads.HideDebugger();
    // Ten seconds of frames, to show that the debugger does not come back after it was hidden.
    Frames(600);
    EXPECT_FALSE(ads.IsDebuggerVisible());
}

TEST_F(AdsControllerTest, FailedLoadsBackOffAndASuccessResetsIt) {
    Start();
    Frames(1);
    // Seconds before each new try: 2 to the power of the attempt, held at 64. The sixth failure
    // gives 64, and the seventh gives 64 again instead of 128.
    const int expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (int i = 0; i < 7; ++i) {
        ads.ScriptLoadFails();
        // The attempt count goes on to 7 although the delay has stopped growing.
        EXPECT_EQ(controller->retryAttempt, i + 1);
        EXPECT_FALSE(ads.IsRewardedLoading());
        // The limit of 4200 frames lies above the longest delay, 64 * 60 = 3840.
        EXPECT_EQ(FramesUntilLoad(70 * 60), expected[i] * 60) << "failure " << i + 1;
    }
    ads.ScriptLoadSucceeds();
    EXPECT_EQ(controller->retryAttempt, 0);
    ads.ShowRewardedAd("rewarded");  // as if by someone else, so that a new load starts
    ads.ScriptClose();
    ads.ScriptLoadFails();
    // The success set the count back to 0, so this failure is a first one again and waits 2
    // seconds, not 64.
    EXPECT_EQ(FramesUntilLoad(70 * 60), 2 * 60);
}

TEST_F(AdsControllerTest, ClosingEarlyRunsNoCallbackAndReloadsAtOnce) {
    Start();
    Frames(1);
    MakeReady();
    int rewards = 0;
    controller->ShowRewardedAd([&] { ++rewards; });
    EXPECT_TRUE(ads.IsShowingVideo());
    Frames(1);
    ads.ScriptClose();
    EXPECT_EQ(rewards, 0);
    // No frame runs between the close and this check, so the new load has to start inside the
    // close event itself.
    EXPECT_TRUE(ads.IsRewardedLoading());
    // Closing early does not count as a failed load, so it adds no delay.
    EXPECT_EQ(controller->retryAttempt, 0);

    // A display failure is the same: nothing granted, the next video asked for at once.
    MakeReady();
    controller->ShowRewardedAd([&] { ++rewards; });
    ads.ScriptDisplayFail();
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(ads.IsRewardedLoading());
}

TEST_F(AdsControllerTest, TheNewestCallbackIsTheOneThatRuns) {
    Start();
    Frames(1);
    std::vector<std::string> runs;
    controller->ShowRewardedAd([&] { runs.push_back("A"); });  // nothing ready: nothing shown
    EXPECT_FALSE(ads.IsShowingVideo());
    MakeReady();
    controller->ShowRewardedAd([&] { runs.push_back("B"); });
    ads.ScriptReward();
    EXPECT_EQ(runs, std::vector<std::string>{"B"});
    EXPECT_TRUE(ads.IsRewardedLoading());

    // A later reward with no new request runs the stored callback again.
    ads.ScriptLoadSucceeds();
    // Shown through the service, not the controller, so no new callback is handed over and B is
    // still the stored one.
    ads.ShowRewardedAd("rewarded");
    ads.ScriptReward();
    EXPECT_EQ(runs, (std::vector<std::string>{"B", "B"}));
}

TEST_F(AdsControllerTest, ACallbackMayAskForTheNextVideo) {
    Start();
    Frames(1);
    MakeReady();
    int first = 0, second = 0;
    controller->ShowRewardedAd([&] {
        ++first;
        // This request arrives while the first callback is still running. Only one reward is
        // scripted, so the second callback has to stay at 0.
        controller->ShowRewardedAd([&] { ++second; });
    });
    ads.ScriptReward();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(AdsControllerTest, WithoutAnAdServiceNothingIsReady) {
    // Start would supply the ad service, so this test builds its app by hand and leaves s.ads
    // unset.
    AppServices s;
    s.http = &http;
    s.advertisingId = &advertisingId;
    t = std::make_unique<TestApp>(s);
    t->app.LoadScene(
        [&](Scene& scene) { controller = scene.CreateObject("AdsController")->AddComponent<AdsController>(); });
    Frames(10);
    EXPECT_EQ(AdsController::Instance, controller);
    EXPECT_FALSE(controller->IsRewardedReady());
    bool ran = false;
    controller->ShowRewardedAd([&] { ran = true; });
    EXPECT_FALSE(ran);
}

TEST_F(AdsControllerTest, ADestroyedControllerHearsNothingMore) {
    Start();
    Frames(1);
    t->app.scene().Destroy(&controller->gameObject());
    EXPECT_EQ(AdsController::Instance, nullptr);
    EXPECT_EQ(ads.Rewarded.OnAdLoadedEvent.ListenerCount(), 0u);
    EXPECT_EQ(ads.OnSdkInitializedEvent.ListenerCount(), 0u);
    ads.ScriptLoadFails();
    // A first failure is retried after 120 frames, so 200 frames reach past the moment when a
    // retry left behind would touch the destroyed controller.
    Frames(200);
}

// ---- the revenue report, against a real server ----

class RevenueReportTest : public AdsControllerTest {
protected:
    HttpTestServer server;
    void SetUp() override {
        // The base set-up clears the log and the static instance, which the report tests need as
        // well.
        AdsControllerTest::SetUp();
        server.Answer("/rt-revenue-api/", 200, "stored");
    }
    void ExpectNothingChanges(const std::string& url);
    void WaitForRequests(size_t n) {
        // The server notes a request before it answers, so the count alone would be reached too
        // early; pending() at 0 says the client is finished with it too. Each poll runs a frame,
        // because the answer is handled on the main thread.
        ASSERT_TRUE(PollUntil([&] { Frames(1); }, [&] { return server.Count() >= n && http.pending() == 0; }));
        Frames(1);
    }
};

TEST_F(RevenueReportTest, ARewardedImpressionSendsOneRequest) {
    Start(false, server.url());
    Frames(1);
    // The name holds a space, an ampersand and an equals sign. Sent unescaped, the ampersand would
    // split the query and Keys() would find a seventh key.
    ads.ScriptRevenue(0.0123, "Big Net & Co=1", "estimated");
    WaitForRequests(1);
    ASSERT_EQ(server.Count(), 1u);
    const HttpTestServer::Seen& seen = server.seen[0];
    EXPECT_EQ(seen.path, "/rt-revenue-api/");
    // Keys() reads the raw query, so this checks the order of the keys as well as their names.
    EXPECT_EQ(seen.Keys(), (std::vector<std::string>{"bundle", "revenue", "country", "network", "precision", "idfa"}));
    EXPECT_EQ(seen.Param("bundle"), "game.busker");
    EXPECT_EQ(seen.Param("revenue"), "0.0123");
    EXPECT_EQ(seen.Param("country"), "DE");
    EXPECT_EQ(seen.Param("network"), "Big Net & Co=1");
    EXPECT_EQ(seen.Param("precision"), "estimated");
    EXPECT_EQ(seen.Param("idfa"), kPhoneId);

    // The answer is logged on the main thread; the identifier never is, in the clear.
    EXPECT_TRUE(Logged("Response = stored"));
    // Only the last four characters of the identifier stay readable.
    EXPECT_TRUE(Logged("AAID: ********-****-****-****-********000d"));
    EXPECT_TRUE(Logged("/rt-revenue-api/?bundle=game.busker&revenue=0.0123"));
    EXPECT_FALSE(Logged(kPhoneId));
    // The last group is looked for on its own too, so a log line that masks just the front of the
    // identifier fails.
    EXPECT_FALSE(Logged("10b96e40000d"));
}

TEST_F(RevenueReportTest, RevenueTextIgnoresTheAppCulture) {
    Culture comma = Culture::EnUS();
    comma.name = "de-DE";
    comma.decimalSeparator = ",";
    comma.groupSeparator = ".";
    // The comma culture built above serves only when the library's own table has no de-DE.
    if (const Culture* de = Culture::Find("de-DE")) comma = *de;
    Start(false, server.url());
    t->app.SetCulture(comma);
    Frames(1);
    // A very small amount takes the exponent form, 0.0123 stays plain and zero has no decimals.
    // With the culture's comma the second would read "0,0123".
    const std::pair<double, const char*> cases[] = {{0.00001234, "1.234E-05"}, {0.0123, "0.0123"}, {0, "0"}};
    for (const auto& [revenue, text] : cases) ads.ScriptRevenue(revenue, "House", "exact");
    WaitForRequests(3);
    ASSERT_EQ(server.Count(), 3u);
    // The reports arrive in the order they were sent, so request i belongs to case i.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(server.seen[i].Param("revenue"), cases[i].second);
}

TEST_F(RevenueReportTest, BannerRevenueSendsNothing) {
    Start(false, server.url());
    Frames(2);
    ads.ScriptBannerRevenue(0.2, "BannerNet", "exact");
    ads.ScriptRevenue(0.3, "RewardNet", "exact");
    // One worker sends in order: had the banner been reported, it would have come first.
    WaitForRequests(1);
    ASSERT_EQ(server.Count(), 1u);
    EXPECT_EQ(server.seen[0].Param("network"), "RewardNet");
}

TEST_F(RevenueReportTest, WithoutAnAdvertisingIdNothingIsSentOrLogged) {
    // Removed before the start, so the controller has no identifier from the beginning.
    advertisingId.id.reset();
    Start(false, server.url());
    Frames(1);
    ads.ScriptRevenue(0.3, "First", "exact");
    EXPECT_FALSE(Logged("AAID: "));
    EXPECT_FALSE(Logged("First"));
    // The identifier comes back without a restart and the next report goes out, so it has to be
    // asked for again at each report.
    advertisingId.id = std::string(kPhoneId);
    ads.ScriptRevenue(0.3, "Second", "exact");
    WaitForRequests(1);
    ASSERT_EQ(server.Count(), 1u);
    // The single request is the second one: the first was dropped, not kept until an identifier
    // was there.
    EXPECT_EQ(server.seen[0].Param("network"), "Second");
}

// The game goes on as if nothing had been sent.
void RevenueReportTest::ExpectNothingChanges(const std::string& url) {
    Start(false, url);
    Frames(1);
    MakeReady();
    int rewards = 0;
    // A video is on show while the report is under way, so the reward below meets a report that
    // has already failed.
    controller->ShowRewardedAd([&] { ++rewards; });
    ads.ScriptRevenue(0.3, "House", "exact");
    EXPECT_TRUE(Logged("AAID: "));  // the report did go out
    // Pending falls to 0 when the request has ended, whether it was answered or refused.
    ASSERT_TRUE(PollUntil([&] { Frames(1); }, [&] { return http.pending() == 0; }));
    Frames(2);
    // Neither an error status nor a refused connection may be logged as a response.
    EXPECT_FALSE(Logged("Response = "));
    ads.ScriptReward();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(controller->retryAttempt, 0);
    EXPECT_TRUE(ads.IsRewardedLoading());
}

TEST_F(RevenueReportTest, AServerAnswering500ChangesNothing) {
    HttpTestServer failing;
    failing.Answer("/rt-revenue-api/", 500, "broken");
    ExpectNothingChanges(failing.url());
    // Exactly one request: a 500 is not sent again.
    EXPECT_EQ(failing.Count(), 1u);
}

TEST_F(RevenueReportTest, AServerThatIsDownChangesNothing) {
    int downPort;
    {
        HttpTestServer gone;
        // The port belonged to a server that stops at the end of this block, so nothing listens
        // there when the report is sent.
        downPort = gone.port;
    }
    ExpectNothingChanges("http://127.0.0.1:" + std::to_string(downPort));
}

TEST_F(AdsControllerTest, ASecondControllerTakesOverAndTheFirstSetsUpOnlyOnce) {
    Start();
    Frames(1);
    AdsController* first = controller;
    AdsController* second = t->app.scene().CreateObject("AdsController2")->AddComponent<AdsController>();
    second->RewardAdUnitId = "rewarded";
    // The newer controller takes the static instance over as soon as it is added, before any frame
    // runs.
    EXPECT_EQ(AdsController::Instance, second);
    Frames(1);
    // Both hear the reward; each runs its own callback once.
    MakeReady();
    int a = 0, b = 0;
    first->ShowRewardedAd([&] { ++a; });
    // Set directly, because there is only one video and the first controller has just shown it.
    second->_onTakeReward = [&] { ++b; };
    ads.ScriptReward();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // One listener for each controller; a second set-up of the first would make it three.
    EXPECT_EQ(ads.Rewarded.OnAdReceivedRewardEvent.ListenerCount(), 2u);
}
// ---- the stand-alone ad button ----

TEST_F(AdsControllerTest, AdsButtonIsThereWhileAVideoIsReady) {
    Start();
    Frames(1);
    Scene& scene = t->app.scene();
    Button* button = scene.CreateObject("SkipLvl")->AddComponent<Button>();
    // The ad button and the button it controls sit on separate objects, so the first can be
    // destroyed below while the second lives on.
    AdsButton* adsButton = scene.CreateObject("AdsButton")->AddComponent<AdsButton>();
    adsButton->_skipLvl = button;
    Frames(1);
    EXPECT_FALSE(button->gameObject().activeSelf());  // nothing ready at start

    ads.ScriptLoadSucceeds();
    // No frame runs in between: the load event itself switches the button on.
    EXPECT_TRUE(button->gameObject().activeSelf());
    EXPECT_TRUE(button->Press());
    EXPECT_TRUE(ads.IsShowingVideo());
    ads.ScriptClose();
    // It stays until the next load tells otherwise; a press without a video does nothing.
    EXPECT_TRUE(button->gameObject().activeSelf());
    // The press itself still counts, since the button is active, but there is no video to show.
    EXPECT_TRUE(button->Press());
    EXPECT_FALSE(ads.IsShowingVideo());

    scene.Destroy(&adsButton->gameObject());
    // Closing the video started a new load, so a video is ready again and only the missing
    // listener keeps the press from showing it.
    ads.ScriptLoadSucceeds();
    EXPECT_TRUE(button->Press());
    EXPECT_FALSE(ads.IsShowingVideo());                           // its click listener went with it
    EXPECT_EQ(ads.Rewarded.OnAdLoadedEvent.ListenerCount(), 1u);  // the controller's own
}
}  // namespace
