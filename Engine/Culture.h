#pragma once
// Cultures of our own table, the same on every target: separators for numbers and the general
// date-and-time pattern "G" (short date, then long time).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A local date and time, broken down, with millisecond precision.
struct DateTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;

    // Seconds since 1970-01-01 00:00:00 of the same (local) calendar; differences between two
    // values are elapsed seconds.
    double ToSeconds() const;
    static DateTime FromSeconds(double seconds);
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

class Culture {
public:
    std::string name;              // "en-US"
    std::string decimalSeparator;  // "."
    std::string groupSeparator;    // ","
    std::string datePattern;       // the "G" pattern, e.g. "M/d/yyyy h:mm:ss tt"
    std::string amDesignator, pmDesignator;

    // Known names: en-US, en-GB, de-DE, fr-FR, ru-RU, ja-JP. Unknown names give nullptr.
    static const Culture* Find(std::string_view name);
    // Throws std::invalid_argument naming the culture when it is not in the table.
    static const Culture& Get(std::string_view name);
    static const Culture& EnUS();
    static const std::vector<Culture>& All();

    // "G": the culture's general date-and-time text, to the second.
    std::string FormatG(const DateTime& t) const;
    // The same text into `out`, whose capacity it keeps; `out` is untouched when this throws.
    void FormatG(const DateTime& t, std::string& out) const;
    // "d": the culture's short date, the date part of its "G" pattern.
    std::string FormatShortDate(const DateTime& t) const;
    // Reads what FormatG writes; nullopt for anything else.
    std::optional<DateTime> ParseG(std::string_view text) const;
};
