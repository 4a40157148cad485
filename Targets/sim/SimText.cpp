/*
 * Formats amounts, durations and upgrades as short report text, with UpgradeText taking its price
 * from MoneyText.
 */
#include "Targets/sim/SimText.h"

#include <cmath>
#include <cstdio>

std::string MoneyText(double value) {
    if (!std::isfinite(value)) return "?";
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
    std::string text(digits);
    // Working from the right keeps later positions valid: 1234567 gets commas at 4, then 1.
    for (int i = static_cast<int>(text.size()) - 3; i > 0; i -= 3) text.insert(static_cast<size_t>(i), ",");
    return (value <= -0.5 ? "-" : "") + text;
}

std::string DurationText(double seconds) {
    char text[64];
    // Rounding before choosing units lets 3599.6 become "1 h 00 min".
    const long long s = std::llround(seconds);
    if (s < 3600) std::snprintf(text, sizeof text, "%lld min %02lld s", s / 60, s % 60);
    else std::snprintf(text, sizeof text, "%lld h %02lld min", s / 3600, s % 3600 / 60);
    return text;
}

std::string UpgradeText(int kind, int level, const std::string& world, double price) {
    return std::string(kUpgradeNames[kind]) + " " + std::to_string(level) + " in " + world + " (" + MoneyText(price) +
           ")";
}
