/*
 * Reads the browser's local time from a single Date into seven ints, which Now() copies by
 * position, so the script's field order and the indices here must agree.
 */
#include "Host/Web/WebClock.h"

#include <emscripten.h>

namespace {
// clang-format off
EM_JS(void, busker_local_now, (int* out), {
    var d = new Date();
    var fields = [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(),
                  d.getSeconds(), d.getMilliseconds()];
    for (var i = 0; i < 7; i++) HEAP32[(out >> 2) + i] = fields[i];
});
// clang-format on
}  // namespace

DateTime WebClock::Now() {
    int f[7] = {};
    busker_local_now(f);
    DateTime t;
    t.year = f[0];
    // Already 1 to 12: the script adds one to Date's zero-based month.
    t.month = f[1];
    t.day = f[2];
    t.hour = f[3];
    t.minute = f[4];
    t.second = f[5];
    t.millisecond = f[6];
    return t;
}
