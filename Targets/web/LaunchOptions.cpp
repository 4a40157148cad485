/*
 * Turns a list of switch and value pairs into launch options, and merges a JSON object of ad
 * settings over the shipped ones. Parsing never stops on a bad value: it adds a warning and leaves
 * that option as it was. The house-ads text is only stored by the parser; ApplyHouseAdOverrides
 * checks it and throws std::invalid_argument when it refuses it.
 */
#include "Targets/web/LaunchOptions.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {
constexpr const char* kOverridable[] = {"fillRate",     "loadSeconds",  "loadFailureRate", "displayFailureRate",
                                        "videoSeconds", "closeSeconds", "initSeconds"};

// The length cap keeps the conversions that follow from overflowing: 19 digits fit an unsigned
// 64-bit number.
bool AllDigits(const std::string& s, size_t maxLength) {
    if (s.empty() || s.size() > maxLength) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}
}  // namespace

bool IsLocalHttpOrigin(const std::string& url) {
    const std::string scheme = "http://";
    if (url.rfind(scheme, 0) != 0) return false;
    std::string rest = url.substr(scheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    for (const char* host : {"127.0.0.1:", "localhost:", "[::1]:"}) {
        const std::string h = host;
        if (rest.rfind(h, 0) != 0) continue;
        const std::string port = rest.substr(h.size());
        if (!AllDigits(port, 5)) return false;
        const long n = std::stol(port);
        return n >= 1 && n <= 65535;
    }
    return false;
}

std::string ApplyHouseAdOverrides(const std::string& shipped, const std::string& overrides) {
    using json = nlohmann::ordered_json;
    // Parsed outside the try, so broken shipped settings raise the JSON library's own exception.
    json settings = json::parse(shipped);
    json changes;
    try {
        changes = json::parse(overrides);
    } catch (const json::exception&) { throw std::invalid_argument("house-ads: not JSON"); }
    if (!changes.is_object()) throw std::invalid_argument("house-ads: not a JSON object");
    for (const auto& [key, value] : changes.items()) {
        bool allowed = false;
        for (const char* k : kOverridable) allowed = allowed || key == k;
        if (!allowed) throw std::invalid_argument("house-ads: \"" + key + "\" cannot be changed from the page");
        if (!value.is_number()) throw std::invalid_argument("house-ads: \"" + key + "\" takes a number");
        settings[key] = value;
    }
    return settings.dump();
}

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& args) {
    LaunchOptions out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) {
            out.warnings.push_back(a + " needs a value");
            break;
        }
        // Steps past the value even when the switch turns out to be unknown, so reading resumes at
        // the next pair.
        const std::string& v = args[++i];
        if (a == "--revenue-url") {
            if (IsLocalHttpOrigin(v)) out.app.revenueUrl = v.back() == '/' ? v.substr(0, v.size() - 1) : v;
            else out.warnings.push_back("--revenue-url takes only http://127.0.0.1:PORT (or localhost); ignored");
        } else if (a == "--house-ads") {
            out.houseAdOverrides = v;
        } else if (a == "--seed") {
            if (AllDigits(v, 19)) out.app.seed = std::stoull(v);
            else out.warnings.push_back("--seed takes a whole number; ignored");
        } else if (a == "--fixed") {
            // The digit check must come first, because std::stoi throws on text without a number.
            if (AllDigits(v, 3) && std::stoi(v) >= 1 && std::stoi(v) <= 240) out.fixedFps = std::stoi(v);
            else out.warnings.push_back("--fixed takes frames per second from 1 to 240; ignored");
        } else {
            out.warnings.push_back("unknown switch " + a + "; ignored");
        }
    }
    return out;
}
