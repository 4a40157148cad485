/*
 * Converts between seconds counted from 1970, broken-down dates and the date texts of a small
 * table of cultures. FromSeconds and ToSeconds go through a day count, with the time of day as the
 * remainder. Formatting and parsing share one pattern walker, ForEachToken, which hands literals
 * and fields to a visitor, so both directions read a pattern the same way. FormatG checks its date
 * before writing, while ParseG collects the fields first and checks the result at the end.
 */
#include "Engine/Culture.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {
// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years here run from March to February, which puts the leap day last: 2000-02-29 counts as
    // day 365 of year 1999 and comes out as day 11016.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Division truncates toward zero, so a negative year is
    // shifted by 399 first to round down and keep yoe in 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. On the last day of an era, doe = 146096
    // gives 145999 / 365 = 399, where the plain division would give year 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March = 0, so 10 and 11 are January and February, which belong to the
    // next calendar year; the line for y adds that year back.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be in 1..12, since it indexes the table; callers test it earlier in the
// same condition.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Rounds toward minus infinity, where / alone truncates: FloorDiv(-1, 86400000) is -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Far beyond any clock, but small enough that milliseconds stay exact in a double.
constexpr double kMaxSeconds = 1e12;

// The fields a pattern may hold; anything but a letter between them is literal text.
enum class Field { Year4, Month, Month2, Day, Day2, Hour24, Hour24x2, Hour12, Hour12x2, Minute2, Second2, AmPm };

// A literal's text points into the pattern, so walking one allocates nothing.
struct Token {
    bool literal;
    // Meaningful only when literal is false; literal tokens carry Year4 as a filler, so a visitor
    // must test literal first.
    Field field;
    std::string_view text;
};

// Calls `visit` with each token of the pattern in turn.
template <typename Visit>
void ForEachToken(const std::string& pattern, Visit&& visit) {
    struct Letters {
        std::string_view letters;
        Field field;
    };
    // Longest first, so "MM" is not read as two "M".
    static constexpr Letters kFields[] = {
        {"yyyy", Field::Year4}, {"MM", Field::Month2},   {"M", Field::Month},    {"dd", Field::Day2},
        {"d", Field::Day},      {"HH", Field::Hour24x2}, {"H", Field::Hour24},   {"hh", Field::Hour12x2},
        {"h", Field::Hour12},   {"mm", Field::Minute2},  {"ss", Field::Second2}, {"tt", Field::AmPm},
    };
    const std::string_view all(pattern);
    // literalStart marks the first character not yet handed to visit; the literal run before a
    // field is flushed just ahead of that field.
    size_t literalStart = 0, i = 0;
    while (i < all.size()) {
        const char c = all[i];
        // Every field is letters; anything else is literal text.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            ++i;
            continue;
        }
        const Letters* found = nullptr;
        for (const Letters& entry : kFields) {
            // substr cuts itself short at the end of the pattern, so a long entry simply fails to
            // match there.
            if (all.substr(i, entry.letters.size()) == entry.letters) {
                found = &entry;
                break;
            }
        }
        // Any other letter would be a field we do not write; better to say so than to print it.
        if (found == nullptr)
            throw std::invalid_argument("date pattern \"" + pattern + "\": unsupported field at " + std::to_string(i));
        if (literalStart < i) visit(Token{true, Field::Year4, all.substr(literalStart, i - literalStart)});
        visit(Token{false, found->field, {}});
        i += found->letters.size();
        literalStart = i;
    }
    // Text after the last field has no field to flush it.
    if (literalStart < i) visit(Token{true, Field::Year4, all.substr(literalStart, i - literalStart)});
}

void AppendNumber(std::string& out, int value, int width) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const int count = static_cast<int>(end - digits);
    // Width is a minimum: 7 with width 2 gives "07", and width 0 adds no padding.
    if (count < width) out.append(static_cast<size_t>(width - count), '0');
    out.append(digits, static_cast<size_t>(count));
}

// Reads exactly `width` digits, or for width 0 one or two digits without a leading zero:
// the unpadded fields write no leading zero, so a text with one is not ours.
bool ReadNumber(std::string_view text, size_t& pos, int width, int& value) {
    auto isDigit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    size_t n = 0;
    if (width > 0) {
        while (static_cast<int>(n) < width && isDigit(pos + n)) ++n;
        if (static_cast<int>(n) != width) return false;
    } else {
        while (n < 2 && isDigit(pos + n)) ++n;
        if (n == 0 || (n == 2 && text[pos] == '0')) return false;
    }
    // A further digit means the number is too long for its field: "123" fails for width 2 instead
    // of being read as 12. pos and value are still unchanged at this point.
    if (isDigit(pos + n)) return false;
    value = 0;
    for (size_t k = 0; k < n; ++k) value = value * 10 + (text[pos + k] - '0');
    pos += n;
    return true;
}

}  // namespace

double DateTime::ToSeconds() const {
    const int64_t days = DaysFromCivil(year, month, day);
    const int64_t secs = days * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    return static_cast<double>(secs) + millisecond / 1000.0;
}

DateTime DateTime::FromSeconds(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxSeconds)
        throw std::invalid_argument("DateTime::FromSeconds: out of range");
    // Nearest millisecond, so ToSeconds and FromSeconds undo each other.
    const auto ms = static_cast<int64_t>(std::floor(seconds * 1000.0 + 0.5));
    // Rounding down keeps msOfDay in 0..86399999 before 1970 too: -0.5 s is -500 ms, so day -1 and
    // 86399500 ms, which reads 1969-12-31 23:59:59.500.
    const int64_t days = FloorDiv(ms, 86400000);
    int64_t msOfDay = ms - days * 86400000;
    DateTime t;
    int64_t y = 0;
    CivilFromDays(days, y, t.month, t.day);
    t.year = static_cast<int>(y);
    t.hour = static_cast<int>(msOfDay / 3600000);
    msOfDay %= 3600000;
    t.minute = static_cast<int>(msOfDay / 60000);
    msOfDay %= 60000;
    t.second = static_cast<int>(msOfDay / 1000);
    t.millisecond = static_cast<int>(msOfDay % 1000);
    return t;
}

const std::vector<Culture>& Culture::All() {
    // Built on the first call and constant afterwards, so the pointers and references that Find,
    // Get and EnUS return stay valid while the program runs.
    static const std::vector<Culture> table = {
        {"en-US", ".", ",", "M/d/yyyy h:mm:ss tt", "AM", "PM"},
        {"en-GB", ".", ",", "dd/MM/yyyy HH:mm:ss", "am", "pm"},
        {"de-DE", ",", ".", "dd.MM.yyyy HH:mm:ss", "", ""},
        {"fr-FR", ",", "\u202F", "dd/MM/yyyy HH:mm:ss", "", ""},
        {"ru-RU", ",", "\u00A0", "dd.MM.yyyy H:mm:ss", "", ""},
        {"ja-JP", ".", ",", "yyyy/MM/dd H:mm:ss", "午前", "午後"},
    };
    return table;
}

const Culture* Culture::Find(std::string_view name) {
    // The match is exact, including case: "en-us" is not found.
    for (const Culture& c : All())
        if (c.name == name) return &c;
    return nullptr;
}

const Culture& Culture::Get(std::string_view name) {
    if (const Culture* c = Find(name)) return *c;
    throw std::invalid_argument("unknown culture \"" + std::string(name) + "\"");
}

// Relies on en-US being the first row of the table.
const Culture& Culture::EnUS() { return All().front(); }

std::string Culture::FormatG(const DateTime& t) const {
    std::string out;
    FormatG(t, out);
    return out;
}

void Culture::FormatG(const DateTime& t, std::string& out) const {
    // The month is tested before DaysInMonth uses it as an index. Milliseconds are not checked, as
    // no field prints them. FromSeconds can produce years outside 1..9999, and those throw here.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
        t.second < 0 || t.second > 59)
        throw std::invalid_argument("Culture::FormatG: not a valid date and time");
    // A pattern that would throw does so before `out` is touched.
    ForEachToken(datePattern, [](const Token&) {});
    // Midnight and noon both show as 12, and 13 becomes 1; the designator tells the halves of the
    // day apart.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    out.clear();
    ForEachToken(datePattern, [&](const Token& token) {
        if (token.literal) {
            out += token.text;
            return;
        }
        switch (token.field) {
            case Field::Year4: AppendNumber(out, t.year, 4); break;
            case Field::Month: AppendNumber(out, t.month, 0); break;
            case Field::Month2: AppendNumber(out, t.month, 2); break;
            case Field::Day: AppendNumber(out, t.day, 0); break;
            case Field::Day2: AppendNumber(out, t.day, 2); break;
            case Field::Hour24: AppendNumber(out, t.hour, 0); break;
            case Field::Hour24x2: AppendNumber(out, t.hour, 2); break;
            case Field::Hour12: AppendNumber(out, hour12, 0); break;
            case Field::Hour12x2: AppendNumber(out, hour12, 2); break;
            case Field::Minute2: AppendNumber(out, t.minute, 2); break;
            case Field::Second2: AppendNumber(out, t.second, 2); break;
            case Field::AmPm: out += t.hour < 12 ? amDesignator : pmDesignator; break;
        }
    });
}

std::string Culture::FormatShortDate(const DateTime& t) const {
    // Every pattern of the table gives its date before the first space.
    Culture dateOnly = *this;
    // "M/d/yyyy h:mm:ss tt" becomes "M/d/yyyy". Without a space, find gives npos and the whole
    // pattern is kept.
    dateOnly.datePattern = datePattern.substr(0, datePattern.find(' '));
    DateTime midnight = t;
    // FormatG checks the time as well, so clearing it lets a valid date be written whatever its
    // time fields hold.
    midnight.hour = midnight.minute = midnight.second = 0;
    return dateOnly.FormatG(midnight);
}

std::optional<DateTime> Culture::ParseG(std::string_view text) const {
    DateTime t;
    // Stays -1 when the pattern has no 12-hour field; ReadNumber yields no negative value, so the
    // two cases cannot be confused.
    int hour12 = -1;
    std::optional<bool> pm;
    size_t pos = 0;
    bool ok = true;
    ForEachToken(datePattern, [&](const Token& token) {
        // The walk cannot be stopped early, so after a mismatch the remaining tokens are skipped.
        // An unsupported pattern letter still throws.
        if (!ok) return;
        if (token.literal) {
            // pos moves only past matched characters, so it never exceeds text.size() and substr
            // does not throw.
            ok = text.substr(pos, token.text.size()) == token.text;
            if (ok) pos += token.text.size();
            return;
        }
        switch (token.field) {
            case Field::Year4: ok = ReadNumber(text, pos, 4, t.year); break;
            case Field::Month: ok = ReadNumber(text, pos, 0, t.month); break;
            case Field::Month2: ok = ReadNumber(text, pos, 2, t.month); break;
            case Field::Day: ok = ReadNumber(text, pos, 0, t.day); break;
            case Field::Day2: ok = ReadNumber(text, pos, 2, t.day); break;
            case Field::Hour24: ok = ReadNumber(text, pos, 0, t.hour); break;
            case Field::Hour24x2: ok = ReadNumber(text, pos, 2, t.hour); break;
            case Field::Hour12: ok = ReadNumber(text, pos, 0, hour12); break;
            case Field::Hour12x2: ok = ReadNumber(text, pos, 2, hour12); break;
            case Field::Minute2: ok = ReadNumber(text, pos, 2, t.minute); break;
            case Field::Second2: ok = ReadNumber(text, pos, 2, t.second); break;
            case Field::AmPm: {
                // An empty designator could not be told apart from its partner.
                const std::string_view rest = text.substr(pos);
                if (!amDesignator.empty() && rest.substr(0, amDesignator.size()) == amDesignator) {
                    pm = false;
                    pos += amDesignator.size();
                } else if (!pmDesignator.empty() && rest.substr(0, pmDesignator.size()) == pmDesignator) {
                    // The designator may come before or after the hour in a pattern, so it is only
                    // noted here and applied after the walk.
                    pm = true;
                    pos += pmDesignator.size();
                } else {
                    ok = false;
                }
                break;
            }
        }
    });
    // Leftover text is a failure too, so a valid date followed by a space is refused.
    if (!ok || pos != text.size()) return std::nullopt;
    if (hour12 != -1) {
        // A 12-hour clock needs its designator to name an hour.
        if (!pm || hour12 < 1 || hour12 > 12) return std::nullopt;
        // 12 wraps to 0 before the half-day is added: 12 AM gives 0, 12 PM gives 12 and 1 PM gives
        // 13.
        t.hour = hour12 % 12 + (*pm ? 12 : 0);
    }
    // ReadNumber accepts digits without judging their range, so 31 February or month 13 is caught
    // here. Lower bounds for the time are not needed, as no sign is ever read.
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return std::nullopt;
    return t;
}
