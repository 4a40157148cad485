// The save code's decoder past its checksum: the first two bytes are the size the code claims, the
// rest its compressed body, framed with the right checksum so that every case reaches the
// decompressor. It never crashes, and a save it accepts keeps the limits and comes back the same
// through a code of its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Scripts/Data/Progression.h"
#include "Scripts/Data/SaveCode.h"
#include "Scripts/Data/StaticData.h"
#include "tests/fuzz/FuzzCaps.h"

namespace {

const Progression& Tours() {
    static const Progression progression = [] {
        Progression p;
        p.Tour.MaxStars = 400;
        p.Milestones.push_back({"Coins100", "Catch 100 coins", MilestoneStat::CoinsCaught, 100, 1});
        return p;
    }();
    return progression;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // A little past the largest save, so the size check is crossed too.
    const size_t claimed = (size_t{data[0]} << 8 | data[1]) % (SaveCode::kMaxSaveLength + 64);
    const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
    const SaveCodeResult result = SaveCode::Decode(SaveCode::EncodeBody(body, claimed), FuzzCaps(), Tours());
    if (result.save.has_value() == !result.error.empty())
        Broken("save code", "a result is a save or a reason, never both");
    if (!result.save) return 0;
    const SaveCodeResult again =
        SaveCode::Decode(SaveCode::Encode(*result.save, result.progress.value_or(ProgressData{})), FuzzCaps(), Tours());
    if (!again.save || !(*again.save == *result.save))
        Broken("save code", "an accepted save does not come back the same");
    return 0;
}
