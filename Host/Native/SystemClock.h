#pragma once
// The local wall clock of the system, to the millisecond, plus an offset that a test or the
// headless driver can move forward to let time pass without waiting.
#include <optional>

#include "Engine/Services.h"

class SystemClock final : public LocalClock {
public:
    DateTime Now() override;
    // Moves the clock forward; a negative amount is refused (std::invalid_argument).
    void Advance(double seconds);
    double Offset() const { return offsetSeconds_; }
    // From now on the clock reads `start` plus its offset and nothing of the system's time: a run that
    // moves it by its frames repeats to the millisecond.
    void Freeze(DateTime start) { frozenStart_ = start; }

private:
    double offsetSeconds_ = 0;
    std::optional<DateTime> frozenStart_;
};
