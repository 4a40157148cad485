/*
 * Compares the game's own sine, cosine, arcsine, arctangent and power with references that must
 * hold to the last bit. The float functions are measured against the C library's double results
 * rounded to float. Powers are measured against operations IEEE 754 defines exactly, against known
 * values, and against the library's pow with one unit in the last place allowed. Random sweeps use
 * fixed seeds, so a failure comes back on the next run, and separate tests cover zeros, infinities
 * and NaN.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "Engine/ExactMath.h"

namespace {
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float kInff = std::numeric_limits<float>::infinity();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Comparing bits is stricter than ==, which takes -0 and 0 for equal and never finds a NaN equal
// to itself. Callers must round to float first, or the double overload below is chosen.
uint32_t Bits(float f) {
    uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
uint64_t Bits(double d) {
    uint64_t b = 0;
    std::memcpy(&b, &d, sizeof b);
    return b;
}
// The same value, signed zeros told apart; any NaN is NaN.
bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || Bits(a) == Bits(b); }
// Neighbouring doubles of one sign have bit patterns that differ by 1, so the difference counts
// the steps between them. The smaller is taken from the larger because the subtraction is
// unsigned.
int64_t UlpsApart(double a, double b) {
    return static_cast<int64_t>(Bits(a) > Bits(b) ? Bits(a) - Bits(b) : Bits(b) - Bits(a));
}

// The C library's double functions are correctly rounded on these inputs, so rounding them to float is
// the float answer; ours must give it for every input, not within an ulp.
TEST(ExactMath, FloatFunctionsAreCorrectlyRounded) {
    std::mt19937 rng(25);
    // Angles up to 400 cover some 63 turns each way, so reduction to one turn is tested too. The
    // unit range is all that arcsine accepts, and the small one dwells near zero.
    std::uniform_real_distribution<float> angle(-400.f, 400.f), unit(-1.f, 1.f), small(-0.01f, 0.01f);
    for (int i = 0; i < 200000; ++i) {
        // Of every four values of x, one is from the unit range, one is small and two are wide
        // angles.
        const float x = i % 4 == 0 ? unit(rng) : i % 4 == 1 ? small(rng) : angle(rng);
        const float y = i % 3 == 0 ? small(rng) : angle(rng);
        const float u = i % 2 == 0 ? unit(rng) : small(rng);
        ASSERT_EQ(Bits(exact::Sin(x)), Bits(static_cast<float>(std::sin(double(x))))) << x;
        ASSERT_EQ(Bits(exact::Cos(x)), Bits(static_cast<float>(std::cos(double(x))))) << x;
        ASSERT_EQ(Bits(exact::Asin(u)), Bits(static_cast<float>(std::asin(double(u))))) << u;
        ASSERT_EQ(Bits(exact::Atan2(y, x)), Bits(static_cast<float>(std::atan2(double(y), double(x)))))
            << y << " " << x;
    }
    float s = 0, c = 0;
    // An angle far beyond the sweep above, some 15900 turns, where the joint function must still
    // give the same bits as the two single ones.
    exact::SinCos(1e5f, s, c);
    EXPECT_EQ(Bits(s), Bits(exact::Sin(1e5f)));
    EXPECT_EQ(Bits(c), Bits(exact::Cos(1e5f)));
}

TEST(ExactMath, FloatEdgesAsTheCLibraryHasThem) {
    // Members stand in the order atan2 takes its arguments, y first.
    struct Case {
        float y, x;
    };
    // Signed zeros and infinities pick the quadrant.
    for (Case k : {Case{0.f, 0.f},
                   {-0.f, 0.f},
                   {0.f, -0.f},
                   {-0.f, -0.f},
                   {0.f, -3.f},
                   {-0.f, -3.f},
                   {2.f, 0.f},
                   {-2.f, -0.f},
                   {kInff, kInff},
                   {-kInff, kInff},
                   {kInff, -kInff},
                   {-kInff, -kInff},
                   {1.f, kInff},
                   {-1.f, -kInff},
                   {kInff, 5.f},
                   {-kInff, -5.f},
                   {1e-30f, -1e30f},
                   {-1e30f, 1e-30f}})
        EXPECT_EQ(Bits(exact::Atan2(k.y, k.x)), Bits(std::atan2(k.y, k.x))) << k.y << " " << k.x;
    EXPECT_TRUE(std::isnan(exact::Atan2(kNaNf, 1.f)));
    EXPECT_TRUE(std::isnan(exact::Atan2(1.f, kNaNf)));

    // Sine and arcsine keep the sign of a zero, which only a comparison of bits can see.
    EXPECT_EQ(Bits(exact::Sin(-0.f)), Bits(-0.f));
    EXPECT_EQ(exact::Cos(0.f), 1.f);
    EXPECT_EQ(exact::Asin(1.f), std::asin(1.f));
    EXPECT_EQ(exact::Asin(-1.f), -std::asin(1.f));
    EXPECT_EQ(Bits(exact::Asin(-0.f)), Bits(-0.f));
    // 1.0000001f is the next float above 1, so the domain must end exactly at 1 with no tolerance.
    for (float bad : {1.0000001f, -2.f, kInff, kNaNf}) EXPECT_TRUE(std::isnan(exact::Asin(bad))) << bad;
    for (float bad : {kInff, -kInff, kNaNf}) {
        EXPECT_TRUE(std::isnan(exact::Sin(bad))) << bad;
        EXPECT_TRUE(std::isnan(exact::Cos(bad))) << bad;
    }
}

TEST(ExactMath, PowIsCorrectlyRoundedWhereIeeeSaysWhatThatIs) {
    std::mt19937_64 rng(25);
    std::uniform_real_distribution<double> base(1e-6, 1e6);
    for (int i = 0; i < 20000; ++i) {
        const double x = base(rng);
        // IEEE 754 requires square root, product and quotient to be correctly rounded, so each
        // right-hand side here is the one acceptable answer.
        ASSERT_EQ(exact::Pow(x, 0.5), std::sqrt(x)) << x;
        ASSERT_EQ(exact::Pow(x, 2), x * x) << x;
        ASSERT_EQ(exact::Pow(x, -1), 1 / x) << x;
        ASSERT_EQ(exact::Pow(x, 1), x) << x;
    }
    // Exact powers come out exact.
    EXPECT_EQ(exact::Pow(3, 20), 3486784401.0);
    // 10^22 is the last power of ten a double holds exactly: its odd factor 5^22, about 2.4e15,
    // still fits in 53 bits.
    EXPECT_EQ(exact::Pow(10, 22), 1e22);
    EXPECT_EQ(exact::Pow(2, 6), 64.0);
    // The smallest subnormal. Taking 1 over 2^1074 would overflow on the way and give 0.
    EXPECT_EQ(exact::Pow(2, -1074), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(exact::Pow(0.5, 3), 0.125);
    // A negative base is allowed with a whole exponent, and whether that is odd or even decides
    // the sign.
    EXPECT_EQ(exact::Pow(-2, 3), -8.0);
    EXPECT_EQ(exact::Pow(-2, 4), 16.0);
    // Where glibc's pow is half an ulp and a bit off: the speed price of Harbour at level 14, a level
    // price (15^3.5 and 1.6f^71, checked to 80 digits).
    EXPECT_EQ(exact::Pow(15, 3.5), 0x1.987a8ce394908p+13);
    // The base is the float nearest 1.6 widened to double, not the double 1.6, which would give
    // another result. Hex literals state the expected bits without a decimal conversion.
    EXPECT_EQ(exact::Pow(double(1.6f), 71), 0x1.1ab221e1023dap+48);
}

TEST(ExactMath, PowAgreesWithTheCLibraryButForItsLastHalfUlp) {
    std::mt19937_64 rng(26);
    // The ranges keep results finite and normal: the extreme, 1000 to the power of 100 or -100, is
    // 1e300 or 1e-300.
    std::uniform_real_distribution<double> base(1e-3, 1e3), exponent(-40, 40);
    std::uniform_int_distribution<int> whole(-100, 100);
    int same = 0;
    constexpr int kCount = 100000;
    for (int i = 0; i < kCount; ++i) {
        // Every other exponent whole, as the level prices' are: those are powered by squaring.
        const double x = base(rng), y = i % 2 ? exponent(rng) : whole(rng);
        const double ours = exact::Pow(x, y), theirs = std::pow(x, y);
        // Where the library misses the correct rounding slightly, it lands on the neighbouring
        // double, hence one step of tolerance.
        ASSERT_LE(UlpsApart(ours, theirs), 1) << x << " " << y;
        same += ours == theirs;
    }
    // More than 99800 of the 100000 must be equal, so being one step off has to stay rare.
    EXPECT_GT(same, kCount * 998 / 1000);
}

TEST(ExactMath, PowSpecialCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double x, y;
    };
    // The expected values come from std::pow. Among them, NaN to the 0 and 1 to the NaN are 1, -8
    // to a third is NaN, 10 to the 400 overflows to infinity, and bases just beside 1 run to
    // infinity or 0 under a huge exponent.
    for (Case k : {Case{nan, 0}, {1, nan},           {0, -3},
                   {-0.0, -3},   {-0.0, -2},         {0, 3},
                   {-0.0, 3},    {-0.0, 2.5},        {-1, kInf},
                   {0.5, kInf},  {0.5, -kInf},       {2, kInf},
                   {2, -kInf},   {kInf, -1},         {kInf, 2},
                   {-kInf, 3},   {-kInf, -3},        {-kInf, 2},
                   {-kInf, -2},  {-8, 1.0 / 3},      {nan, 2},
                   {2, nan},     {10, 400},          {10, -400},
                   {-10, 401},   {1.0000001, 1e300}, {0.9999999, 1e300},
                   {2, 1e308},   {0.5, -1e308}})
        EXPECT_TRUE(Same(exact::Pow(k.x, k.y), std::pow(k.x, k.y))) << k.x << " " << k.y;
}
}  // namespace
