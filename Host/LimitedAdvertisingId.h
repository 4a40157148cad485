#pragma once
// Desktop and web have no advertising identifier; they answer as a phone with limited ad tracking
// does, with the all-zero identifier, so revenue reports still reach the endpoint.
#include "Engine/Services.h"

class LimitedAdvertisingId : public AdvertisingId {
public:
    std::optional<std::string> GetId() override { return std::string("00000000-0000-0000-0000-000000000000"); }
};
