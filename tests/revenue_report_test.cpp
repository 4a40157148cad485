/*
 * Checks the text of the ad revenue request, its journey through a real HTTP client to a local
 * test server, and the masking of the advertising id. The first test compares whole addresses; the
 * second compares what the server decoded, which shows that the escaping can be undone.
 */
#include <gtest/gtest.h>

#include "Host/Native/CurlHttpClient.h"
#include "Scripts/Managers/AdRevenueReport.h"
#include "tests/HttpTestServer.h"

namespace {
RevenueReport Sample() {
    RevenueReport r;
    r.baseUrl = "https://revenue.example";
    r.bundle = "game.busker";
    r.revenue = 0.0123;
    r.country = "US";
    r.network = "AppLovin";
    r.precision = "exact";
    r.advertisingId = "38400000-8cf0-11bd-b23e-10b96e40000d";
    return r;
}

TEST(RevenueRequest, PiecesInOrder) {
    EXPECT_EQ(BuildRevenueRequest(Sample()),
              "https://revenue.example/rt-revenue-api/?bundle=game.busker&revenue=0.0123&country=US"
              "&network=AppLovin&precision=exact&idfa=38400000-8cf0-11bd-b23e-10b96e40000d");

    RevenueReport empty = Sample();
    // An empty country keeps its key with nothing after the "=", so the server still gets all six
    // parameters.
    empty.country.clear();
    empty.revenue = 0.00001234;
    EXPECT_EQ(BuildRevenueRequest(empty),
              "https://revenue.example/rt-revenue-api/?bundle=game.busker&revenue=1.234E-05&country="
              "&network=AppLovin&precision=exact&idfa=38400000-8cf0-11bd-b23e-10b96e40000d");
}

TEST(RevenueRequest, ValuesThatLookLikeSyntaxReachTheServerWhole) {
    HttpTestServer server;
    server.Answer("/rt-revenue-api/", 200, "ok");
    RevenueReport r = Sample();
    r.baseUrl = server.url();
    r.network = "A & B=C";
    // Unescaped, "&" would start a new parameter and "#" would cut off the rest, since a client
    // does not send the fragment.
    r.precision = "x#y?z";
    r.revenue = 1e15;  // "1E+15": a bare "+" would arrive as a space
    CurlHttpClient http;
    http.Get(BuildRevenueRequest(r), [](const std::string&) {});
    // The transfer advances through Poll. The assertion also guards seen[0] below, which exists
    // only once a request has arrived.
    ASSERT_TRUE(PollUntil([&] { http.Poll(); }, [&] { return server.Count() == 1; }));

    const HttpTestServer::Seen& seen = server.seen[0];
    EXPECT_EQ(seen.Keys(), (std::vector<std::string>{"bundle", "revenue", "country", "network", "precision", "idfa"}));
    EXPECT_EQ(seen.params.size(), 6u);
    EXPECT_EQ(seen.Param("bundle"), "game.busker");
    EXPECT_EQ(seen.Param("revenue"), "1E+15");
    EXPECT_EQ(seen.Param("country"), "US");
    EXPECT_EQ(seen.Param("network"), "A & B=C");
    EXPECT_EQ(seen.Param("precision"), "x#y?z");
    EXPECT_EQ(seen.Param("idfa"), "38400000-8cf0-11bd-b23e-10b96e40000d");
}

// Hyphens stay, so the shape of the id remains readable. An id of four characters is masked
// completely, as its last four would be all of it.
TEST(MaskAdvertisingId, ShowsOnlyTheLastFour) {
    EXPECT_EQ(MaskAdvertisingId("00000000-0000-0000-0000-000000000000"), "********-****-****-****-********0000");
    EXPECT_EQ(MaskAdvertisingId("38400000-8cf0-11bd-b23e-10b96e40000d"), "********-****-****-****-********000d");
    EXPECT_EQ(MaskAdvertisingId("abcdef"), "**cdef");
    EXPECT_EQ(MaskAdvertisingId("abcd"), "****");
    EXPECT_EQ(MaskAdvertisingId(""), "");
}
}  // namespace
