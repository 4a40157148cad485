/*
 * Turns one paid impression into its request URL and shortens an identifier to what a log may
 * show; both functions depend on their arguments alone.
 */
#include "Scripts/Managers/AdRevenueReport.h"

#include "Engine/Culture.h"
#include "Engine/GeneralFormat.h"
#include "Engine/UrlEncode.h"

std::string BuildRevenueRequest(const RevenueReport& r) {
    return r.baseUrl + "/rt-revenue-api/?bundle=" + UrlEncode(r.bundle) +
           "&revenue=" + UrlEncode(FormatGeneral(r.revenue, 15, Culture::EnUS())) + "&country=" + UrlEncode(r.country) +
           "&network=" + UrlEncode(r.network) + "&precision=" + UrlEncode(r.precision) +
           "&idfa=" + UrlEncode(r.advertisingId);
}

std::string MaskAdvertisingId(std::string_view id) {
    // "ab-12345" has eight characters, keeps four and becomes "**-*2345".
    const size_t keep = id.size() > 4 ? 4 : 0;
    std::string out;
    out.reserve(id.size());
    for (size_t i = 0; i < id.size(); ++i) {
        if (i >= id.size() - keep) out += id[i];
        else out += id[i] == '-' ? '-' : '*';
    }
    return out;
}
