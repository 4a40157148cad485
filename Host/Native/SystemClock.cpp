/*
 * Now() starts from the frozen time or else the system's, adds the offset either way, and returns
 * calendar fields. Advance() is what raises that offset, so each later reading includes all
 * earlier advances.
 */
#include "Host/Native/SystemClock.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <stdexcept>

DateTime SystemClock::Now() {
    using namespace std::chrono;
    if (frozenStart_) return DateTime::FromSeconds(frozenStart_->ToSeconds() + offsetSeconds_);
    const auto now = system_clock::now() + duration_cast<system_clock::duration>(duration<double>(offsetSeconds_));
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
    // Whole seconds rounded down, so times before 1970 keep a non-negative millisecond part.
    const auto secs = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
    std::tm local{};
    if (!localtime_r(&secs, &local)) throw std::runtime_error("SystemClock: no local time");
    DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second reads as the second before it, so the text stays valid.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    // Rounding down keeps this between 0 and 999: ms = -1 gives secs = -((1 + 999) / 1000) = -1,
    // and -1 + 1000 = 999.
    t.millisecond = static_cast<int>(ms - static_cast<long long>(secs) * 1000);
    return t;
}

void SystemClock::Advance(double seconds) {
    // NaN fails the comparison and is refused with the negatives; zero passes. A refused call
    // leaves the offset unchanged.
    if (!(seconds >= 0) || !std::isfinite(seconds))
        throw std::invalid_argument("SystemClock::Advance: the clock only moves forward");
    if (seconds > kMaxOffset - offsetSeconds_)
        throw std::invalid_argument("SystemClock::Advance: past the last date the clock can show");
    offsetSeconds_ += seconds;
}
