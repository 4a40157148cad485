/*
 * Checks the text FormatGeneral makes of doubles at a given count of significant digits, and the
 * percent encoding UrlEncode makes of byte strings. One table is run at 15 digits twice, with the
 * US English separators and with a decimal-comma culture, so both texts of a row come from the
 * same value. The remaining cases try other digit counts, counts outside the accepted range, and
 * bytes such as zero and UTF-8 sequences.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Engine/GeneralFormat.h"
#include "Engine/UrlEncode.h"

namespace {
// A decimal-comma culture: the table's own once it has one.
Culture DecimalComma() {
    // Returned by value, so the caller owns its culture whichever branch made it.
    if (const Culture* de = Culture::Find("de-DE")) return *de;
    Culture c = Culture::EnUS();
    c.name = "de-DE";
    c.decimalSeparator = ",";
    c.groupSeparator = ".";
    return c;
}

struct Case {
    double value;
    const char* en;
    const char* de;
};

TEST(FormatGeneral, G15InBothSeparators) {
    const Case cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {1, "1", "1"},
        {-2.5, "-2.5", "-2,5"},
        {0.0123, "0.0123", "0,0123"},
        {0.0001, "0.0001", "0,0001"},
        {0.00012345, "0.00012345", "0,00012345"},
        {0.00001, "1E-05", "1E-05"},
        {0.00001234, "1.234E-05", "1,234E-05"},
        {-0.00001234, "-1.234E-05", "-1,234E-05"},
        {1.5e-300, "1.5E-300", "1,5E-300"},
        {123456789012345, "123456789012345", "123456789012345"},  // e = 14: still fixed
        {1e15, "1E+15", "1E+15"},                                 // e = 15: scientific
        {1234567890123456, "1.23456789012346E+15", "1,23456789012346E+15"},
        {0.1 + 0.2, "0.3", "0,3"},  // rounded to 15 digits
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {999999999999999.9, "1E+15", "1E+15"},  // rounding carries into the exponent
        {100, "100", "100"},
        {1e100, "1E+100", "1E+100"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN", "NaN"},
        {-std::numeric_limits<double>::infinity(), "-Infinity", "-Infinity"},
    };
    const Culture& en = Culture::EnUS();
    const Culture de = DecimalComma();
    for (const Case& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value, 15, en), c.en) << c.en;
        EXPECT_EQ(FormatGeneral(c.value, 15, de), c.de) << c.de;
    }
}

TEST(FormatGeneral, OtherDigitCounts) {
    const Culture& en = Culture::EnUS();
    EXPECT_EQ(FormatGeneral(0.1 + 0.2, 17, en), "0.30000000000000004");
    // 1234.5 has exponent 3, not below the 3 digits asked for, so it turns scientific; 123 has
    // exponent 2 and stays fixed.
    EXPECT_EQ(FormatGeneral(1234.5, 3, en), "1.23E+03");
    EXPECT_EQ(FormatGeneral(123, 3, en), "123");
    EXPECT_THROW(FormatGeneral(1, 0, en), std::invalid_argument);
    EXPECT_THROW(FormatGeneral(1, 18, en), std::invalid_argument);
}

TEST(UrlEncode, KeepsUnreservedAndEncodesEveryOtherByte) {
    EXPECT_EQ(UrlEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(UrlEncode("A & B=C"), "A%20%26%20B%3DC");
    EXPECT_EQ(UrlEncode("#?/+%"), "%23%3F%2F%2B%25");
    EXPECT_EQ(UrlEncode("1.5E+15"), "1.5E%2B15");
    // The letter ü is two bytes in UTF-8, C3 and BC, and each is encoded by itself.
    EXPECT_EQ(UrlEncode("Zürich"), "Z%C3%BCrich");
    // The length is given because a plain literal would end at the zero byte and lose the b.
    EXPECT_EQ(UrlEncode(std::string("a\0b", 3)), "a%00b");
    EXPECT_EQ(UrlEncode(""), "");
}
}  // namespace
