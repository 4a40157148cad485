#pragma once
// A short buzz through navigator.vibrate where the browser has it (phones' Chrome and Firefox);
// elsewhere nothing happens.
#include "Engine/Services.h"

class WebHaptics : public Haptics {
public:
    void LightImpact() override;
};
