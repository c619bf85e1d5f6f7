#include "xls/src/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace zarn::xls {
namespace {

using Formats = std::map<std::uint16_t, std::string>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(XlsDateFormat, BuiltInIdsAreDatesWhateverTheWorkbookStores) {
    struct Case {
        std::uint16_t id;
        bool date;
    };
    const Case cases[] = {
        {0, false}, {13, false}, {14, true}, {18, true}, {22, true}, {23, false},
        {44, false}, {45, true}, {47, true}, {48, false}, {164, false},
    };
    const Formats none;
    // A workbook may store a code for a built-in id; it changes nothing.
    const Formats overriding = {{14, "0.00"}, {22, "General"}, {45, "#,##0"}, {23, "yyyy"}};
    for (const Case& c : cases) {
        EXPECT_EQ(xls_is_date_format(c.id, none), c.date) << "id " << c.id;
        bool expected = c.date || (c.id == 23);  // 23 is not built in: its code counts
        EXPECT_EQ(xls_is_date_format(c.id, overriding), expected) << "id " << c.id << " with codes";
    }
}

TEST(XlsDateFormat, CustomCodesAreScannedForDayYearHourAndSecond) {
    struct Case {
        const char* code;
        bool date;
    };
    const Case cases[] = {
        {"yyyy-mm-dd", true},
        {"YYYY-MM-DD HH:MM", true},
        {"mm:ss", true},              // s, though m alone is not a token
        {"HH", true},
        {"SS", true},
        {"d", true},
        {"mmm", false},
        {"m/m", false},
        {"0.00", false},
        {"General", false},
        {"", false},
        {"0 \"days\"", false},        // every d and s inside a quoted literal
        {"\"x\"d", true},             // a token after a closed literal counts
        {"\"abc d", false},           // an unclosed quote runs to the end
        {"[h]:mm", false},            // h inside brackets, m alone
        {"[Red]dd", true},
        {"[d", false},                // an unclosed bracket runs to the end
        {"yyyy;@", true},             // y before the semicolon
        {"0;yyyy", false},            // only the first section counts
        {"\\d0", false},              // escaped character
        {"_d0", false},               // padding width character
        {"*d0", false},               // fill character
        {"0_)d", true},               // "_" skips only one character
        {"0\\", false},               // an escape at the very end
        {"0*", false},
        {"\xc3\xa9", false},          // non-ASCII letters never count
        {"\xef\xbd\x84", false},      // fullwidth d
    };
    for (const Case& c : cases) {
        const Formats formats = {{164, c.code}};
        EXPECT_EQ(xls_is_date_format(164, formats), c.date) << "code '" << c.code << "'";
        // The same code under another id is not looked at.
        EXPECT_FALSE(xls_is_date_format(165, formats)) << "code '" << c.code << "'";
    }
}

TEST(XlsCellFormatId, XfIndexPastTheTableMeansGeneral) {
    const std::vector<std::uint16_t> xf_formats = {0, 14, 164};
    EXPECT_EQ(xls_cell_format_id(xf_formats, 0), 0);
    EXPECT_EQ(xls_cell_format_id(xf_formats, 1), 14);
    EXPECT_EQ(xls_cell_format_id(xf_formats, 2), 164);
    EXPECT_EQ(xls_cell_format_id(xf_formats, 3), 0);
    EXPECT_EQ(xls_cell_format_id(xf_formats, 0xFFFF), 0);
    EXPECT_EQ(xls_cell_format_id({}, 0), 0);
}

TEST(XlsErrorText, StoredCodeInDecimal) {
    EXPECT_EQ(xls_error_text(0x00), "#ERR0");
    EXPECT_EQ(xls_error_text(0x07), "#ERR7");
    EXPECT_EQ(xls_error_text(0x2A), "#ERR42");
    EXPECT_EQ(xls_error_text(0xFF), "#ERR255");
}

struct NumberCase {
    std::uint16_t id;
    bool date1904;
    double value;
    std::string text;
};

void expect_numbers(const std::vector<NumberCase>& cases, const Formats& formats = {}) {
    for (const NumberCase& c : cases) {
        std::string appended = "x";
        xls_append_number(appended, c.id, formats, c.date1904, c.value);
        EXPECT_EQ(appended, "x" + c.text) << "id " << c.id << (c.date1904 ? " (1904) " : " ") << c.value;
        EXPECT_EQ(xls_format_number(c.id, formats, c.date1904, c.value), c.text);
    }
}

TEST(XlsFormatNumber, DatesOfThe1900System) {
    expect_numbers({
        {14, false, 1, "1900-01-01"},
        {14, false, 59, "1900-02-28"},
        {14, false, 60, "1900-02-29"},  // the leap day the system counts
        {14, false, 61, "1900-03-01"},
        {14, false, 366, "1900-12-31"},
        {14, false, 367, "1901-01-01"},
        {14, false, 45000, "2023-03-15"},
        {14, false, 45322, "2024-01-31"},
        {14, false, 2958465, "9999-12-31"},
        {47, false, 36526, "2000-01-01"},
        // Day 0 is no date: a bare time under a time format stays a fraction.
        {14, false, 0, "0"},
        {21, false, 0.5, "0.5"},
        {21, false, 0.5208333333333334, "0.5208333333333334"},
    });
}

TEST(XlsFormatNumber, DatesOfThe1904System) {
    expect_numbers({
        {14, true, 0, "1904-01-01"},
        {14, true, 1, "1904-01-02"},
        {14, true, 60, "1904-03-01"},  // no phantom leap day here
        {14, true, 45000, "2027-03-16"},
        {22, true, 0.5, "1904-01-01 12:00:00"},
        // The last serial reaches past year 9999: five-digit years.
        {14, true, 2958465, "10004-01-01"},
    });
}

TEST(XlsFormatNumber, DateTimesAndTheirRounding) {
    expect_numbers({
        {22, false, 45000.5, "2023-03-15 12:00:00"},
        {22, false, 45322 + 0.5208333333333334, "2024-01-31 12:30:00"},
        {22, false, 45000.0000000001, "2023-03-15"},         // fraction below 1e-9
        {22, false, 45000 + 2e-9, "2023-03-15 00:00:00"},    // at least 1e-9: a time
        {22, false, 45000 + 3.0 / 256, "2023-03-15 00:16:53"},  // 1012.5 s: halves away from zero
        {22, false, 45000 + 1.0 / 86400, "2023-03-15 00:00:01"},
        {22, false, 45000.99999, "2023-03-15 23:59:59"},
        {22, false, 45000.999999, "2023-03-15 24:00:00"},   // rounds to a whole day: same date
        {14, false, 2958464.25, "9999-12-30 06:00:00"},
        // A date-only format still shows the time of a fractional serial.
        {14, false, 45000.75, "2023-03-15 18:00:00"},
    });
}

TEST(XlsFormatNumber, OutOfRangeAndNonFiniteSerialsArePlainNumbers) {
    std::string huge = "1" + std::string(21, '0');
    expect_numbers({
        {14, false, 2958465.5, "2958465.5"},
        {14, false, 2958466, "2958466"},
        {14, true, 2958466, "2958466"},
        {14, false, 1e21, huge},
        {14, false, -1, "-1"},
        {14, true, -0.5, "-0.5"},
        {22, false, -45000.5, "-45000.5"},
        {14, false, -0.0, "-0"},
        {14, false, nan, "NaN"},
        {14, true, -nan, "NaN"},
        {14, false, inf, "inf"},
        {14, true, -inf, "-inf"},
        {0, false, nan, "NaN"},
        {0, false, inf, "inf"},
        {0, false, -inf, "-inf"},
    });
}

TEST(XlsFormatNumber, PlainNumbersAreShortestRoundTripDecimals) {
    expect_numbers({
        {0, false, 12.5, "12.5"},
        {0, false, 3.0, "3"},
        {0, false, 0, "0"},
        {0, false, -0.0, "-0"},
        {0, false, 0.1 + 0.2, "0.30000000000000004"},
        {0, false, 1234.5, "1234.5"},
        {0, false, -1234.5, "-1234.5"},
        {0, false, 1.5e-7, "0.00000015"},
        {0, false, 1e21, "1" + std::string(21, '0')},
        {0, false, 1.2345678901234568e20, "123456789012345680000"},
        {0, false, 9007199254740993.0, "9007199254740992"},
        {0, false, 1e300, "1" + std::string(300, '0')},
        {0, false, 5e-324, "0." + std::string(323, '0') + "5"},
        {0, false, -2.5e-5, "-0.000025"},
        {0, false, 100, "100"},
        {0, false, 0.001, "0.001"},
    });
}

TEST(XlsFormatNumber, NumberFormatsOtherThanDatesAreNotApplied) {
    // Percent, thousands, currency, fraction and scientific built-ins, and
    // a custom digit code: the value is shown as it is stored.
    expect_numbers({
        {9, false, 0.125, "0.125"},
        {10, false, 0.125, "0.125"},
        {3, false, 1234567, "1234567"},
        {4, false, 1234.5, "1234.5"},
        {7, false, -3.25, "-3.25"},
        {11, false, 12345, "12345"},
        {12, false, 0.5, "0.5"},
        {164, false, 0.25, "0.25"},
        {200, false, 45000, "45000"},  // an id with no code
    },
                   {{164, "0.00%"}});
}

// What a spreadsheet saved from the row 2024-01-31,12.5%,1234.5,12:30:00,
// 2024-01-31 12:30 stores: custom date codes, the percent and General
// built-ins and the built-in time format.
TEST(XlsFormatNumber, ConvertedCsvRow) {
    const Formats formats = {{164, "YYYY-MM-DD"}, {165, "YYYY-MM-DD HH:MM"}};
    expect_numbers({
        {164, false, 45322, "2024-01-31"},
        {10, false, 0.125, "0.125"},
        {0, false, 1234.5, "1234.5"},
        {21, false, 0.5208333333333334, "0.5208333333333334"},
        {165, false, 45322.520833333336, "2024-01-31 12:30:00"},
    },
                   formats);
}

}  // namespace
}  // namespace zarn::xls
