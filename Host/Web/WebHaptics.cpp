#include "Host/Web/WebHaptics.h"

#include <emscripten.h>

namespace {
constexpr int kLightImpactMs = 10;

EM_JS(void, busker_vibrate, (int ms), {
    try {
        if (navigator.vibrate) navigator.vibrate(ms);
    } catch (e) {}
});
}  // namespace

void WebHaptics::LightImpact() { busker_vibrate(kLightImpactMs); }
