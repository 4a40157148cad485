#include "Platform/NumberFormat.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace NumberFormat {
namespace {

// An unsigned whole number in base 10^9, least significant limb first: just enough arithmetic to
// write a double's exact value.
class BigDecimal {
public:
    explicit BigDecimal(uint64_t v) {
        do {
            limbs_.push_back(static_cast<uint32_t>(v % kBase));
            v /= kBase;
        } while (v != 0);
    }

    void Multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs_) {
            uint64_t p = static_cast<uint64_t>(limb) * factor + carry;
            limb = static_cast<uint32_t>(p % kBase);
            carry = p / kBase;
        }
        while (carry != 0) {
            limbs_.push_back(static_cast<uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    // Multiplies by base^exponent in chunks that keep every product within 64 bits.
    void MultiplyPower(uint32_t base, uint32_t chunk, int chunkExponent, int exponent) {
        for (; exponent >= chunkExponent; exponent -= chunkExponent) Multiply(chunk);
        uint32_t rest = 1;
        for (; exponent > 0; --exponent) rest *= base;
        if (rest != 1) Multiply(rest);
    }

    std::string ToString() const {
        std::string out = std::to_string(limbs_.back());
        for (size_t i = limbs_.size() - 1; i-- > 0;) {
            std::string part = std::to_string(limbs_[i]);
            out.append(9 - part.size(), '0');
            out += part;
        }
        return out;
    }

private:
    static constexpr uint32_t kBase = 1000000000;
    std::vector<uint32_t> limbs_;
};

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-\xE2\x88\x9E" : "\xE2\x88\x9E";
}

// Adds one to the last digit of a digit string, carrying to the left.
void Increment(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The magnitude rounded to `maxDecimals` decimals, halves away from zero; the split into integer digits
// and decimal digits (trailing zeros kept).
struct Rounded {
    std::string integer;
    std::string fraction;
    bool IsZero() const { return integer.find_first_not_of('0') == std::string::npos &&
                                 fraction.find_first_not_of('0') == std::string::npos; }
};

Rounded Round(double value, int maxDecimals) {
    ExactDecimal x = Exact(value);
    std::string& s = x.digits;
    auto padTo = [&s](size_t n) {
        if (s.size() < n) s.insert(0, n - s.size(), '0');
    };
    if (x.decimals > maxDecimals) {
        padTo(static_cast<size_t>(x.decimals) + 1);
        size_t keep = s.size() - static_cast<size_t>(x.decimals - maxDecimals);
        // On the exact expansion a half and anything above it both start with a 5 or more.
        bool up = s[keep] >= '5';
        s.resize(keep);
        x.decimals = maxDecimals;
        if (up) Increment(s);
    }
    padTo(static_cast<size_t>(x.decimals) + 1);
    size_t split = s.size() - static_cast<size_t>(x.decimals);
    return {s.substr(0, split), s.substr(split)};
}

std::string Group(const std::string& digits, const Culture& culture) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 * culture.groupSeparator.size());
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += culture.groupSeparator;
        out += digits[i];
    }
    return out;
}

std::string Magnitude(int64_t value) {
    uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return std::to_string(m);
}

[[noreturn]] void UnknownPattern(std::string_view pattern) {
    throw std::invalid_argument("number format \"" + std::string(pattern) + "\" is not one the game uses");
}

}  // namespace

ExactDecimal Exact(double value) {
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) return {"0", 0};
    int exponent = 0;
    double fraction = std::frexp(value, &exponent);
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    while ((mantissa & 1) == 0 && exponent < 0) {
        mantissa >>= 1;
        ++exponent;
    }
    BigDecimal n(mantissa);
    if (exponent >= 0) {
        n.MultiplyPower(2, 1u << 31, 31, exponent);
        return {n.ToString(), 0};
    }
    // m * 2^-k is m * 5^k / 10^k: the digits of m * 5^k with k of them after the point.
    n.MultiplyPower(5, 1220703125u, 13, -exponent);
    return {n.ToString(), -exponent};
}

std::string Decimals(double value, int maxDecimals, const Culture& culture) {
    if (!std::isfinite(value)) return NonFinite(value);
    Rounded r = Round(value, maxDecimals < 0 ? 0 : maxDecimals);
    size_t end = r.fraction.find_last_not_of('0');
    r.fraction.resize(end == std::string::npos ? 0 : end + 1);
    // A value that rounds to zero is written without a sign.
    std::string out = value < 0 && !r.IsZero() ? "-" : "";
    out += r.integer;
    if (!r.fraction.empty()) out += culture.decimalSeparator + r.fraction;
    return out;
}

std::string Grouped(double value, const Culture& culture) {
    if (!std::isfinite(value)) return NonFinite(value);
    Rounded r = Round(value, 0);
    return (value < 0 && !r.IsZero() ? "-" : "") + Group(r.integer, culture);
}

std::string Grouped(int64_t value, const Culture& culture) {
    return (value < 0 ? "-" : "") + Group(Magnitude(value), culture);
}

std::string D2(int64_t value) {
    std::string digits = Magnitude(value);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return (value < 0 ? "-" : "") + digits;
}

std::string Format(double value, std::string_view pattern, const Culture& culture) {
    if (pattern == "0.##") return Decimals(value, 2, culture);
    if (pattern == "0.#") return Decimals(value, 1, culture);
    if (pattern == "#,0" || pattern == "N0") return Grouped(value, culture);
    UnknownPattern(pattern);
}

std::string FormatInteger(int64_t value, std::string_view pattern, const Culture& culture) {
    if (pattern == "0.##" || pattern == "0.#") return (value < 0 ? "-" : "") + Magnitude(value);
    if (pattern == "#,0" || pattern == "N0") return Grouped(value, culture);
    if (pattern == "D2") return D2(value);
    UnknownPattern(pattern);
}

}  // namespace NumberFormat
