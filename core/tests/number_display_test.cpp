/*
 * Checks how a spreadsheet number format turns into a display, and how a value is then written as
 * text under that display. The tests follow this path: a built-in id gives a format code, an id or
 * code gives a kind with optional decimals, and a value with its display and date system gives
 * text. The functions that write text append to a string the caller supplies. Values that a kind
 * cannot show, such as a negative date, fall back to the general number text, whose rule of
 * fifteen significant digits is tested near the end.
 */
#include "core/src/number_display.h"

#include "core/src/limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::core {
namespace number_display_test {

// Expected displays shared by the tables below. The date and time kinds carry no decimals, and the
// comparisons are between whole displays, so stray decimals on a date would fail a case.
constexpr NumberDisplay general{};
constexpr NumberDisplay date{NumberKind::Date, std::nullopt};
constexpr NumberDisplay clock{NumberKind::TimeOfDay, std::nullopt};
constexpr NumberDisplay elapsed{NumberKind::Elapsed, std::nullopt};

NumberDisplay percent(std::uint32_t decimals) { return {NumberKind::Percent, decimals}; }

TEST(BuiltinNumberFormat, TableAndGaps) {
    struct Case {
        std::uint32_t id;
        const char* code;
    };
    // The backslashes in the code of id 13 keep two question marks and a slash from being read as
    // a trigraph; the string itself holds plain question marks.
    const Case cases[] = {
        {1, "0"}, {2, "0.00"},
        {3, "#,##0"}, {4, "#,##0.00"},
        {5, "$#,##0_);($#,##0)"}, {6, "$#,##0_);[Red]($#,##0)"},
        {7, "$#,##0.00_);($#,##0.00)"}, {8, "$#,##0.00_);[Red]($#,##0.00)"},
        {9, "0%"}, {10, "0.00%"},
        {11, "0.00E+00"}, {12, "# ?/?"},
        {13, "# ?\?/?\?"}, {14, "mm-dd-yy"},
        {15, "d-mmm-yy"}, {16, "d-mmm"},
        {17, "mmm-yy"}, {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"}, {20, "h:mm"},
        {21, "h:mm:ss"}, {22, "m/d/yy h:mm"},
        {37, "#,##0_);(#,##0)"}, {38, "#,##0_);[Red](#,##0)"},
        {39, "#,##0.00_);(#,##0.00)"}, {40, "#,##0.00_);[Red](#,##0.00)"},
        {45, "mm:ss"}, {46, "[h]:mm:ss"},
        {47, "mmss.0"}, {48, "##0.0E+0"},
        {49, "@"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(builtin_number_format(c.id), std::optional<std::string_view>(c.code)) << c.id;
    // Samples the ids without a code: 0, both edges of the gap from 23 to 36, both edges of the
    // one from 41 to 44, the first id past the table, and the largest value. Id 0 has no code here
    // but still displays as general in the test by id.
    for (std::uint32_t id : {0u, 23u, 30u, 36u, 41u, 44u, 50u, 164u, 4294967295u})
        EXPECT_EQ(builtin_number_format(id), std::nullopt) << id;
}

TEST(NumberFormatDisplay, KindOfACode) {
    struct Case {
        const char* code;
        NumberDisplay display;
    };
    // Letters decide the kind, in either case: y and d make a date, h and s a time of day, and m
    // depends on its neighbours. In "mm:ss" the run stands before an s and means minutes, so the
    // code is a clock; in "m/m" there is neither h nor s, so both are months. The quoted h in the
    // code with h, "h" and mm is passed over, and the run still follows the first h. In "am" the
    // letters are no full marker, which leaves an m that counts as a month.
    const Case cases[] = {
        // Codes as spreadsheet programs write them.
        {"yyyy-mm-dd", date},
        {"yyyy\\-mm\\-dd", date},
        {"yyyy\\-mm\\-dd\\ hh:mm:ss", date},
        {"[$-409]m/d/yy\\ h:mm\\ AM/PM;@", date},
        {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", date},
        {"mm-dd-yy", date},
        {"DD/MM/YYYY", date},
        {"YYYY-MM-DD HH:MM", date},
        {"yyyy-mm-dd h:mm:ss", date},
        {"\"Date: \"yyyy", date},
        {"d-mmm", date},
        {"MMM-YY", date},
        {"hh:mm:ss\\ AM/PM", clock},
        {"h:mm:ss AM/PM", clock},
        {"hh:mm", clock},
        {"[$-F400]h:mm:ss\\ AM/PM", clock},
        {"[h]:mm:ss", elapsed},
        {"[h]:mm", elapsed},
        {"[HH]:MM", elapsed},
        {"[mm]:ss", elapsed},
        {"[ss]", elapsed},
        {"0.00%", percent(2)},
        {"0.0%", percent(1)},
        {"0%", percent(0)},
        {"0.00%;[Red]-0.00%", percent(2)},
        {"General", general},
        {"0", general},
        {"0.00", general},
        {"#,##0.00 \"€\"", general},
        {"#,##0.00\\ [$€-407]", general},
        {"[Red]0.00", general},
        {"@", general},
        {"0.00E+00", general},
        {"# ?/?", general},
        {"$#,##0_);[Red]($#,##0)", general},
        {"", general},
        // An m run is minutes after an h or before an s, months otherwise.
        {"mm:ss", clock},
        {"mmss.0", clock},
        {"h\"h\"mm", clock},
        {"mm", date},
        {"m", date},
        {"mmm", date},
        {"m/m", date},
        {"mm yyyy", date},
        // Single letters.
        {"d", date},
        {"y", date},
        {"h", clock},
        {"ss", clock},
        {"HH", clock},
        {"s", clock},
        {"SS", clock},
        // AM/PM and A/P are time markers, their m no month.
        {"AM/PM", clock},
        {"a/p", clock},
        {"am", date},
        // Quoted literals, escapes, padding and fill characters are passed over.
        {"\"dd mm yy\"0", general},
        {"0 \"days\"", general},
        {"0 \"s\"", general},
        {"\"x\"d", date},
        {"\"unclosed yy", general},
        {"\"abc d", general},
        {"\\d0", general},
        {"_d0", general},
        {"*d0", general},
        {"0_)d", date},
        {"0\\", general},
        {"0*", general},
        // Brackets other than elapsed units count for nothing, quotes inside
        // them included; an unclosed one ends the code.
        {"[yyyy]0", general},
        {"[[yy]]0", general},
        {"[Red]dd", date},
        {"[a\"b]yy", date},
        {"[d", general},
        {"a]d", date},
        {"ad", date},
        // Only the first section counts.
        {"yyyy;@", date},
        {"0;yyyy", general},
        {"0;0%", general},
        // A date wins over a percent sign and an elapsed unit.
        {"yyyy%", date},
        {"[h] yyyy", date},
        // Non-ASCII letters never count.
        {"\xc3\xa9", general},
        {"\xef\xbd\x84", general},
    };
    for (const Case& c : cases)
        EXPECT_EQ(number_format_display(c.code), c.display) << c.code;
}

TEST(PercentDecimals, DigitsBetweenPointAndPercent) {
    struct Case {
        std::string code;
        std::uint32_t decimals;
    };
    // Counts the placeholders 0, # and ? that stand after the point and before the percent sign. A
    // space or quoted text between them is not counted, so 0.0"x"0% has two. A percent sign ahead
    // of the point, or none at all, gives 0. The code with 70,000 zeros checks that the count
    // stops at the cap.
    const Case cases[] = {
        {"0.00%", 2},   {"#,##0.0 %", 1}, {"0%", 0},    {"0.0#%", 2}, {"0.%", 0},  {"0.??%", 2},
        {"%0.00", 0},   {"0.00", 0},      {"", 0},      {"0.0\"x\"0%", 2},
        {"0." + std::string(70'000, '0') + "%", limits::max_number_format_decimals},
    };
    // The failure message shows only the first 20 characters, because one of the codes is 70,000
    // characters long.
    for (const Case& c : cases)
        EXPECT_EQ(percent_decimals(c.code), c.decimals) << c.code.substr(0, 20);
}

TEST(BuiltinNumberDisplay, KindByIdThenCode) {
    struct Case {
        std::uint32_t id;
        // Empty when there is only the id to go by.
        std::optional<std::string_view> code;
        NumberDisplay display;
    };
    // The order of precedence shows in the pairs that disagree: id 20 is a clock, but the code
    // "yyyy-mm-dd" makes it a date, while id 14 with "0.00" has no date letters to win and stays a
    // date. An id without a built-in meaning, such as 170, depends wholly on its code.
    const Case cases[] = {
        {0, std::nullopt, general},
        {14, "mm-dd-yy", date},
        {14, std::nullopt, date},
        {18, std::nullopt, clock},
        {21, std::nullopt, clock},
        {22, std::nullopt, date},
        {45, std::nullopt, clock},
        {46, std::nullopt, elapsed},
        {47, std::nullopt, clock},
        // Ids that are dates or times stay so whatever other code the
        // workbook gives them; a date or time code of their own wins.
        {14, "0.00", date},
        {22, "General", date},
        {45, "#,##0", clock},
        {47, "0%", clock},
        {20, "yyyy-mm-dd", date},
        {23, std::nullopt, general},
        {23, "yyyy", date},
        {9, "0%", percent(0)},
        {10, "0.00%", percent(2)},
        // Ids 9 and 10 keep their decimals under another percent code.
        {10, "0.0000%", percent(2)},
        {9, "0.0", percent(0)},
        {9, std::nullopt, percent(0)},
        {170, "0.0%", percent(1)},
        // A date code wins over a percent id.
        {9, "yyyy%", date},
        {164, "yyyy-mm-dd", date},
        {164, "General", general},
        {171, "[Red]0.00", general},
        {2, "0.00", general},
        {2, std::nullopt, general},
        {200, std::nullopt, general},
    };
    for (const Case& c : cases)
        EXPECT_EQ(builtin_number_display(c.id, c.code), c.display) << c.id << " " << c.code.value_or("(none)");
}

struct CellCase {
    double value;
    NumberDisplay display;
    std::string text;
    // Comes last with a default, so that only cases for the 1904 system have to name one.
    DateSystem system = DateSystem::From1900;
};

void expect_cells(const std::vector<CellCase>& cases) {
    for (const CellCase& c : cases) {
        // The leading x must survive, which proves that the text is appended and the string is not
        // replaced.
        std::string out = "x";
        append_cell_number(out, c.value, c.display, c.system);
        EXPECT_EQ(out, "x" + c.text) << c.value << " kind " << int(c.display.kind)
                                     << (c.system == DateSystem::From1904 ? " 1904" : "");
    }
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr DateSystem from1904 = DateSystem::From1904;

TEST(AppendCellNumber, Dates) {
    // Serials count days, and the 1904 system starts 1462 days later, so 45292 is 2024-01-01 in
    // one and 2028-01-02 in the other. The fraction is rounded to whole seconds: 0.25001 of a day
    // is 21600.864 seconds and gives 06:00:01. A fraction that would round up to 86400 is held at
    // 23:59:59 so that the date does not change, and one that rounds to 0 leaves the date alone.
    // Serials before the first day or past the largest year are written as plain numbers.
    expect_cells({
        {45292, date, "2024-01-01"},
        {45292, date, "2028-01-02", from1904},
        {45292.5, date, "2024-01-01T12:00:00"},
        {45292.99999999, date, "2024-01-01T23:59:59"},
        {45292.00000000001, date, "2024-01-01"},
        {45292.25001, date, "2024-01-01T06:00:01"},
        {45000 + 3.0 / 256, date, "2023-03-15T00:16:53"},  // 1012.5 s: halves away from zero
        {1, date, "1900-01-01"},
        {59, date, "1900-02-28"},
        {60, date, "1900-02-29"},  // the leap day the 1900 system counts
        {60.75, date, "1900-02-29T18:00:00"},
        {61, date, "1900-03-01"},
        {366, date, "1900-12-31"},
        {2958465, date, "9999-12-31"},
        {2958466, date, "10000-01-01"},
        {0, date, "1904-01-01", from1904},
        {60, date, "1904-03-01", from1904},
        {0.5, date, "1904-01-01T12:00:00", from1904},
        // Before the first day of the system, and negative serials.
        {0, date, "0"},
        {0.5, date, "0.5"},
        {-1, date, "-1"},
        {-1, date, "-1", from1904},
        {-1.5, date, "-1.5"},
        // The last day of a 32-bit year, then plain numbers.
        {784351602345, date, "2147483647-12-31"},
        {784351600883, date, "2147483647-12-31", from1904},
        {784351602346, date, "784351602346"},
        {1e300, date, "1" + std::string(300, '0')},
        {nan, date, "NaN"},
        {-inf, date, "-inf"},
    });
}

TEST(AppendCellNumber, TimesOfDayAndElapsedTimes) {
    // The same serial separates the two kinds: 1.5104166666666667 days are 36.25 hours, which
    // elapsed time writes as 36:15:00, while a clock drops the whole day and shows 12:15:00.
    // Elapsed hours have no upper wrap, and a negative duration keeps its sign unless it rounds to
    // zero seconds, as -1e-9 does. The fallback starts at different points: a clock refuses
    // negative values, elapsed time only very large ones.
    expect_cells({
        {0.354166666666667, clock, "08:30:00"},
        {0.35416666666666663, clock, "08:30:00"},
        {0, clock, "00:00:00"},
        {0.5, clock, "12:00:00"},
        {0.99999999, clock, "23:59:59"},  // never the next day
        // A clock shows the time of day of a serial with days, as a
        // spreadsheet does.
        {45292.75, clock, "18:00:00"},
        {1.5104166666666667, clock, "12:15:00"},
        {0.5, clock, "12:00:00", from1904},
        // No clock shows a negative time or one past the last day.
        {-0.25, clock, "-0.25"},
        {1e300, clock, "1" + std::string(300, '0')},
        {1.5104166666666667, elapsed, "36:15:00"},
        {1.51041666666667, elapsed, "36:15:00"},
        {0.0625, elapsed, "01:30:00"},
        {0, elapsed, "00:00:00"},
        {-0.0625, elapsed, "-01:30:00"},
        {-1e-9, elapsed, "00:00:00"},
        {5, elapsed, "120:00:00"},
        {1e9, elapsed, "24000000000:00:00"},
        // Past a billion days: the number.
        {1.5e9, elapsed, "1500000000"},
        {inf, elapsed, "inf"},
    });
}

TEST(AppendCellNumber, Percentages) {
    // The product with 100 is first taken to 15 digits and only then rounded to the decimals. In
    // binary, 1.005 times 100 is slightly below 100.5 and would round down to 100; at 15 digits it
    // is 100.5 and gives 101%. A result that rounds to zero loses its minus sign. The product of
    // 1e307 overflows to infinity, so the value itself is written without a percent sign.
    expect_cells({
        {0.25, percent(0), "25%"},
        {0.25, percent(2), "25.00%"},
        {0.25, percent(1), "25.0%"},
        {0.1234, percent(2), "12.34%"},
        {0.5, percent(0), "50%"},
        {1, percent(0), "100%"},
        {-0.25, percent(0), "-25%"},
        {1e3, percent(2), "100000.00%"},
        // Halves go away from zero, on the 15 digits a spreadsheet shows.
        {0.125, percent(0), "13%"},
        {-0.125, percent(0), "-13%"},
        {0.135, percent(0), "14%"},
        {0.375, percent(0), "38%"},
        {0.0125, percent(1), "1.3%"},
        {1.005, percent(0), "101%"},
        {0.12345, percent(2), "12.35%"},
        {0.995, percent(0), "100%"},
        {0.9999, percent(0), "100%"},
        {0.00004, percent(0), "0%"},
        {-0.00004, percent(0), "0%"},
        {0.000051, percent(2), "0.01%"},
        {0, percent(2), "0.00%"},
        // Without decimals in the format: the product's own digits.
        {0.125, {NumberKind::Percent, std::nullopt}, "12.5%"},
        {1.0 / 3, {NumberKind::Percent, std::nullopt}, "33.3333333333333%"},
        // No finite product: the general text of the value.
        {1e307, percent(0), "1" + std::string(307, '0')},
        {nan, percent(0), "NaN"},
    });
}

TEST(AppendCellNumber, PercentDecimalsAtTheCap) {
    std::string out;
    // A request for 400 decimals is cut to the cap. The product is 12.5, whose 5 takes the first
    // decimal, so one zero fewer than the cap follows it.
    append_percent(out, 0.125, 400);
    EXPECT_EQ(out, "12.5" + std::string(limits::max_number_format_decimals - 1, '0') + "%");
    out.clear();
    // A product of 309 digits, with every allowed decimal.
    append_percent(out, -1.79e306, limits::max_number_format_decimals);
    std::string fraction = "." + std::string(limits::max_number_format_decimals, '0') + "%";
    // The leading 1 counts the minus sign.
    EXPECT_EQ(out.size(), 1 + 309 + fraction.size());
    // The minus sign and 16 digits: the 15 significant ones and the first zero that fills the
    // places after them.
    EXPECT_EQ(out.substr(0, 17), "-1790000000000000");
    EXPECT_TRUE(out.ends_with(fraction));
}

TEST(AppendGeneralNumber, FifteenSignificantDigitsWithoutExponent) {
    struct Case {
        double value;
        std::string text;
    };
    // Rounding to 15 digits hides binary noise, so 0.1 + 0.2 prints as 0.3, and negative zero
    // prints without a sign. Larger whole numbers keep their length and get zeros in the places
    // past the fifteenth digit: -1000000000000006 has 16 digits, and its final 6 rounds up to give
    // -1000000000000010. The largest double has 309 digits, 15 significant and 294 zeros. The
    // smallest needs 323 zeros after the point before its first digit.
    const Case cases[] = {
        {12.5, "12.5"},
        {3.0, "3"},
        {0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {0.35416666666666663, "0.354166666666667"},
        // Values that read back from 15 digits print those digits; from 16
        // or 17 they are rounded to 15.
        {0.123456789012345, "0.123456789012345"},
        {0.1234567890123456, "0.123456789012346"},
        {123456.789012345, "123456.789012345"},
        {-123456.7890123456, "-123456.789012346"},
        {1.23456789012345e-5, "0.0000123456789012345"},
        {12.57, "12.57"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1234.5, "1234.5"},
        {-1234.5, "-1234.5"},
        {1.5e-7, "0.00000015"},
        {-2.5e-5, "-0.000025"},
        {0.001, "0.001"},
        {100, "100"},
        {98765432101, "98765432101"},
        {-7, "-7"},
        {999999999999999.0, "999999999999999"},
        {-999999999999999.0, "-999999999999999"},
        {1e15, "1000000000000000"},
        {1000000000000001.0, "1000000000000000"},
        {-1000000000000006.0, "-1000000000000010"},
        {123456789012.345678, "123456789012.346"},
        {999999999999999.9, "1000000000000000"},
        {1e20, "1" + std::string(20, '0')},
        {12345678901234567.0, "12345678901234600"},
        {9007199254740993.0, "9007199254740990"},
        {1e300, "1" + std::string(300, '0')},
        {5e-324, "0." + std::string(323, '0') + "494065645841247"},
        {std::numeric_limits<double>::max(), "179769313486232" + std::string(294, '0')},
        {nan, "NaN"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        append_general_number(out, c.value);
        EXPECT_EQ(out, "x" + c.text) << c.value;
    }
}

TEST(AppendDateAndTime, TimeOnlyPastMidnight) {
    struct Case {
        CivilDate date;
        // Seconds since midnight; the cases run from 0 to 86,399, the last second of a day.
        std::int64_t seconds;
        std::string text;
    };
    // At exactly midnight only the date is written, and one second later the time appears. For
    // example, 52,200 seconds are 14 hours and 1,800 seconds, hence 14:30:00. Years are padded to
    // four digits, so 33 becomes 0033, and longer years are written in full.
    const Case cases[] = {
        {{2024, 3, 15}, 0, "2024-03-15"},
        {{2024, 3, 15}, 52'200, "2024-03-15T14:30:00"},
        {{2024, 3, 15}, 1, "2024-03-15T00:00:01"},
        {{2024, 3, 15}, 86'399, "2024-03-15T23:59:59"},
        {{33, 1, 2}, 0, "0033-01-02"},
        {{12345, 12, 31}, 0, "12345-12-31"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_date_and_time(out, c.date, c.seconds);
        EXPECT_EQ(out, c.text);
    }
}

}  // namespace number_display_test
}  // namespace zarn::core
