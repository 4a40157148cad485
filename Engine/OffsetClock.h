#pragma once
// A local clock that can be moved forward: the headless driver's `clock +SECONDS` and the time that
// passes between a close and a restart.
#include "Platform/Services.h"

class OffsetClock : public LocalClock {
public:
    explicit OffsetClock(LocalClock& base) : base_(base) {}
    DateTime Now() override { return DateTime::FromSeconds(base_.Now().ToSeconds() + offset_); }
    void Advance(double seconds) { offset_ += seconds; }
    double offset() const { return offset_; }
    void SetOffset(double seconds) { offset_ = seconds; }

private:
    LocalClock& base_;
    double offset_ = 0;
};
