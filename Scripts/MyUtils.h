#pragma once
// Short money text with magnitude suffixes, and the culture whose separators it uses.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

// A money text that is written again only when its value or the culture changes: most coins of a
// run pay the same, and the purse's label is asked for far more often than it changes.
class MoneyTextCache {
public:
    explicit MoneyTextCache(std::string prefix = {}) : prefix_(std::move(prefix)) {}

    // The prefix and then MyUtils::MoneyToString(value), valid until the next call.
    const std::string& Get(double value);

private:
    std::string prefix_;
    std::string text_;
    double value_ = 0;
    const Culture* culture_ = nullptr;  // none yet: the first call writes the text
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
