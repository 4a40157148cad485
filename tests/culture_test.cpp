/*
 * Checks dates, their conversion to and from seconds, and the way cultures write and read them,
 * along with a clock that can be moved forward. The calendar tests compare DateTime with known
 * instants and with a day-by-day walk that counts the months on its own. The culture tests look
 * entries up by name, then treat FormatG and ParseG as strict inverses: what one writes the other
 * must read back, and near misses must be turned down. Apart from the clock test, which reads the
 * real time, inputs are fixed, and the tests pass no state to one another.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

#include "Host/Native/SystemClock.h"
#include "Engine/Culture.h"

namespace {
// Nothing is checked here, so an impossible date such as At(2023, 2, 29) can be built, which the
// tests of FormatG's refusals need.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) { return {y, mo, d, h, mi, s, ms}; }

// --- Seconds and the calendar ------------------------------------------------------------------

TEST(DateTime, KnownInstantsConvertBothWays) {
    struct Case {
        DateTime t;
        double seconds;
    };
    // Seconds count from 1970-01-01. The row with -0.5 has to give the last half second of 1969,
    // so splitting into days must round down and not toward zero. The year 9999 row can still hold
    // its milliseconds, since doubles of that size are about 0.00003 apart.
    const Case cases[] = {
        {At(1970, 1, 1), 0},
        {At(2000, 3, 1), 951868800},
        {At(2024, 1, 5, 13, 5, 9), 1704459909},
        {At(1969, 12, 31, 23, 59, 59, 500), -0.5},
        {At(1, 1, 1), -62135596800.0},
        {At(9999, 12, 31, 23, 59, 59, 999), 253402300799.999},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.t.ToSeconds(), c.seconds) << c.seconds;
        EXPECT_EQ(DateTime::FromSeconds(c.seconds), c.t) << c.seconds;
    }
}

TEST(DateTime, EveryDayFollowsTheGregorianCalendar) {
    // Walk day by day through four centuries around today, checked against the calendar's own rules.
    auto leap = [](int y) { return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0); };
    auto length = [&](int y, int m) {
        const int days[] = {31, leap(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        return days[m - 1];
    };
    // The quarter second is exact in binary, so the sums below are exact too, and the time of day
    // has to come through each step unchanged.
    DateTime day = At(1600, 1, 1, 7, 8, 9, 250);
    const double start = day.ToSeconds();
    // 400 Gregorian years have 146097 days, so twice that reaches 2400-01-01, and 365 more reach
    // 31 December of the leap year 2400: 292559 in all.
    for (int i = 1; i <= 292559; ++i) {
        DateTime expected = day;
        // From 31 December the day becomes 32, past the month's 31, so it goes back to 1; the
        // month becomes 13 and goes back to 1 as well, and the year rises.
        if (++expected.day > length(day.year, day.month)) {
            expected.day = 1;
            if (++expected.month > 12) {
                expected.month = 1;
                ++expected.year;
            }
        }
        const DateTime next = DateTime::FromSeconds(start + i * 86400.0);
        ASSERT_EQ(next, expected) << "day " << i << " after 1600-01-01";
        ASSERT_DOUBLE_EQ(next.ToSeconds(), start + i * 86400.0);
        day = next;
    }
    EXPECT_EQ(day, At(2400, 12, 31, 7, 8, 9, 250));
}

TEST(DateTime, DifferencesAreElapsedSecondsAndMillisecondsRound) {
    EXPECT_DOUBLE_EQ(At(2024, 1, 1, 0, 0, 15).ToSeconds() - At(2023, 12, 31, 23, 59, 30).ToSeconds(), 45);
    EXPECT_DOUBLE_EQ(At(2024, 3, 1).ToSeconds() - At(2024, 2, 28).ToSeconds(), 2 * 86400);
    EXPECT_EQ(DateTime::FromSeconds(1.0004).millisecond, 0);
    EXPECT_EQ(DateTime::FromSeconds(1.0006).millisecond, 1);
    // 59.9996 rounds to 60.000 seconds, which must carry into the minute instead of leaving a
    // second field of 60.
    EXPECT_EQ(DateTime::FromSeconds(59.9996), At(1970, 1, 1, 0, 1, 0));
    EXPECT_THROW(DateTime::FromSeconds(std::nan("")), std::invalid_argument);
    EXPECT_THROW(DateTime::FromSeconds(INFINITY), std::invalid_argument);
}

// --- The culture table ------------------------------------------------------------------------

TEST(Culture, TableHasTheSixCulturesAndTheirSeparators) {
    struct Case {
        const char* name;
        const char* decimal;
        const char* group;
    };
    const Case cases[] = {
        {"en-US", ".", ","},        {"en-GB", ".", ","},
        {"de-DE", ",", "."},        {"fr-FR", ",", "\xE2\x80\xAF"},  // U+202F narrow no-break space
        {"ru-RU", ",", "\xC2\xA0"},                                  // U+00A0 no-break space
        {"ja-JP", ".", ","},
    };
    ASSERT_EQ(Culture::All().size(), std::size(cases));
    for (const Case& c : cases) {
        const Culture* culture = Culture::Find(c.name);
        ASSERT_NE(culture, nullptr) << c.name;
        EXPECT_EQ(culture->name, c.name);
        EXPECT_EQ(culture->decimalSeparator, c.decimal) << c.name;
        EXPECT_EQ(culture->groupSeparator, c.group) << c.name;
        // Addresses are compared: Find and Get must give the same table entry, not equal copies.
        // They differ for an unknown name, as below: Find gives null, while Get throws with the
        // name in its message.
        EXPECT_EQ(&Culture::Get(c.name), culture);
    }
    EXPECT_EQ(Culture::EnUS().name, "en-US");
    EXPECT_EQ(Culture::Find("xx-XX"), nullptr);
    EXPECT_EQ(Culture::Find("en-us"), nullptr);
    try {
        Culture::Get("tlh-QO");
        FAIL() << "expected a throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("tlh-QO"), std::string::npos) << e.what();
    }
}

TEST(Culture, FormatGWritesEachCulturesPatternAndParseGReadsItBack) {
    struct Case {
        const char* culture;
        DateTime t;
        const char* text;
    };
    // The samples are chosen to tell the patterns apart: 5 January shows field order and padding,
    // 9:30 shows whether the hour is padded (09 in de-DE, 9 in ru-RU), and midnight and noon both
    // become 12 on the 12-hour clock.
    const DateTime afternoon = At(2024, 1, 5, 13, 5, 9);
    const DateTime morning = At(2024, 12, 25, 9, 30, 0);
    const DateTime midnight = At(2024, 1, 5, 0, 0, 0);
    const DateTime noon = At(2024, 1, 5, 12, 0, 0);
    const Case cases[] = {
        {"en-US", afternoon, "1/5/2024 1:05:09 PM"},
        {"en-US", morning, "12/25/2024 9:30:00 AM"},
        {"en-US", midnight, "1/5/2024 12:00:00 AM"},
        {"en-US", noon, "1/5/2024 12:00:00 PM"},
        {"en-US", At(2024, 1, 5, 0, 30, 0), "1/5/2024 12:30:00 AM"},
        {"en-US", At(2024, 1, 5, 23, 59, 59), "1/5/2024 11:59:59 PM"},
        {"en-US", At(1, 1, 1), "1/1/0001 12:00:00 AM"},
        {"en-GB", afternoon, "05/01/2024 13:05:09"},
        {"en-GB", midnight, "05/01/2024 00:00:00"},
        {"en-GB", At(2000, 2, 29), "29/02/2000 00:00:00"},
        {"de-DE", afternoon, "05.01.2024 13:05:09"},
        {"de-DE", morning, "25.12.2024 09:30:00"},
        {"fr-FR", afternoon, "05/01/2024 13:05:09"},
        {"fr-FR", morning, "25/12/2024 09:30:00"},
        {"ru-RU", afternoon, "05.01.2024 13:05:09"},
        {"ru-RU", morning, "25.12.2024 9:30:00"},
        {"ru-RU", midnight, "05.01.2024 0:00:00"},
        {"ja-JP", afternoon, "2024/01/05 13:05:09"},
        {"ja-JP", morning, "2024/12/25 9:30:00"},
        {"ja-JP", At(2024, 2, 29, 23, 59, 59), "2024/02/29 23:59:59"},
    };
    for (const Case& c : cases) {
        const Culture& culture = Culture::Get(c.culture);
        EXPECT_EQ(culture.FormatG(c.t), c.text) << c.culture;
        EXPECT_EQ(culture.ParseG(c.text), c.t) << c.culture << " " << c.text;
    }
    // The text is to the second: milliseconds are dropped, not rounded.
    EXPECT_EQ(Culture::EnUS().FormatG(At(2024, 1, 5, 13, 5, 9, 999)), "1/5/2024 1:05:09 PM");
    EXPECT_THROW(Culture::EnUS().FormatG(At(2023, 2, 29)), std::invalid_argument);
}

TEST(Culture, ParseGRejectsAnythingFormatGWouldNotWrite) {
    struct Case {
        const char* culture;
        const char* text;
    };
    // Strictness keeps one culture's date from being read as another's: 05/01/2024 is 5 January in
    // en-GB but would be 1 May in en-US's order. A refusal is an empty optional, not an exception.
    const Case cases[] = {
        {"en-US", ""},
        {"en-US", "1/5/2024 1:05:09"},      // no designator
        {"en-US", "1/5/2024 1:05:09 pm"},   // designators are exact
        {"en-US", "1/5/2024 13:05:09 PM"},  // 12-hour clock
        {"en-US", "1/5/2024 0:05:09 AM"},
        {"en-US", "01/5/2024 1:05:09 PM"},  // no leading zero on unpadded fields
        {"en-US", "1/5/2024 01:05:09 PM"},
        {"en-US", "1/5/2024 1:5:09 PM"},  // minutes are padded
        {"en-US", "1/5/24 1:05:09 PM"},
        {"en-US", "1/5/02024 1:05:09 PM"},
        {"en-US", "2/30/2024 1:05:09 PM"},
        {"en-US", "2/29/2023 1:05:09 PM"},  // not a leap year
        {"en-US", "13/1/2024 1:05:09 PM"},
        {"en-US", "1/5/2024 1:05:60 PM"},
        {"en-US", "1/5/2024 1:60:09 PM"},
        {"en-US", " 1/5/2024 1:05:09 PM"},
        {"en-US", "1/5/2024 1:05:09 PM "},
        {"en-US", "1/5/2024  1:05:09 PM"},
        {"en-US", "1/5/2024 1:05:09 PMX"},
        {"en-US", "1/1/0000 12:00:00 AM"},
        {"en-US", "05/01/2024 13:05:09"},  // en-GB's text
        {"en-GB", "1/5/2024 1:05:09 PM"},  // en-US's text
        {"en-GB", "05.01.2024 13:05:09"},  // de-DE's text
        {"en-GB", "31/04/2024 10:00:00"},
        {"en-GB", "29/02/1900 00:00:00"},  // a century that is no leap year
        {"en-GB", "05/01/2024 24:00:00"},
        {"en-GB", "5/01/2024 13:05:09"},
        {"de-DE", "05/01/2024 13:05:09"},  // en-GB's and fr-FR's text
        {"de-DE", "5.1.2024 13:05:09"},
        {"de-DE", "25.12.2024 9:30:00"},  // ru-RU's text before ten o'clock
        {"fr-FR", "05.01.2024 13:05:09"},
        {"fr-FR", "05/01/2024 13h05"},
        {"ru-RU", "25.12.2024 09:30:00"},  // de-DE's text before ten o'clock
        {"ru-RU", "05/01/2024 13:05:09"},
        {"ja-JP", "2024/1/5 9:30:00"},
        {"ja-JP", "2024/12/25 09:30:00"},
        {"ja-JP", "05/01/2024 13:05:09"},
        {"ja-JP", "2023/02/29 9:30:00"},
        {"ja-JP", "２０２４/01/05 9:30:00"},  // full-width digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(Culture::Get(c.culture).ParseG(c.text), std::nullopt) << c.culture << " \"" << c.text << "\"";
}

TEST(Culture, HandMadeCultureUsesItsOwnPatternAndDesignators) {
    Culture custom;
    custom.name = "xx-TEST";
    custom.datePattern = "yyyy-MM-dd hh.mm.ss tt";
    custom.amDesignator = "vorm.";
    custom.pmDesignator = "nachm.";
    // Hour 0 is 12 on the 12-hour clock, and 21 - 12 = 9 is written 09 because hh pads; ParseG
    // below then refuses a bare 9.
    EXPECT_EQ(custom.FormatG(At(2024, 7, 4, 0, 15, 0)), "2024-07-04 12.15.00 vorm.");
    EXPECT_EQ(custom.FormatG(At(2024, 7, 4, 21, 15, 0)), "2024-07-04 09.15.00 nachm.");
    EXPECT_EQ(custom.ParseG("2024-07-04 09.15.00 nachm."), At(2024, 7, 4, 21, 15, 0));
    EXPECT_EQ(custom.ParseG("2024-07-04 9.15.00 nachm."), std::nullopt);

    // The same object is used again, so the changed pattern has to take effect at the next call.
    custom.datePattern = "yyyy-MM-dd HH:mm:ss zzz";
    EXPECT_THROW(custom.FormatG(At(2024, 7, 4)), std::invalid_argument);
}

TEST(Culture, FormatGIntoAKeptTextWritesTheSameAndKeepsItOnAFault) {
    // Longer than the dates written over it, so a leftover tail would show if the text were not
    // replaced whole.
    std::string kept = "a longer text than any date, left from before";
    for (const Culture& culture : Culture::All()) {
        for (const DateTime& t : {At(2024, 1, 5, 13, 5, 9), At(1, 1, 1)}) {
            culture.FormatG(t, kept);
            EXPECT_EQ(kept, culture.FormatG(t)) << culture.name;
        }
    }
    // Both faults, an impossible date and a pattern that cannot be written, must leave the
    // caller's text untouched: it still holds the last date written by the loop.
    const std::string before = kept;
    EXPECT_THROW(Culture::EnUS().FormatG(At(2023, 2, 29), kept), std::invalid_argument);
    Culture custom;
    custom.datePattern = "yyyy-MM-dd HH:mm:ss zzz";
    EXPECT_THROW(custom.FormatG(At(2024, 7, 4), kept), std::invalid_argument);
    EXPECT_EQ(kept, before);
}

// --- The system clock -------------------------------------------------------------------------

TEST(Culture, FormatShortDateWritesTheDateOfEachCulturesPattern) {
    // Day and month are both below ten and differ, which shows order and padding; the time of day
    // must not appear.
    const DateTime t{2026, 3, 7, 21, 5, 9, 0};
    const std::pair<const char*, const char*> expected[] = {{"en-US", "3/7/2026"},   {"en-GB", "07/03/2026"},
                                                            {"de-DE", "07.03.2026"}, {"fr-FR", "07/03/2026"},
                                                            {"ru-RU", "07.03.2026"}, {"ja-JP", "2026/03/07"}};
    for (const auto& [name, text] : expected) EXPECT_EQ(Culture::Get(name).FormatShortDate(t), text) << name;
}

TEST(SystemClock, OffsetMovesTheClockForwardOnly) {
    SystemClock clock;
    const DateTime before = clock.Now();
    EXPECT_GE(before.year, 2024);
    clock.Advance(3600);
    clock.Advance(0.5);
    // Real time passes between the two readings, so the difference can exceed the offset; the 60 s
    // below leave room for a slow machine. The 1e-3 allows for readings kept to the millisecond.
    const double moved = clock.Now().ToSeconds() - before.ToSeconds();
    // Local time: a daylight-saving change inside the hour would shift it by its own amount.
    EXPECT_GE(moved, 3600.5 - 1e-3);
    EXPECT_LT(moved, 3600.5 + 60);
    EXPECT_DOUBLE_EQ(clock.Offset(), 3600.5);
    EXPECT_THROW(clock.Advance(-1), std::invalid_argument);
    // NaN is not less than zero by comparison, so a plain check for negative seconds would let it
    // through. Neither refused call may move the offset.
    EXPECT_THROW(clock.Advance(std::nan("")), std::invalid_argument);
    EXPECT_DOUBLE_EQ(clock.Offset(), 3600.5);
}
}  // namespace
