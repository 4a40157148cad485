#pragma once
// The local wall clock of the system, to the millisecond, plus an offset that a test or the
// headless driver can move forward to let time pass without waiting.
#include "Engine/Services.h"

class SystemClock final : public LocalClock {
public:
    DateTime Now() override;
    // Moves the clock forward; a negative amount is refused (std::invalid_argument).
    void Advance(double seconds);
    double Offset() const { return offsetSeconds_; }

private:
    double offsetSeconds_ = 0;
};
