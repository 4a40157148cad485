#pragma once
// What the save's fuzz targets share: a stop that names the broken promise, and upgrade caps that
// differ in every world and kind, so a cap applied to the wrong one shows.
#include <cstdio>
#include <cstdlib>

#include "Scripts/Data/SaveData.h"
#include "Scripts/Data/StaticData.h"

[[noreturn]] inline void Broken(const char* target, const char* what) {
    std::fprintf(stderr, "%s fuzz: %s\n", target, what);
    std::abort();
}

inline const StaticData& FuzzCaps() {
    static const StaticData config = [] {
        StaticData d;
        d.WorldsStatic.resize(SaveData::kWorldCount);
        for (int i = 0; i < SaveData::kWorldCount; ++i) d.WorldsStatic[i].UpgradesStatic = {7 + i, 8 + i, 7 + i};
        return d;
    }();
    return config;
}
