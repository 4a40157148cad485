#include "Engine/ExactMath.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace exact {
namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr double kPiHi = 3.14159265358979311600e+00, kPiLo = 1.22464679914735320717e-16;
constexpr double kPio2Hi = 1.57079632679489655800e+00, kPio2Lo = 6.12323399573676603587e-17;
constexpr double kLn2Hi = 6.93147180559945286227e-01, kLn2Lo = 2.31904681384629955842e-17;

// pi/2 in three pieces, the first two of 33 bits, so that n times each is exact for |n| < 2^20.
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kPio2Part1 = 1.57079632673412561417e+00;
constexpr double kPio2Part2 = 6.07710050630396597660e-11;
constexpr double kPio2Part3 = 2.02226624879595063154e-21;

// Minimax polynomials on [-pi/4, pi/4] (Sun's fdlibm coefficients, errors below 2^-58).
double SinKernel(double x) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x + z * x * (S1 + z * r);
}

double CosKernel(double x) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03, C3 = 2.48015872894767294178e-05,
                     C4 = -2.75573143513906633035e-07, C5 = 2.08757232129817482790e-09,
                     C6 = -1.13596475577881948265e-11;
    const double z = x * x, w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z, one = 1.0 - hz;
    // 1 - hz rounded, plus what the rounding lost, keeps the last bits of cos near 1.
    return one + (((1.0 - one) - hz) + z * r);
}

// The nearest integer, ties to even, for |x| < 2^51: adding 1.5 * 2^52 leaves no bits below the
// units. One addition and one subtraction, where nearbyint is a library call on some targets.
double RoundToInteger(double x) { return (x + 0x1.8p52) - 0x1.8p52; }

// x minus the nearest multiple n of pi/2, and n mod 4.
double ReduceQuarterTurns(double x, int& quadrant) {
    // Far out the angle means nothing; a remainder that is the same everywhere is all that is asked.
    if (std::fabs(x) >= 0x1p30) x = std::fmod(x, 2 * kPiHi);
    const double n = RoundToInteger(x * kTwoOverPi);
    quadrant = static_cast<int>(static_cast<long long>(n) & 3);
    return ((x - n * kPio2Part1) - n * kPio2Part2) - n * kPio2Part3;
}

void SinCosDouble(float x, double& s, double& c) {
    if (!std::isfinite(x)) {
        s = c = kNaN;
        return;
    }
    if (x == 0) {  // the reduction would lose the sign of -0
        s = x, c = 1;
        return;
    }
    int quadrant = 0;
    const double r = std::fabs(x) <= 0.785398163f ? double(x) : ReduceQuarterTurns(x, quadrant);
    const double sr = SinKernel(r), cr = CosKernel(r);
    switch (quadrant) {
        case 0: s = sr, c = cr; break;
        case 1: s = cr, c = -sr; break;
        case 2: s = -sr, c = -cr; break;
        default: s = -cr, c = sr; break;
    }
}

// (asin(x) - x) / x^3 on [0, 0.25], rational (fdlibm's coefficients).
double AsinRatio(double z) {
    constexpr double P0 = 1.66666666666666657415e-01, P1 = -3.25565818622400915405e-01, P2 = 2.01212532134862925881e-01,
                     P3 = -4.00555345006794114027e-02, P4 = 7.91534994289814532176e-04, P5 = 3.47933107596021167570e-05,
                     Q1 = -2.40339491173441421878e+00, Q2 = 2.02094576023350569471e+00,
                     Q3 = -6.88283971605453293030e-01, Q4 = 7.70381505559019352791e-02;
    const double p = z * (P0 + z * (P1 + z * (P2 + z * (P3 + z * (P4 + z * P5)))));
    const double q = 1.0 + z * (Q1 + z * (Q2 + z * (Q3 + z * Q4)));
    return p / q;
}

// atan of a finite double: reduced around 0, 1/2, 1, 3/2 or infinity, then a polynomial in t^2.
double Atan(double x) {
    constexpr double kHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                              1.57079632679489655800e+00};
    constexpr double kLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                              6.12323399573676603587e-17};
    constexpr double T[] = {3.33333333333329318027e-01,  -1.99999999998764832476e-01, 1.42857142725034663711e-01,
                            -1.11111104054623557880e-01, 9.09088713343650656196e-02,  -7.69187620504482999495e-02,
                            6.66107313738753120669e-02,  -5.83357013379057348645e-02, 4.97687799461593236017e-02,
                            -3.65315727442169155270e-02, 1.62858201153657823623e-02};
    const double a = std::fabs(x);
    int id = -1;
    double t = x;
    if (a >= 0x1p66) return std::copysign(kHi[3], x);
    if (a < 0x1p-27) return x;
    if (a >= 0.4375) {
        if (a < 0.6875) id = 0, t = (2 * a - 1) / (2 + a);
        else if (a < 1.1875) id = 1, t = (a - 1) / (a + 1);
        else if (a < 2.4375) id = 2, t = (a - 1.5) / (1 + 1.5 * a);
        else id = 3, t = -1 / a;
    }
    const double z = t * t, w = z * z;
    const double odd = z * (T[0] + w * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * T[10])))));
    const double even = w * (T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * T[9]))));
    if (id < 0) return x - x * (odd + even);
    const double r = kHi[id] - ((t * (odd + even) - kLo[id]) - t);
    return std::copysign(r, x);
}

// Double-double arithmetic (a value as an unevaluated sum hi + lo), from exact sums and products
// that need no fused multiply-add.
struct DD {
    double hi = 0, lo = 0;
};

constexpr DD QuickTwoSum(double a, double b) {  // |a| >= |b|
    const double s = a + b;
    return {s, b - (s - a)};
}

constexpr DD TwoSum(double a, double b) {
    const double s = a + b, bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

constexpr DD TwoProduct(double a, double b) {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    const double ta = kSplit * a, ah = ta - (ta - a), al = a - ah;
    const double tb = kSplit * b, bh = tb - (tb - b), bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

constexpr DD operator+(DD a, DD b) {
    DD s = TwoSum(a.hi, b.hi);
    const DD t = TwoSum(a.lo, b.lo);
    s = QuickTwoSum(s.hi, s.lo + t.hi);
    return QuickTwoSum(s.hi, s.lo + t.lo);
}
constexpr DD operator-(DD a) { return {-a.hi, -a.lo}; }
constexpr DD operator*(DD a, DD b) {
    const DD p = TwoProduct(a.hi, b.hi);
    return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}
constexpr DD operator*(DD a, double b) {
    const DD p = TwoProduct(a.hi, b);
    return QuickTwoSum(p.hi, p.lo + a.lo * b);
}
DD operator/(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    const DD r1 = a + -(b * q1);
    const double q2 = r1.hi / b.hi;
    const DD r2 = r1 + -(b * q2);
    return QuickTwoSum(q1, q2) + DD{r2.hi / b.hi, 0};
}

// 1/n to double-double precision.
constexpr DD Reciprocal(double n) {
    const double hi = 1.0 / n;
    const DD p = TwoProduct(hi, n);
    return {hi, ((1.0 - p.hi) - p.lo) / n};
}

// ln x for a finite x > 0: x = m 2^e with m near 1, ln m = 2 atanh(s), s = (m - 1) / (m + 1) and
// |s| < 0.172, whose series reaches 2^-100 by its 20th term.
DD Log(double x) {
    int e = 0;
    double m = std::frexp(x, &e);
    if (m < 0.70710678118654752440) m *= 2, --e;
    const DD s = DD{m - 1.0, 0} / TwoSum(m, 1.0);
    const DD s2 = s * s;
    // The terms past the 8th are below 2^-40 of the sum: plain doubles carry them.
    constexpr DD kOddReciprocals[] = {Reciprocal(1), Reciprocal(3),  Reciprocal(5),  Reciprocal(7),
                                      Reciprocal(9), Reciprocal(11), Reciprocal(13), Reciprocal(15)};
    double tail = 1.0 / 41;
    for (int k = 19; k >= 8; --k) tail = tail * s2.hi + 1.0 / (2 * k + 1);
    DD sum{tail, 0};
    for (int k = 7; k >= 0; --k) sum = sum * s2 + kOddReciprocals[k];
    const DD lnM = s * sum * 2.0;
    const DD eLn2 = TwoProduct(e, kLn2Hi) + DD{e * kLn2Lo, 0};
    return eLn2 + lnM;
}

// e^t for |t| < 746: t = k ln 2 + r, e^r - 1 from its series at r / 256, squared back up eight
// times as e^2u - 1 = (e^u - 1)(e^u + 1), which keeps its relative precision; then 2^k.
double Exp(DD t) {
    if (t.hi > 709.8) return kInf;
    if (t.hi < -745.2) return 0;
    const double k = RoundToInteger(t.hi / kLn2Hi);
    const DD r = (t + -(TwoProduct(k, kLn2Hi) + DD{k * kLn2Lo, 0})) * 0x1p-8;
    const double r1 = r.hi;
    const double tail = 1.0 / 120 + r1 * (1.0 / 720 + r1 * (1.0 / 5040 + r1 * (1.0 / 40320 + r1 / 362880)));
    DD em1{tail, 0};
    constexpr DD kSixth = Reciprocal(6), kTwentyFourth = Reciprocal(24);
    em1 = em1 * r + kTwentyFourth;
    em1 = em1 * r + kSixth;
    em1 = em1 * r + DD{0.5, 0};
    em1 = em1 * r + DD{1, 0};
    em1 = em1 * r;
    for (int i = 0; i < 8; ++i) em1 = em1 * (em1 + DD{2, 0});
    const DD value = DD{1, 0} + em1;
    return std::ldexp(value.hi, static_cast<int>(k));
}

bool IsInteger(double y) { return std::floor(y) == y; }
bool IsOddInteger(double y) { return IsInteger(y) && std::fabs(y) < 0x1p53 && !IsInteger(y * 0.5); }

// a^n by squaring in double-double, each product good to about 2^-104: n up to 2^16 loses 32 of them.
double IntegerPower(double a, double n) {
    DD result{1, 0}, square{a, 0};
    for (auto bits = static_cast<uint32_t>(std::fabs(n));; square = square * square) {
        if (bits & 1) result = result * square;
        if ((bits >>= 1) == 0) break;
    }
    if (n < 0) result = DD{1, 0} / result;
    return result.hi;
}
}  // namespace

void SinCos(float x, float& sin, float& cos) {
    double s = 0, c = 0;
    SinCosDouble(x, s, c);
    sin = static_cast<float>(s);
    cos = static_cast<float>(c);
}

float Sin(float x) {
    float s = 0, c = 0;
    SinCos(x, s, c);
    return s;
}

float Cos(float x) {
    float s = 0, c = 0;
    SinCos(x, s, c);
    return c;
}

float Asin(float x) {
    const double a = std::fabs(x);
    if (!(a <= 1)) return static_cast<float>(kNaN);
    if (a < 0.5) return static_cast<float>(x + x * AsinRatio(double(x) * x));
    // asin a = pi/2 - 2 asin sqrt((1 - a) / 2)
    const double z = (1 - a) * 0.5, s = std::sqrt(z);
    const double r = kPio2Hi - (2 * (s + s * AsinRatio(z)) - kPio2Lo);
    return static_cast<float>(std::copysign(r, x));
}

float Atan2(float y, float x) {
    if (std::isnan(x) || std::isnan(y)) return static_cast<float>(kNaN);
    const double ay = std::fabs(y), ax = std::fabs(x);
    const bool left = std::signbit(x);
    double r = 0;
    if (ay == 0 || (std::isinf(ax) && !std::isinf(ay))) r = left ? kPiHi : 0;  // along the x axis
    else if (ax == 0 || (std::isinf(ay) && !std::isinf(ax))) r = kPio2Hi;      // along the y axis
    else if (std::isinf(ax)) r = left ? 3 * kPiHi / 4 : kPiHi / 4;             // both infinite
    else {
        r = Atan(ay / ax);
        if (left) r = (kPiHi - r) + kPiLo;
    }
    return static_cast<float>(std::signbit(y) ? -r : r);
}

double Pow(double x, double y) {
    if (y == 0 || x == 1) return 1;
    if (std::isnan(x) || std::isnan(y)) return kNaN;
    const bool odd = IsOddInteger(y);
    if (x == 0) {
        if (y < 0) return odd ? std::copysign(kInf, x) : kInf;
        return odd ? x : 0.0;
    }
    if (std::isinf(y)) {
        const double a = std::fabs(x);
        if (a == 1) return 1;
        return (a > 1) == (y > 0) ? kInf : 0.0;
    }
    if (std::isinf(x)) {
        const double magnitude = y > 0 ? kInf : 0.0;
        return x < 0 && odd ? -magnitude : magnitude;
    }
    if (x < 0 && !IsInteger(y)) return kNaN;
    const double a = std::fabs(x);
    double result = 0;
    // Past 2^900 the product with ln a (at least 2^-53 away from 0) is far beyond any result.
    if (std::fabs(y) > 0x1p900) result = (a > 1) == (y > 0) ? kInf : 0.0;
    else if (IsInteger(y) && std::fabs(y) <= 0x1p16 && (std::fabs(std::logb(a)) + 1) * std::fabs(y) < 900)
        result = IntegerPower(a, y);  // its squares stay far from overflow and underflow
    else result = Exp(Log(a) * y);
    return x < 0 && odd ? -result : result;
}

}  // namespace exact
