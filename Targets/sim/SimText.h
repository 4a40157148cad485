#pragma once
// Short texts of the simulator's reports.
#include <string>

inline const char* const kUpgradeNames[3] = {"objects", "speed", "fans"};

// Whole coins with thousands separators: 1234567 -> "1,234,567".
std::string MoneyText(double value);
// Minutes and seconds, or hours and minutes: "4 min 05 s", "2 h 10 min".
std::string DurationText(double seconds);
// "speed 5 in Old Town (2,345)".
std::string UpgradeText(int kind, int level, const std::string& world, double price);
