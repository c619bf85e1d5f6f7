#include "xls/src/values.h"

#include "core/src/number_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zarn::xls {
namespace values_test {

using Formats = std::map<std::uint16_t, std::string>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

bool shows_clock(core::NumberDisplay display) {
    return display.kind == core::NumberKind::Date || display.kind == core::NumberKind::TimeOfDay ||
           display.kind == core::NumberKind::Elapsed;
}

TEST(XlsNumberDisplay, BuiltInIdsAreDatesWhateverTheWorkbookStores) {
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
        EXPECT_EQ(shows_clock(xls_number_display(c.id, none)), c.date) << "id " << c.id;
        bool expected = c.date || (c.id == 23);  // 23 is not built in: its code counts
        EXPECT_EQ(shows_clock(xls_number_display(c.id, overriding)), expected) << "id " << c.id << " with codes";
    }
}

TEST(XlsNumberDisplay, CustomCodesByIdWithBuiltInPercentages) {
    using core::NumberKind;
    struct Case {
        std::uint16_t id;
        NumberKind kind;
        std::optional<std::uint32_t> decimals;
    };
    // The codes are classified as every workbook format classifies them;
    // here only which code an id gets matters.
    const Formats formats = {{164, "hh:mm"}, {165, "0.0%"}, {166, "[h]:mm"}, {167, "yyyy-mm-dd"}, {168, "mmm"}};
    const Case cases[] = {
        {164, NumberKind::TimeOfDay, std::nullopt},
        {165, NumberKind::Percent, 1},
        {166, NumberKind::Elapsed, std::nullopt},
        {167, NumberKind::Date, std::nullopt},
        {168, NumberKind::Date, std::nullopt},
        // Built-in percent ids are not stored in the workbook.
        {9, NumberKind::Percent, 0},
        {10, NumberKind::Percent, 2},
        // Built-in number ids, and ids with no code at all.
        {2, NumberKind::General, std::nullopt},
        {169, NumberKind::General, std::nullopt},
    };
    for (const Case& c : cases) {
        const core::NumberDisplay display = xls_number_display(c.id, formats);
        EXPECT_EQ(display.kind, c.kind) << "id " << c.id;
        EXPECT_EQ(display.percent_decimals, c.decimals) << "id " << c.id;
    }
}

TEST(XlsNumberDisplay, EachXfInOrder) {
    const Formats formats = {{164, "0.0%"}};
    const std::vector<std::uint16_t> xf_formats = {0, 14, 164, 164, 46};
    const std::vector<core::NumberDisplay> displays = xls_xf_number_displays(xf_formats, formats);
    const std::vector<core::NumberDisplay> expected = {
        {},
        {core::NumberKind::Date, std::nullopt},
        {core::NumberKind::Percent, 1},
        {core::NumberKind::Percent, 1},
        {core::NumberKind::Elapsed, std::nullopt},
    };
    EXPECT_EQ(displays, expected);
    EXPECT_TRUE(xls_xf_number_displays({}, formats).empty());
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
        const core::NumberDisplay display = xls_number_display(c.id, formats);
        xls_append_number(appended, display, c.date1904, c.value);
        EXPECT_EQ(appended, "x" + c.text) << "id " << c.id << (c.date1904 ? " (1904) " : " ") << c.value;
        EXPECT_EQ(xls_format_number(display, c.date1904, c.value), c.text);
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
        // A time id shows the time of day, none here.
        {47, false, 36526, "00:00:00"},
        // Day 0 is no date, but a time format shows its time of day.
        {14, false, 0, "0"},
        {21, false, 0.5, "12:00:00"},
        {21, false, 0.5208333333333334, "12:30:00"},
        {18, false, 0.75, "18:00:00"},
        {46, false, 1.5104166666666667, "36:15:00"},
    });
}

TEST(XlsFormatNumber, DatesOfThe1904System) {
    expect_numbers({
        {14, true, 0, "1904-01-01"},
        {14, true, 1, "1904-01-02"},
        {14, true, 60, "1904-03-01"},  // no phantom leap day here
        {14, true, 45000, "2027-03-16"},
        {22, true, 0.5, "1904-01-01T12:00:00"},
        // The last serial reaches past year 9999: five-digit years.
        {14, true, 2958465, "10004-01-01"},
    });
}

TEST(XlsFormatNumber, DateTimesAndTheirRounding) {
    expect_numbers({
        {22, false, 45000.5, "2023-03-15T12:00:00"},
        {22, false, 45322 + 0.5208333333333334, "2024-01-31T12:30:00"},
        {22, false, 45000.0000000001, "2023-03-15"},         // fraction below 1e-10
        {22, false, 45000 + 2e-9, "2023-03-15"},             // a time that rounds to midnight
        {22, false, 45000 + 3.0 / 256, "2023-03-15T00:16:53"},  // 1012.5 s: halves away from zero
        {22, false, 45000 + 1.0 / 86400, "2023-03-15T00:00:01"},
        {22, false, 45000.99999, "2023-03-15T23:59:59"},
        {22, false, 45000.999999, "2023-03-15T23:59:59"},   // never rounds into the next day
        {14, false, 2958464.25, "9999-12-30T06:00:00"},
        // A date-only format still shows the time of a fractional serial.
        {14, false, 45000.75, "2023-03-15T18:00:00"},
    });
}

TEST(XlsFormatNumber, OutOfRangeAndNonFiniteSerialsArePlainNumbers) {
    std::string huge = "1" + std::string(21, '0');
    expect_numbers({
        // Years past 9999 are still dates, up to the last 32-bit year.
        {14, false, 2958465.5, "9999-12-31T12:00:00"},
        {14, false, 2958466, "10000-01-01"},
        {14, true, 2958466, "10004-01-02"},
        {14, false, 1e21, huge},
        {14, false, -1, "-1"},
        {14, true, -0.5, "-0.5"},
        {22, false, -45000.5, "-45000.5"},
        {14, false, -0.0, "0"},
        {14, false, nan, "NaN"},
        {14, true, -nan, "NaN"},
        {14, false, inf, "inf"},
        {14, true, -inf, "-inf"},
        {0, false, nan, "NaN"},
        {0, false, inf, "inf"},
        {0, false, -inf, "-inf"},
    });
}

TEST(XlsFormatNumber, PlainNumbersKeepFifteenSignificantDigits) {
    expect_numbers({
        {0, false, 12.5, "12.5"},
        {0, false, 3.0, "3"},
        {0, false, 0, "0"},
        {0, false, -0.0, "0"},
        {0, false, 0.1 + 0.2, "0.3"},
        {0, false, 0.35416666666666663, "0.354166666666667"},
        {0, false, 1234.5, "1234.5"},
        {0, false, -1234.5, "-1234.5"},
        {0, false, 1.5e-7, "0.00000015"},
        {0, false, 1e21, "1" + std::string(21, '0')},
        {0, false, 1.2345678901234568e20, "123456789012346000000"},
        {0, false, 9007199254740993.0, "9007199254740990"},
        {0, false, 1e300, "1" + std::string(300, '0')},
        {0, false, 5e-324, "0." + std::string(323, '0') + "494065645841247"},
        {0, false, -2.5e-5, "-0.000025"},
        {0, false, 100, "100"},
        {0, false, 0.001, "0.001"},
    });
}

TEST(XlsFormatNumber, PercentagesAreAppliedOtherNumberFormatsAreNot) {
    // Thousands, currency, fraction and scientific built-ins: the value is
    // shown as it is stored.
    expect_numbers({
        {9, false, 0.125, "13%"},
        {10, false, 0.125, "12.50%"},
        {3, false, 1234567, "1234567"},
        {4, false, 1234.5, "1234.5"},
        {7, false, -3.25, "-3.25"},
        {11, false, 12345, "12345"},
        {12, false, 0.5, "0.5"},
        {164, false, 0.25, "25.00%"},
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
        {10, false, 0.125, "12.50%"},
        {0, false, 1234.5, "1234.5"},
        {21, false, 0.5208333333333334, "12:30:00"},
        {165, false, 45322.520833333336, "2024-01-31T12:30:00"},
    },
                   formats);
}

}  // namespace values_test
}  // namespace zarn::xls
