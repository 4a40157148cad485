// The fixed-buffer number formatting against the plain string-and-vector version it replaced, kept
// here as the reference: same text, byte for byte, over many random values.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Engine/NumberFormat.h"

namespace {

namespace reference {

// Holds an unsigned integer as base-1000000000 limbs, least significant first. There is at least
// one limb, and the last one is zero only for the number zero, so printing needs no trimming.
class BigDecimal {
public:
    // The do-while stores one limb even for 0, which ToString relies on when it reads the last
    // limb.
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
        // The carry can exceed one limb, since it stays just below the factor, which may be above
        // 1000000000. So this loops instead of pushing once.
        while (carry != 0) {
            limbs_.push_back(static_cast<uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }
    // Requires chunk to equal base to the power chunkExponent. For base 5 and exponent 30 it
    // multiplies twice by 5^13, then once by 5^4 = 625. The rest stays below chunk, so it fits 32
    // bits.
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
            // Every limb but the top one stands for exactly nine digits. Limbs {5, 1} print as
            // 1000000005; without the zeros they would give 15.
            out.append(9 - part.size(), '0');
            out += part;
        }
        return out;
    }

private:
    static constexpr uint32_t kBase = 1000000000;
    std::vector<uint32_t> limbs_;
};

// Writes the magnitude as mantissa * 2^exponent, then turns it into digits without any loss. For a
// negative exponent -k it uses m / 2^k = m * 5^k / 10^k: 0.375 is 3 / 2^3, so the digits are 3 *
// 125 = 375 with 3 decimals. The sign is dropped, and callers add it back.
NumberFormat::ExactDecimal Exact(double value) {
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) return {"0", 0};
    int exponent = 0;
    double fraction = std::frexp(value, &exponent);
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    // Removing factors of two keeps the count of decimals minimal. It stops at exponent 0, so
    // whole numbers keep their even mantissa; it ends because the mantissa is not zero here.
    while ((mantissa & 1) == 0 && exponent < 0) {
        mantissa >>= 1;
        ++exponent;
    }
    BigDecimal n(mantissa);
    if (exponent >= 0) {
        n.MultiplyPower(2, 1u << 31, 31, exponent);
        return {n.ToString(), 0};
    }
    n.MultiplyPower(5, 1220703125u, 13, -exponent);
    return {n.ToString(), -exponent};
}

// NaN has to be tested first: it compares false with 0 and would otherwise come out as positive
// infinity.
std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-\xE2\x88\x9E" : "\xE2\x88\x9E";
}

// Adds one to the last digit and carries leftwards: 199 becomes 200, and 99 grows to 100.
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

struct Rounded {
    std::string integer;
    std::string fraction;
    // Tells the callers to leave out the minus when a negative value has rounded to nothing.
    bool IsZero() const {
        return integer.find_first_not_of('0') == std::string::npos &&
               fraction.find_first_not_of('0') == std::string::npos;
    }
};

// Rounds the magnitude half away from zero. The digits are exact, so the first dropped one decides
// alone. For 0.125 and 2 decimals, 125 is padded to 0125, the last 5 is cut and 012 goes up to
// 013, giving 0 and 13.
Rounded Round(double value, int maxDecimals) {
    NumberFormat::ExactDecimal x = Exact(value);
    std::string& s = x.digits;
    auto padTo = [&s](size_t n) {
        if (s.size() < n) s.insert(0, n - s.size(), '0');
    };
    if (x.decimals > maxDecimals) {
        // Leaves at least one integer digit, so keep is at least 1 and Increment never gets an
        // empty string.
        padTo(static_cast<size_t>(x.decimals) + 1);
        size_t keep = s.size() - static_cast<size_t>(x.decimals - maxDecimals);
        bool up = s[keep] >= '5';
        s.resize(keep);
        x.decimals = maxDecimals;
        if (up) Increment(s);
    }
    padTo(static_cast<size_t>(x.decimals) + 1);
    // Counted from the right, so a carry that adds a digit lands in the integer part: 9.5 at 0
    // decimals becomes 10.
    size_t split = s.size() - static_cast<size_t>(x.decimals);
    return {s.substr(0, split), s.substr(split)};
}

std::string Group(const std::string& digits, const Culture& culture) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before a digit when a multiple of three digits remain: in 1234567,
        // before the 2 and the 5.
        if (i != 0 && (digits.size() - i) % 3 == 0) out += culture.groupSeparator;
        out += digits[i];
    }
    return out;
}

std::string Magnitude(int64_t value) {
    // Negating in unsigned arithmetic keeps the smallest int64_t valid, whose magnitude does not
    // fit the signed type.
    uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return std::to_string(m);
}

std::string Decimals(double value, int maxDecimals, const Culture& culture) {
    if (!std::isfinite(value)) return NonFinite(value);
    Rounded r = Round(value, maxDecimals < 0 ? 0 : maxDecimals);
    // Trailing zeros go, and a fraction of zeros only vanishes together with its separator: 2.50
    // becomes 2.5, 2.00 becomes 2.
    size_t end = r.fraction.find_last_not_of('0');
    r.fraction.resize(end == std::string::npos ? 0 : end + 1);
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

// The sign is added after the padding and does not count towards the two digits: -5 gives -05.
std::string D2(int64_t value) {
    std::string digits = Magnitude(value);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return (value < 0 ? "-" : "") + digits;
}

}  // namespace reference

// The last group separator takes several bytes, so code that assumes single-character separators
// fails here.
const Culture kCultures[] = {
    {"en-US", ".", ",", "M/d/yyyy h:mm:ss tt", "AM", "PM"},
    {"de-DE", ",", ".", "dd.MM.yyyy HH:mm:ss", "", ""},
    {"fr-FR", ",", "\xE2\x80\xAF", "dd/MM/yyyy HH:mm:ss", "", ""},
};

// Any bit pattern, money-sized amounts, and values on and next to the halves the rounding decides.
std::vector<double> SampleValues() {
    // A fixed seed repeats the same engine output on every run, so a mismatch can be reproduced.
    std::mt19937_64 rng(2024);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  5e-324,
                                  -5e-324,
                                  0.5,
                                  -0.5,
                                  0.005,
                                  0.995,
                                  9.995,
                                  999.995,
                                  1e15,
                                  9.5e18,
                                  1e300,
                                  -1e-300,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::nan("")};
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> power(-8, 22);
    for (int i = 0; i < 3000; ++i) {
        // Raw bits also reach subnormals, infinities and NaNs, which the distributions below do
        // not produce.
        uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
        double amount = unit(rng) * std::pow(10.0, power(rng));
        values.push_back(i % 2 ? amount : -amount);
        double half = std::floor(unit(rng) * 200000) / 200 + 0.0025;  // ...x.xx25 or ...x.xx75 and so on
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e30));
        // Whole amounts over a suffix's divisor, as the money texts write them.
        values.push_back(static_cast<double>(rng() % 100000000000000ULL) / std::pow(1000.0, 1 + i % 5));
    }
    return values;
}

TEST(NumberFormatCompare, DoublesMatchTheStringVersion) {
    // -1 checks that negative counts act as 0. No double has more than 1074 decimals, so 1100
    // never rounds, while 400 still cuts the tiniest values.
    const int decimals[] = {-1, 0, 1, 2, 3, 17, 400, 1100};
    for (double v : SampleValues()) {
        NumberFormat::ExactDecimal now = NumberFormat::Exact(v), before = reference::Exact(v);
        ASSERT_EQ(now.digits, before.digits) << v;
        ASSERT_EQ(now.decimals, before.decimals) << v;
        for (const Culture& culture : kCultures) {
            ASSERT_EQ(NumberFormat::Grouped(v, culture), reference::Grouped(v, culture)) << v;
            for (int d : decimals)
                ASSERT_EQ(NumberFormat::Decimals(v, d, culture), reference::Decimals(v, d, culture)) << v << " " << d;
        }
    }
}

TEST(NumberFormatCompare, IntegersMatchTheStringVersion) {
    std::mt19937_64 rng(99);
    std::vector<int64_t> values = {0,
                                   1,
                                   -1,
                                   9,
                                   10,
                                   -10,
                                   99,
                                   100,
                                   999,
                                   1000,
                                   -1000,
                                   std::numeric_limits<int64_t>::max(),
                                   std::numeric_limits<int64_t>::min()};
    // Shifting by a random amount spreads the values over all lengths; unshifted ones would nearly
    // all have 18 or more digits.
    std::uniform_int_distribution<int> bits(0, 63);
    for (int i = 0; i < 3000; ++i) {
        int64_t v = static_cast<int64_t>(rng() >> bits(rng));
        values.push_back(i % 2 ? v : -v);
    }
    for (int64_t v : values) {
        ASSERT_EQ(NumberFormat::D2(v), reference::D2(v)) << v;
        // For whole numbers this pattern must give plain digits, with no grouping and no decimal
        // separator.
        ASSERT_EQ(NumberFormat::FormatInteger(v, "0.##", kCultures[0]), (v < 0 ? "-" : "") + reference::Magnitude(v));
        for (const Culture& culture : kCultures)
            ASSERT_EQ(NumberFormat::Grouped(v, culture), reference::Grouped(v, culture)) << v;
    }
}

}  // namespace
