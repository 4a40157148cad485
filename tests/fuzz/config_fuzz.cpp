// The designers' configuration loader on any text: it either refuses with a StaticDataError, naming
// what is wrong, or gives a configuration that keeps every limit the game relies on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Scripts/Data/StaticData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    StaticData config;
    try {
        config = StaticData::Parse(text);
    } catch (const StaticDataError& e) {
        if (std::string_view(e.what()).empty()) {
            std::fprintf(stderr, "config fuzz: a refusal says nothing\n");
            std::abort();
        }
        return 0;
    }
    try {
        Validate(config);
    } catch (const StaticDataError& e) {
        std::fprintf(stderr, "config fuzz: accepted, then refused: %s\n", e.what());
        std::abort();
    }
    return 0;
}
