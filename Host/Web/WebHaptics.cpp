/*
 * Gives a light tap by calling the browser's vibration function for 10 milliseconds, ignoring
 * errors it throws.
 */
#include "Host/Web/WebHaptics.h"

#include <emscripten.h>

namespace {
constexpr int kLightImpactMs = 10;

// clang-format off
EM_JS(void, busker_vibrate, (int ms), {
    try {
        if (navigator.vibrate) navigator.vibrate(ms);
    } catch (e) {
    }
});
// clang-format on
}  // namespace

void WebHaptics::LightImpact() { busker_vibrate(kLightImpactMs); }
