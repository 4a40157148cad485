#include "Scripts/MyUtils.h"

#include <cmath>

#include "Engine/App.h"
#include "Engine/NumberFormat.h"

namespace {

// 2^63: the first double above every int64.
constexpr double kInt64End = 9223372036854775808.0;

std::string Suffixed(double quotient, int decimals, const char* suffix, const Culture& culture) {
    return NumberFormat::Decimals(quotient, decimals, culture) + suffix;
}

// The two rows of the table that test the value as a double.
std::string ShrinkHuge(double v, const Culture& culture) {
    return Suffixed(v / 1e18, v >= 1e19 ? 1 : 2, "Qi", culture);
}

// Round half to even without depending on the floating-point rounding mode.
int64_t RoundHalfEven(double value) {
    double r = std::round(value);  // halves away from zero
    if (std::fabs(value - std::trunc(value)) == 0.5 && std::fmod(r, 2.0) != 0) r -= std::copysign(1.0, value);
    return static_cast<int64_t>(r);
}

}  // namespace

std::string xShrink::Shrink(double value) { return Shrink(value, MyUtils::CurrentCulture()); }

std::string xShrink::Shrink(double value, const Culture& culture) {
    if (std::isnan(value)) return "0";
    if (value >= kInt64End) {
        if (std::isinf(value)) return "\xE2\x88\x9E";
        return ShrinkHuge(value, culture);
    }
    if (value < -kInt64End) {
        if (std::isinf(value)) return "-\xE2\x88\x9E";
        return NumberFormat::Grouped(value, culture);
    }
    return ShrinkWorker(RoundHalfEven(value), culture);
}

std::string xShrink::ShrinkWorker(int64_t value) { return ShrinkWorker(value, MyUtils::CurrentCulture()); }

std::string xShrink::ShrinkWorker(int64_t value, const Culture& culture) {
    double v = static_cast<double>(value);
    if (v >= 1e18) return ShrinkHuge(v, culture);
    struct Row {
        int64_t above;  // the row applies when value > above
        double divisor;
        int decimals;
        const char* suffix;
    };
    static constexpr Row kRows[] = {
        {9999999999999999, 1e15, 1, "Qa"},
        {999999999999999, 1e15, 2, "Qa"},
        {9999999999999, 1e12, 1, "T"},
        {999999999999, 1e12, 2, "T"},
        {9999999999, 1e9, 1, "B"},
        {999999999, 1e9, 2, "B"},
        {99999999, 1e6, 1, "M"},
        {999999, 1e6, 2, "M"},
        {99999, 1e3, 1, "K"},
        {999, 1e3, 2, "K"},
    };
    for (const Row& row : kRows)
        if (value > row.above) return Suffixed(v / row.divisor, row.decimals, row.suffix, culture);
    return NumberFormat::Grouped(value, culture);
}

std::string xShrink::Format(double value) { return Format(value, MyUtils::CurrentCulture()); }

std::string xShrink::Format(double value, const Culture& culture) { return NumberFormat::Grouped(value, culture); }

std::string MyUtils::MoneyToString(double value) { return xShrink::Shrink(value); }

std::string MyUtils::MoneyToString(double value, const Culture& culture) { return xShrink::Shrink(value, culture); }

const std::string& MoneyTextCache::Get(double value) {
    const Culture& culture = MyUtils::CurrentCulture();
    if (culture_ == &culture && value_ == value) return text_;
    text_ = prefix_;
    text_ += xShrink::Shrink(value, culture);
    value_ = value;
    culture_ = &culture;
    return text_;
}

const Culture& MyUtils::CurrentCulture() {
    // The running app's culture, the device's in the shipped game.
    if (App* app = App::Current()) return app->culture();
    return Culture::EnUS();
}

namespace {
// Nodes exactly `depth` levels below `node`, in child order, until one has the name. Visiting each
// depth in turn gives the breadth-first order without a queue, so a lookup never allocates.
GameObject* FindAtDepth(GameObject* node, std::string_view name, int depth, bool& deeper) {
    if (depth == 0) {
        if (node->childCount() > 0) deeper = true;
        return node->name() == name ? node : nullptr;
    }
    for (GameObject* child : node->children())
        if (GameObject* found = FindAtDepth(child, name, depth - 1, deeper)) return found;
    return nullptr;
}
}  // namespace

GameObject* MyUtils::FindDeepChild(GameObject* aParent, std::string_view aName) {
    if (!aParent) return nullptr;
    for (int depth = 0;; ++depth) {
        bool deeper = false;
        if (GameObject* found = FindAtDepth(aParent, aName, depth, deeper)) return found;
        if (!deeper) return nullptr;
    }
}
