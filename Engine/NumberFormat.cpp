#include "Engine/NumberFormat.h"

#include <array>
#include <cmath>
#include <stdexcept>

// Money text is written nearly every frame, so all the digit work happens in fixed buffers on the stack
// and the only heap use is the returned string itself, none at all for a text of up to 15 bytes.
namespace NumberFormat {
namespace {

// The longest exact expansion is that of a mantissa below 2^53 times 5^1074: 767 digits. Rounding pads
// it to at most 1074 decimals and a leading zero, and a carry may add one digit in front.
constexpr size_t kMaxExactDigits = 767;
constexpr size_t kMaxDigits = 1076;

// A run of digits kept right-aligned in a fixed buffer, so that leading zeros and a carry are put in
// front without moving anything.
class Digits {
public:
    Digits() { begin_ = end_ = buf_.data() + buf_.size(); }

    size_t size() const { return static_cast<size_t>(end_ - begin_); }
    char operator[](size_t i) const { return begin_[i]; }
    std::string_view view() const { return {begin_, size()}; }

    void Prepend(char c) {
        if (begin_ == buf_.data()) throw std::logic_error("number format: digit buffer too small");
        *--begin_ = c;
    }
    void PadTo(size_t n) {
        while (size() < n) Prepend('0');
    }
    void Truncate(size_t n) { end_ = begin_ + n; }

    // Adds one to the last digit, carrying to the left.
    void Increment() {
        for (char* p = end_; p-- != begin_;) {
            if (*p != '9') {
                ++*p;
                return;
            }
            *p = '0';
        }
        Prepend('1');
    }

private:
    std::array<char, kMaxDigits> buf_;
    char* begin_ = nullptr;
    char* end_ = nullptr;
};

// An unsigned whole number in base 10^9, least significant limb first: just enough arithmetic to
// write a double's exact value.
class BigDecimal {
public:
    explicit BigDecimal(uint64_t v) {
        do {
            Push(static_cast<uint32_t>(v % kBase));
            v /= kBase;
        } while (v != 0);
    }

    void Multiply(uint32_t factor) {
        uint64_t carry = 0;
        for (size_t i = 0; i < size_; ++i) {
            uint64_t p = static_cast<uint64_t>(limbs_[i]) * factor + carry;
            limbs_[i] = static_cast<uint32_t>(p % kBase);
            carry = p / kBase;
        }
        while (carry != 0) {
            Push(static_cast<uint32_t>(carry % kBase));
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

    // Most significant digit first, without leading zeros.
    void WriteTo(Digits& out) const {
        for (size_t i = 0; i + 1 < size_; ++i) {
            uint32_t limb = limbs_[i];
            for (int k = 0; k < 9; ++k, limb /= 10) out.Prepend(static_cast<char>('0' + limb % 10));
        }
        uint32_t top = limbs_[size_ - 1];
        do {
            out.Prepend(static_cast<char>('0' + top % 10));
            top /= 10;
        } while (top != 0);
    }

private:
    static constexpr uint32_t kBase = 1000000000;
    static constexpr size_t kMaxLimbs = (kMaxExactDigits + 8) / 9;

    void Push(uint32_t limb) {
        if (size_ == kMaxLimbs) throw std::logic_error("number format: more digits than a double has");
        limbs_[size_++] = limb;
    }

    std::array<uint32_t, kMaxLimbs> limbs_;
    size_t size_ = 0;
};

// Writes the exact value of |value| (0 for a non-finite one) and returns how many of the digits stand
// after the point.
int ExactInto(double value, Digits& out) {
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) {
        out.Prepend('0');
        return 0;
    }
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
        n.WriteTo(out);
        return 0;
    }
    // m * 2^-k is m * 5^k / 10^k: the digits of m * 5^k with k of them after the point.
    n.MultiplyPower(5, 1220703125u, 13, -exponent);
    n.WriteTo(out);
    return -exponent;
}

// The magnitude rounded to `maxDecimals` decimals, halves away from zero, into `s` with at least one
// integer digit and trailing zeros kept; returns the number of integer digits.
size_t Round(double value, int maxDecimals, Digits& s) {
    int decimals = ExactInto(value, s);
    if (decimals > maxDecimals) {
        s.PadTo(static_cast<size_t>(decimals) + 1);
        size_t keep = s.size() - static_cast<size_t>(decimals - maxDecimals);
        // On the exact expansion a half and anything above it both start with a 5 or more.
        bool up = s[keep] >= '5';
        s.Truncate(keep);
        decimals = maxDecimals;
        if (up) s.Increment();
    }
    s.PadTo(static_cast<size_t>(decimals) + 1);
    return s.size() - static_cast<size_t>(decimals);
}

bool AllZeros(std::string_view digits) { return digits.find_first_not_of('0') == std::string_view::npos; }

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-\xE2\x88\x9E" : "\xE2\x88\x9E";
}

std::string SignedGrouped(bool negative, std::string_view digits, const Culture& culture) {
    const std::string& separator = culture.groupSeparator;
    std::string out;
    out.reserve((negative ? 1 : 0) + digits.size() + (digits.size() - 1) / 3 * separator.size());
    if (negative) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// The decimal digits of |value|, in `buffer`.
std::string_view Magnitude(int64_t value, std::array<char, 20>& buffer) {
    uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char* end = buffer.data() + buffer.size();
    char* p = end;
    do {
        *--p = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0);
    return {p, static_cast<size_t>(end - p)};
}

std::string SignedPadded(int64_t value, size_t minDigits) {
    std::array<char, 20> buffer;
    std::string_view digits = Magnitude(value, buffer);
    size_t zeros = digits.size() < minDigits ? minDigits - digits.size() : 0;
    std::string out;
    out.reserve((value < 0 ? 1 : 0) + zeros + digits.size());
    if (value < 0) out += '-';
    out.append(zeros, '0');
    out += digits;
    return out;
}

[[noreturn]] void UnknownPattern(std::string_view pattern) {
    throw std::invalid_argument("number format \"" + std::string(pattern) + "\" is not one the game uses");
}

}  // namespace

ExactDecimal Exact(double value) {
    Digits s;
    int decimals = ExactInto(value, s);
    return {std::string(s.view()), decimals};
}

namespace {
// Money texts have at most three decimals and a magnitude well inside 2^53: then |value| * 10^decimals
// is m * 2^-k with m * 10^decimals within 64 bits, so rounding it is a shift and a look at the bits
// shifted out, the same decision the exact expansion makes. False when the value is outside that.
bool ScaledRounded(double value, uint64_t scale, uint64_t& rounded) {
    const double magnitude = std::fabs(value);
    if (!(magnitude < 9007199254740992.0)) return false;  // 2^53
    if (magnitude == 0) {
        rounded = 0;
        return true;
    }
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;  // magnitude = mantissa * 2^-shift
    if (shift <= 0) {
        rounded = static_cast<uint64_t>(magnitude) * scale;
        return true;
    }
    if (shift > 62) return false;
    const uint64_t scaled = mantissa * scale;  // below 2^63
    const uint64_t rest = scaled & ((uint64_t{1} << shift) - 1);
    rounded = (scaled >> shift) + (rest >= (uint64_t{1} << (shift - 1)) ? 1 : 0);
    return true;
}

// The sign, the integer's digits and, when it has any, the fraction after the separator.
std::string Joined(bool negative, std::string_view integer, std::string_view fraction, const Culture& culture) {
    std::string out;
    out.reserve((negative ? 1 : 0) + integer.size() +
                (fraction.empty() ? 0 : culture.decimalSeparator.size() + fraction.size()));
    if (negative) out += '-';
    out += integer;
    if (!fraction.empty()) {
        out += culture.decimalSeparator;
        out += fraction;
    }
    return out;
}
}  // namespace

std::string Decimals(double value, int maxDecimals, const Culture& culture) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (maxDecimals < 0) maxDecimals = 0;
    static constexpr uint64_t kScales[] = {1, 10, 100, 1000};
    uint64_t rounded = 0;
    if (maxDecimals <= 3 && ScaledRounded(value, kScales[maxDecimals], rounded)) {
        const uint64_t scale = kScales[maxDecimals];
        std::array<char, 20> integerBuffer;
        const std::string_view integer = Magnitude(static_cast<int64_t>(rounded / scale), integerBuffer);
        char fraction[3];
        size_t fractionSize = 0;
        uint64_t rest = rounded % scale;
        for (uint64_t unit = scale / 10; rest != 0; unit /= 10) {
            fraction[fractionSize++] = static_cast<char>('0' + rest / unit);
            rest %= unit;
        }
        return Joined(value < 0 && rounded != 0, integer, std::string_view(fraction, fractionSize), culture);
    }
    Digits s;
    size_t split = Round(value, maxDecimals, s);
    std::string_view integer = s.view().substr(0, split);
    std::string_view fraction = s.view().substr(split);
    fraction = fraction.substr(0, fraction.find_last_not_of('0') + 1);  // npos + 1 is 0
    // A value that rounds to zero is written without a sign.
    return Joined(value < 0 && !AllZeros(s.view()), integer, fraction, culture);
}

std::string Grouped(double value, const Culture& culture) {
    if (!std::isfinite(value)) return NonFinite(value);
    Digits s;
    Round(value, 0, s);
    return SignedGrouped(value < 0 && !AllZeros(s.view()), s.view(), culture);
}

std::string Grouped(int64_t value, const Culture& culture) {
    std::array<char, 20> buffer;
    return SignedGrouped(value < 0, Magnitude(value, buffer), culture);
}

std::string D2(int64_t value) { return SignedPadded(value, 2); }

std::string Format(double value, std::string_view pattern, const Culture& culture) {
    if (pattern == "0.##") return Decimals(value, 2, culture);
    if (pattern == "0.#") return Decimals(value, 1, culture);
    if (pattern == "#,0" || pattern == "N0") return Grouped(value, culture);
    UnknownPattern(pattern);
}

std::string FormatInteger(int64_t value, std::string_view pattern, const Culture& culture) {
    if (pattern == "0.##" || pattern == "0.#") return SignedPadded(value, 1);
    if (pattern == "#,0" || pattern == "N0") return Grouped(value, culture);
    if (pattern == "D2") return D2(value);
    UnknownPattern(pattern);
}

}  // namespace NumberFormat
