#pragma once
// Short money text with magnitude suffixes, and the culture whose separators it uses.
#include <cstdint>
#include <string>
#include <string_view>

#include "Engine/Culture.h"

class GameObject;

class xShrink {
public:
    // Rounds to a 64-bit integer (halves to even), then ShrinkWorker. Values past the integer range
    // still give a text: large ones keep the "Qi" suffix, +inf is "∞", NaN is "0", large negatives are
    // grouped in full.
    static std::string Shrink(double value);
    static std::string Shrink(double value, const Culture& culture);
    static std::string ShrinkWorker(int64_t value);
    static std::string ShrinkWorker(int64_t value, const Culture& culture);
    // "{0:N0}".
    static std::string Format(double value);
    static std::string Format(double value, const Culture& culture);
};

class MyUtils {
public:
    static std::string MoneyToString(double value);
    static std::string MoneyToString(double value, const Culture& culture);

    // The culture whose separators the money texts use: the running app's, en-US without one.
    static const Culture& CurrentCulture();

    // Breadth-first below and including `aParent`: a shallower match wins, then the first in child
    // order; nullptr when nothing has the name.
    static GameObject* FindDeepChild(GameObject* aParent, std::string_view aName);
};
