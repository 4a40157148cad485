#pragma once
// The browser's local wall clock (JS Date), to the millisecond.
#include "Engine/Services.h"

class WebClock : public LocalClock {
public:
    DateTime Now() override;
};
