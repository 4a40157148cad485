/*
 * Pins down the text that numbers turn into, by comparing literal expected strings with the
 * results of MyUtils, xShrink and NumberFormat. Two rounding rules are checked side by side: money
 * text first rounds to the nearest integer with ties to even, while NumberFormat rounds the exact
 * binary value with halves away from zero. Most cases sit in tables that a loop walks, printing
 * the failing value. Cultures are passed in explicitly, except where one test starts an App to see
 * its culture take effect. The last test compares the exact decimal expansion with printf.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Engine/App.h"
#include "Engine/NumberFormat.h"
#include "Scripts/MyUtils.h"

namespace {

// After the name come the decimal separator, then the group separator; kDeDE has these two the
// other way round.
const Culture kEnUS{"en-US", ".", ",", "M/d/yyyy h:mm:ss tt", "AM", "PM"};
const Culture kDeDE{"de-DE", ",", ".", "dd.MM.yyyy HH:mm:ss", "", ""};
// French groups with a narrow no-break space: a separator of more than one byte.
const Culture kFrFR{"fr-FR", ",", "\xE2\x80\xAF", "dd/MM/yyyy HH:mm:ss", "", ""};

struct MoneyCase {
    double value;
    const char* text;
};

TEST(MoneyToString, AbbreviatesByMagnitude) {
    // The suffix follows the size before the scaled number is rounded, so 999999 stays in
    // thousands as 1000K. Trailing zeros are dropped, and negative amounts are never abbreviated
    // here, only grouped.
    const MoneyCase cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1K"},
        {1500, "1.5K"},
        {99999, "100K"},  // 99.999 to two decimals is 100.00
        {100000, "100K"},
        {123456, "123.5K"},
        {999999, "1000K"},  // not 1M
        {1000000, "1M"},
        {99999999, "100M"},
        {100000000, "100M"},
        {123456789, "123.5M"},
        {999999999, "1000M"},
        {9999999999, "10B"},  // two decimals still below 10^10
        {12345678901, "12.3B"},
        {1e12, "1T"},
        {15e12, "15T"},
        {1e15, "1Qa"},
        {25e15, "25Qa"},
        {1e18, "1Qi"},
        {-2500, "-2,500"},
        {-999999, "-999,999"},
        {-1e12, "-1,000,000,000,000"},
    };
    for (const MoneyCase& c : cases) EXPECT_EQ(MyUtils::MoneyToString(c.value, kEnUS), c.text) << c.value;
}

TEST(MoneyToString, RoundsToTheEvenIntegerFirst) {
    // Ties go to the even neighbour, so 500.5 gives 500 and 501.5 gives 502. This happens before
    // the suffix is chosen: 999.5 becomes 1000 and so reads 1K.
    const MoneyCase cases[] = {
        {500.5, "500"}, {501.5, "502"}, {2.5, "2"},     {3.5, "4"},           {-2.5, "-2"},
        {-3.5, "-4"},   {999.5, "1K"},  {998.5, "998"}, {500.4999999, "500"}, {500.5000001, "501"},
    };
    for (const MoneyCase& c : cases) EXPECT_EQ(MyUtils::MoneyToString(c.value, kEnUS), c.text) << c.value;
}

TEST(MoneyToString, EndsOfTheIntegerRange) {
    // The minimum has no positive int64_t counterpart, so negating it to format the digits would
    // overflow.
    EXPECT_EQ(xShrink::ShrinkWorker(std::numeric_limits<int64_t>::max(), kEnUS), "9.22Qi");
    EXPECT_EQ(xShrink::ShrinkWorker(std::numeric_limits<int64_t>::min(), kEnUS), "-9,223,372,036,854,775,808");
    // -2^63 itself still converts; the largest double below 2^63 too.
    EXPECT_EQ(MyUtils::MoneyToString(-9223372036854775808.0, kEnUS), "-9,223,372,036,854,775,808");
    // Doubles just below 2^63 are 1024 apart, so this is 2^63 - 1024 and still fits int64_t.
    EXPECT_EQ(MyUtils::MoneyToString(std::nextafter(9223372036854775808.0, 0.0), kEnUS), "9.22Qi");
}

TEST(MoneyToString, BeyondTheIntegerRange) {
    const double inf = std::numeric_limits<double>::infinity();
    // The first value is 2^63, one more than int64_t can hold. Qi is the last suffix, so larger
    // amounts grow in front of it without group separators, as in 12300Qi. NaN reads as 0 and
    // infinity as its UTF-8 sign.
    const MoneyCase cases[] = {
        {9223372036854775808.0, "9.22Qi"},
        {9.3e18, "9.3Qi"},
        {1e19, "10Qi"},
        {1.234e19, "12.3Qi"},
        {99.96e18, "100Qi"},
        {1.5e20, "150Qi"},
        {1.23e22, "12300Qi"},
        {inf, "\xE2\x88\x9E"},
        {-inf, "-\xE2\x88\x9E"},
        {std::nan(""), "0"},
        {-1e19, "-10,000,000,000,000,000,000"},
    };
    for (const MoneyCase& c : cases) EXPECT_EQ(MyUtils::MoneyToString(c.value, kEnUS), c.text) << c.value;

    // The largest double: all its digits, and the suffix.
    std::string max = MyUtils::MoneyToString(DBL_MAX, kEnUS);
    EXPECT_EQ(max.substr(0, 6), "179769");
    EXPECT_EQ(max.substr(max.size() - 2), "Qi");
    // DBL_MAX has 309 digits before the point; dividing by 10^18 leaves 291, and the suffix adds
    // two characters.
    EXPECT_EQ(max.size(), 291u + 2u);
    // A group separator or an exponent would show up as a character outside this set.
    EXPECT_EQ(max.find_first_not_of("0123456789.Qi"), std::string::npos);
}

TEST(MoneyToString, UsesTheCulturesSeparators) {
    EXPECT_EQ(MyUtils::MoneyToString(1500, kDeDE), "1,5K");
    EXPECT_EQ(MyUtils::MoneyToString(123456789, kDeDE), "123,5M");
    EXPECT_EQ(MyUtils::MoneyToString(-2500, kDeDE), "-2.500");
    // The literal is split because a hex escape swallows every hex digit after it: \xAF followed
    // directly by 234 would be read as one escape.
    EXPECT_EQ(MyUtils::MoneyToString(-1234567, kFrFR),
              "-1\xE2\x80\xAF"
              "234\xE2\x80\xAF"
              "567");
    EXPECT_EQ(MyUtils::MoneyToString(1.5e20, kDeDE), "150Qi");
}

TEST(MoneyToString, FollowsTheRunningAppsCulture) {
    EXPECT_EQ(MyUtils::MoneyToString(1500), "1.5K");
    {
        AppOptions options;
        options.culture = "de-DE";
        // The culture applies only while this App lives; once the block ends, the checks below
        // expect en-US again.
        App app(options, AppServices{});
        EXPECT_EQ(MyUtils::MoneyToString(1500), "1,5K");
        EXPECT_EQ(xShrink::Format(-1234567.5), "-1.234.568");
    }
    EXPECT_EQ(MyUtils::MoneyToString(1500), "1.5K");
    // Equal addresses show that repeated calls refer to one object, not a fresh one each time.
    EXPECT_EQ(&MyUtils::CurrentCulture(), &MyUtils::CurrentCulture());
    EXPECT_EQ(MyUtils::CurrentCulture().name, "en-US");
}

// The decimals field is an upper limit, since trailing zeros are dropped. The grouping test reuses
// this struct and leaves it at 0.
struct DecimalsCase {
    double value;
    int decimals;
    const char* text;
};

TEST(NumberFormat, DecimalsRoundHalvesAwayFromZeroOnTheExactValue) {
    // A negative value that rounds to zero loses its sign. Near 1.2e17 doubles are 16 apart, so
    // 123456789012345678 is stored as, and printed as, 123456789012345680.
    const DecimalsCase cases[] = {
        // Exact halves: a printf would round these to even.
        {0.125, 2, "0.13"},
        {0.375, 2, "0.38"},
        {-0.125, 2, "-0.13"},
        {2.5, 0, "3"},
        {0.25, 1, "0.3"},
        {-0.75, 1, "-0.8"},
        // Written as halves but stored just below or above them.
        {2.675, 2, "2.67"},  // 2.67499999...
        {1.005, 2, "1"},     // 1.00499999...
        {9.995, 2, "9.99"},  // 9.99499999...
        {0.35, 1, "0.3"},    // 0.34999999...
        {0.45, 1, "0.5"},    // 0.45000000000000001...
        {1.0049999999999999, 2, "1"},
        // Carries, trailing zeros, the separator and the sign.
        {9.9951, 2, "10"},
        {99.96, 1, "100"},
        {1.5, 2, "1.5"},
        {2.0, 2, "2"},
        {1.10, 2, "1.1"},
        {0.001, 2, "0"},
        {-0.001, 2, "0"},
        {-0.0, 2, "0"},
        {0.995, 2, "0.99"},  // 0.99499999...
        {0.9951, 2, "1"},
        {5e-324, 2, "0"},
        {0.5, 0, "1"},
        // Large values keep every digit of the double, without groups.
        {123456789012345678.0, 2, "123456789012345680"},
        {1e22, 1, "10000000000000000000000"},
    };
    for (const DecimalsCase& c : cases)
        EXPECT_EQ(NumberFormat::Decimals(c.value, c.decimals, kEnUS), c.text) << c.value << " " << c.decimals;
    EXPECT_EQ(NumberFormat::Decimals(0.125, 2, kDeDE), "0,13");
    EXPECT_EQ(NumberFormat::Decimals(std::nan(""), 2, kEnUS), "NaN");
}

TEST(NumberFormat, GroupedRoundsAwayFromZeroAndGroupsByThree) {
    const DecimalsCase cases[] = {
        {0, 0, "0"},
        {12, 0, "12"},
        {123, 0, "123"},
        {1234, 0, "1,234"},
        {1234.5, 0, "1,235"},
        {-1234.5, 0, "-1,235"},
        {123456, 0, "123,456"},
        {-0.4, 0, "0"},
        {0.5, 0, "1"},
        {1e21, 0, "1,000,000,000,000,000,000,000"},
    };
    // Grouped and the patterns N0 and #,0 must agree on every row.
    for (const DecimalsCase& c : cases) {
        EXPECT_EQ(NumberFormat::Grouped(c.value, kEnUS), c.text) << c.value;
        EXPECT_EQ(NumberFormat::Format(c.value, "N0", kEnUS), c.text) << c.value;
        EXPECT_EQ(NumberFormat::Format(c.value, "#,0", kEnUS), c.text) << c.value;
    }
    EXPECT_EQ(NumberFormat::Grouped(int64_t{-1000}, kEnUS), "-1,000");
    // Going through a double would turn the final 807 into 808, so the integer must be formatted
    // as an integer.
    EXPECT_EQ(NumberFormat::Grouped(std::numeric_limits<int64_t>::max(), kDeDE), "9.223.372.036.854.775.807");
    EXPECT_EQ(NumberFormat::Grouped(-std::numeric_limits<double>::infinity(), kEnUS), "-\xE2\x88\x9E");
    EXPECT_EQ(xShrink::Format(1234567.89, kEnUS), "1,234,568");
}

TEST(NumberFormat, D2PadsToTwoDigits) {
    EXPECT_EQ(NumberFormat::D2(0), "00");
    EXPECT_EQ(NumberFormat::D2(5), "05");
    EXPECT_EQ(NumberFormat::D2(59), "59");
    EXPECT_EQ(NumberFormat::D2(100), "100");
    // The width counts digits only, so the sign comes on top of the two.
    EXPECT_EQ(NumberFormat::D2(-5), "-05");
    EXPECT_EQ(NumberFormat::D2(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(NumberFormat::FormatInteger(7, "D2", kEnUS), "07");
}

TEST(NumberFormat, PatternsByName) {
    EXPECT_EQ(NumberFormat::Format(1.25, "0.#", kEnUS), "1.3");
    EXPECT_EQ(NumberFormat::Format(1.255, "0.##", kEnUS), "1.25");  // 1.25499999...
    EXPECT_EQ(NumberFormat::FormatInteger(-1234, "0.##", kEnUS), "-1234");
    EXPECT_EQ(NumberFormat::FormatInteger(-1234, "#,0", kEnUS), "-1,234");
    // D2 is accepted for integers only, and a pattern that is not known throws instead of falling
    // back to a default.
    EXPECT_THROW(NumberFormat::Format(1.0, "D2", kEnUS), std::invalid_argument);
    EXPECT_THROW(NumberFormat::Format(1.0, "0.000", kEnUS), std::invalid_argument);
    EXPECT_THROW(NumberFormat::FormatInteger(1, "C", kEnUS), std::invalid_argument);
}

TEST(NumberFormat, ExactExpansion) {
    // The digits carry no point, sign or leading zeros; decimals tells how many of them lie after
    // the point. The smallest double, 2^-1074, therefore needs 1074 decimals.
    NumberFormat::ExactDecimal tenth = NumberFormat::Exact(0.1);
    EXPECT_EQ(tenth.digits, "1000000000000000055511151231257827021181583404541015625");
    EXPECT_EQ(tenth.decimals, 55);
    NumberFormat::ExactDecimal tiny = NumberFormat::Exact(5e-324);
    EXPECT_EQ(tiny.decimals, 1074);
    EXPECT_EQ(tiny.digits.substr(0, 6), "494065");
    EXPECT_EQ(NumberFormat::Exact(-1.5).digits, "15");
    EXPECT_EQ(NumberFormat::Exact(0.0).digits, "0");

    // Against glibc's printf, which writes the exact value when given enough decimals.
    std::mt19937_64 rng(7);
    std::vector<double> values = {DBL_MAX, DBL_MIN, 1e-310, 0.3, 2.0 / 3.0, 4503599627370497.5};
    // Random bit patterns spread over the whole exponent range, which uniform random values would
    // not. Patterns that are infinity or NaN are skipped, and the fixed seed repeats the same
    // values.
    for (int i = 0; i < 300; ++i) {
        uint64_t bits = rng();
        double d;
        static_assert(sizeof d == sizeof bits);
        std::memcpy(&d, &bits, sizeof d);
        if (std::isfinite(d)) values.push_back(d);
    }
    // Room for the longest outputs: 309 digits for DBL_MAX, or about 1076 characters for the
    // smallest values.
    std::vector<char> buffer(2000);
    for (double v : values) {
        NumberFormat::ExactDecimal x = NumberFormat::Exact(v);
        std::snprintf(buffer.data(), buffer.size(), "%.*f", x.decimals, std::fabs(v));
        std::string printed = buffer.data();
        printed.erase(std::remove(printed.begin(), printed.end(), '.'), printed.end());
        // Strips leading zeros but keeps at least one character: for all zeros the search returns
        // npos, and the minimum then leaves a single 0.
        printed.erase(0, std::min(printed.find_first_not_of('0'), printed.size() - 1));
        ASSERT_EQ(x.digits, printed) << v;
    }
}

}  // namespace
