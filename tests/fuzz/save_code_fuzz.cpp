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

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "save code fuzz: %s\n", what);
    std::abort();
}

const StaticData& Caps() {
    static const StaticData config = [] {
        StaticData d;
        d.WorldsStatic.resize(SaveData::kWorldCount);
        for (int i = 0; i < SaveData::kWorldCount; ++i) d.WorldsStatic[i].UpgradesStatic = {7 + i, 8 + i, 7 + i};
        return d;
    }();
    return config;
}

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
    const SaveCodeResult result = SaveCode::Decode(SaveCode::EncodeBody(body, claimed), Caps(), Tours());
    if (result.save.has_value() == !result.error.empty()) Broken("a result is a save or a reason, never both");
    if (!result.save) return 0;
    const SaveCodeResult again =
        SaveCode::Decode(SaveCode::Encode(*result.save, result.progress.value_or(ProgressData{})), Caps(), Tours());
    if (!again.save || !(*again.save == *result.save)) Broken("an accepted save does not come back the same");
    return 0;
}
