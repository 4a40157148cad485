#pragma once
// The request that reports one paid rewarded impression to our revenue endpoint, and the form in
// which the advertising identifier may appear in a log.
#include <string>
#include <string_view>

struct RevenueReport {
    std::string baseUrl;  // scheme and host, no trailing slash
    std::string bundle;
    double revenue = 0;
    std::string country;
    std::string network;
    std::string precision;
    std::string advertisingId;
};

// base + "/rt-revenue-api/?bundle=" ... "&idfa=": keys in the order the endpoint reads them. Every
// value is percent-encoded, so an "&", "=", "#" or space in a network name cannot change the request.
// The revenue is written as "G15" in en-US, whatever culture the app runs in.
std::string BuildRevenueRequest(const RevenueReport& report);

// Only the last four characters stay; the rest keeps its shape ("-" stays) with "*" in place of each
// character. Identifiers of four characters or less are hidden whole.
std::string MaskAdvertisingId(std::string_view id);
