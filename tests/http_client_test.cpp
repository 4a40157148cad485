/*
 * Runs CurlHttpClient against a small local HTTP server to check what its callers rely on. Get
 * queues a request that a worker carries out, and the continuation runs later, inside Poll, and
 * only for a successful answer. PollUntil repeats its first function until its second returns
 * true.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Host/Native/CurlHttpClient.h"
#include "tests/HttpTestServer.h"

namespace {
using namespace std::chrono_literals;

TEST(CurlHttpClient, SuccessRunsTheContinuationOnlyInPoll) {
    HttpTestServer server;
    server.Answer("/hello", 200, "hi there");
    CurlHttpClient http;
    std::vector<std::string> bodies;
    http.Get(server.url() + "/hello", [&](const std::string& body) { bodies.push_back(body); });

    // The answer arrives on the worker; nothing runs until the main thread polls.
    ASSERT_TRUE(PollUntil([] {}, [&] { return server.Count() == 1 && http.pending() == 0; }));
    // pending() is already 0 although the continuation has not run, so it does not count answers
    // waiting for a poll.
    EXPECT_TRUE(bodies.empty());
    http.Poll();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], "hi there");
    // A second poll must not run the same continuation again.
    http.Poll();
    EXPECT_EQ(bodies.size(), 1u);
}

TEST(CurlHttpClient, FailuresRunNothingAndDoNotStopLaterRequests) {
    HttpTestServer server;
    server.Answer("/broken", 500, "oops");
    server.Answer("/missing", 404, "no");
    server.Answer("/ok", 200, "fine");
    // A port nobody listens on: bind one, then let it go.
    int closedPort;
    {
        HttpTestServer gone;
        closedPort = gone.port;
    }
    CurlHttpClient http;
    std::vector<std::string> bodies;
    auto note = [&](const std::string& body) { bodies.push_back(body); };
    http.Get(server.url() + "/broken", note);
    http.Get("http://127.0.0.1:" + std::to_string(closedPort) + "/x", note);
    http.Get(server.url() + "/missing", note);
    // Asked for last, so its body arriving shows that the failures before it did not stop the
    // queue.
    http.Get(server.url() + "/ok", note);

    ASSERT_TRUE(PollUntil([&] { http.Poll(); }, [&] { return http.pending() == 0 && !bodies.empty(); }));
    // The last answer may come in after the loop's latest poll, with pending() already 0; this
    // poll picks it up.
    http.Poll();
    EXPECT_EQ(bodies, std::vector<std::string>{"fine"});
    // Three, not four: the request to the closed port never reaches this server.
    EXPECT_EQ(server.Count(), 3u);
}

TEST(CurlHttpClient, RedirectsAreNotFollowed) {
    HttpTestServer server;
    server.Answer("/target", 200, "followed");
    // Added to the server directly instead of through Answer, so a visit to /moved does not show
    // in Count().
    server.server.Get(
        "/moved", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(server.url() + "/target"); });
    CurlHttpClient http;
    std::vector<std::string> bodies;
    http.Get(server.url() + "/moved", [&](const std::string& body) { bodies.push_back(body); });
    ASSERT_TRUE(PollUntil([&] { http.Poll(); }, [&] { return http.pending() == 0; }));
    http.Poll();
    EXPECT_EQ(server.Count(), 0u);  // /target was never asked for
    // Passes with no bodies too; whether a redirect runs the continuation is left open.
    for (const std::string& b : bodies) EXPECT_NE(b, "followed");
}

TEST(CurlHttpClient, DestructorDoesNotWaitForASlowServer) {
    HttpTestServer server;
    server.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(3s);
        res.set_content("late", "text/plain");
    });
    auto http = std::make_unique<CurlHttpClient>();
    http->Get(server.url() + "/slow", [](const std::string&) {});
    http->Get(server.url() + "/slow", [](const std::string&) {});  // still queued: dropped
    // Gives the worker time to have the first request under way, so the destructor meets a
    // transfer in progress.
    std::this_thread::sleep_for(100ms);
    auto start = std::chrono::steady_clock::now();
    http.reset();
    auto took = std::chrono::steady_clock::now() - start;
    // The server would hold its answer for about 2.9 s more, so a destructor that waited for it
    // would go past this limit.
    EXPECT_LT(took, 2s);
    RecordProperty("destructor_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}
}  // namespace
