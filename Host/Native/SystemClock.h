#pragma once
// The local wall clock of the system, to the millisecond, plus an offset that a test or the
// headless driver can move forward to let time pass without waiting.
#include <optional>

#include "Engine/Services.h"

class SystemClock final : public LocalClock {
public:
    DateTime Now() override;
    // How far the clock may be moved in all: a century keeps every date a four-digit year and
    // inside what the system clock can count.
    static constexpr double kMaxOffset = 100 * 365.25 * 86400;

    // Moves the clock forward; a negative amount, or one past kMaxOffset in all, is refused
    // (std::invalid_argument).
    void Advance(double seconds);
    double Offset() const { return offsetSeconds_; }
    // From now on the clock reads `start` plus its offset and nothing of the system's time: a run that
    // moves it by its frames repeats to the millisecond.
    void Freeze(DateTime start) { frozenStart_ = start; }

private:
    double offsetSeconds_ = 0;
    std::optional<DateTime> frozenStart_;
};
