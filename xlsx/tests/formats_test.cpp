/*
 * Checks how the raw number text of a cell becomes the text shown, first without a style and then
 * through a cell style. Most tests are tables of inputs and exact outputs. Styles are not
 * assembled field by field: styles_with writes a small style sheet as XML and runs it through the
 * real reader, so reading, classifying and formatting are tested together. expect_cells then
 * formats each case by its style index, which is the position of the format in that sheet. The
 * formatter returns a view that may point into its input or into the caller's scratch string, so
 * both must outlive the result.
 */
#include "xlsx/src/formats.h"

#include "core/src/diagnostics.h"
#include "core/src/limits.h"
#include "xlsx/src/styles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::xlsx {
namespace formats_test {

// Numbers lose their exponent, trailing zeros and the sign of a negative zero, while text that is
// no number, even one with a leading space, comes back unchanged.
TEST(XlsxGeneralNumber, PlainDecimalText) {
    struct Case {
        const char* value;
        const char* text;
    };
    // Rounding to 15 digits happens before the zeros are filled in: 12345678901234567 keeps
    // 123456789012346 and gets two zeros. The cases near 9223372036854775808, which is 2^63, lie
    // on both sides of the signed 64-bit limit and must round the same way.
    const Case cases[] = {
        {"3.0", "3"},
        {"3", "3"},
        {"0.1", "0.1"},
        // Exponents are written out, as the other workbook formats show them.
        {"1e5", "100000"},
        {"1E-3", "0.001"},
        {"1E+020", "100000000000000000000"},
        {"1.23456789012346E+016", "12345678901234600"},
        {"1.10", "1.1"},
        {"1.5E-7", "0.00000015"},
        {"-1.5E-7", "-0.00000015"},
        {"1.5E3", "1500"},
        {"-0.0", "0"},
        {"-2.50", "-2.5"},
        {"123.456", "123.456"},
        // Rounded to the 15 significant digits spreadsheets keep.
        {"0.30000000000000004", "0.3"},
        {"0.35416666666666669", "0.354166666666667"},
        {"12345678901234567", "12345678901234600"},
        {"123456789012345", "123456789012345"},
        {"-0", "0"},
        {"45322.5208333333", "45322.5208333333"},
        {"1.0e20", "100000000000000000000"},
        {"9.2e18", "9200000000000000000"},
        {"9223372036854775808.0", "9223372036854780000"},
        {"9223372036854774784.0", "9223372036854770000"},
        {"1.25e-5", "0.0000125"},
        {"1.2.3", "1.2.3"},
        {"abc.d", "abc.d"},
        {" 1.5", " 1.5"},
        // An exponent past the double range has no digits of its own.
        {"1.5e400", "1.5e400"},
        {"-1.0e999", "-1.0e999"},
        // Texts that are already the shortest decimal stay as written; the
        // others around that test are rewritten.
        {"0.000123456789012345", "0.000123456789012345"},
        {"-0.5", "-0.5"},
        {"00.5", "0.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {"1234567890123.4567", "1234567890123.46"},
        {"0.1234567890123456", "0.123456789012346"},
    };
    for (const Case& c : cases) {
        std::string scratch;
        EXPECT_EQ(format_general_number(c.value, scratch), c.text) << c.value;
    }
    std::string scratch;
    // The two ends of the double range. The smallest value has its first digit at decimal place
    // 324, hence 323 zeros after the point. The largest has 309 digits, of which 15 are
    // significant and 294 are zeros.
    std::string tiny = "0." + std::string(323, '0') + "494065645841247";
    EXPECT_EQ(format_general_number("4.9e-324", scratch), tiny);
    EXPECT_EQ(format_general_number("1.7976931348623157e308", scratch), "179769313486232" + std::string(294, '0'));
}

// Styles of one cell format per entry of `formats` (id and optional custom
// code), read as a workbook would have them.
XlsxStyles styles_with(const std::vector<std::pair<std::uint32_t, std::string>>& formats) {
    // An entry with an empty code gets no numFmt element, so its id has to be understood without
    // one. Codes are pasted in as they are, so quotes inside them must already be written as
    // &quot;.
    std::string xml = "<styleSheet><numFmts>";
    for (const auto& [id, code] : formats)
        if (!code.empty())
            xml += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + code + "\"/>";
    xml += "</numFmts><cellXfs>";
    // Each entry gets an xf, with or without a code, in the order given. That makes an entry's
    // position its style index.
    for (const auto& format : formats)
        xml += "<xf numFmtId=\"" + std::to_string(format.first) + "\"/>";
    xml += "</cellXfs></styleSheet>";
    core::DiagnosticsCollector sink;
    // The span is a view of xml, which has to stay alive and unchanged while the reader runs.
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
    auto styles = xlsx_read_styles(bytes, sink);
    EXPECT_TRUE(styles.ok());
    // A function returning a value can't use ASSERT, so a failed read is recorded above and the
    // test goes on with empty styles.
    return styles.ok() ? std::move(styles).value() : XlsxStyles{};
}

// Style indexes into sample_styles. The order must match the list there entry for entry, so add to
// both at the same place. XfCount must stay last: it is the expected number of formats and also
// serves as the first index out of range.
enum Xf : std::uint32_t {
    XfGeneral,
    Xf14,
    Xf22,
    Xf45,
    Xf46,
    Xf47Numeric,  // id 47 under a code that is no date
    Xf9,
    Xf10,  // under a custom code with more decimals, which it ignores
    XfIsoDate,
    XfPercentOne,
    XfCurrency,
    XfRed,
    XfTwoDecimals,
    XfUnknown,
    XfCount,
};

const XlsxStyles& sample_styles() {
    // Built on first use and then shared by the tests, so a test that wants to alter the styles
    // has to copy them first.
    static const XlsxStyles styles = styles_with({
        {0, ""},
        {14, ""},
        {22, ""},
        {45, ""},
        {46, ""},
        {47, "0.00"},
        {9, ""},
        {10, "0.0000%"},
        {164, "yyyy-mm-dd"},
        {170, "0.0%"},
        {171, "#,##0.00 &quot;€&quot;"},
        {172, "[Red]0.00"},
        {2, ""},
        {200, ""},
    });
    return styles;
}

// One cell to format: its stored text, its style index if it has one, the date system of the
// workbook and the text expected. With date1904 set, serials count from a base 1462 days later, so
// 45292 moves from 2024-01-01 to 2028-01-02.
struct CellCase {
    const char* value;
    std::optional<std::uint32_t> style;
    bool date1904;
    std::string text;
};

void expect_cells(const XlsxStyles& styles, const std::vector<CellCase>& cases) {
    for (const CellCase& c : cases) {
        // Fresh for each case, so that no result can depend on what an earlier one left behind.
        std::string scratch;
        EXPECT_EQ(format_cell_number(c.value, c.style, styles, c.date1904, scratch), c.text)
            << c.value << " style " << (c.style ? std::to_string(*c.style) : "none") << (c.date1904 ? " 1904" : "");
    }
}

TEST(XlsxCellNumber, Dates) {
    // Catches an enum and a list of different lengths before any case is read with the wrong
    // style.
    ASSERT_EQ(sample_styles().xf_num_fmt_ids.size(), std::size_t(XfCount));
    // The value decides whether a time is shown: 45292 under Xf22 gives a bare date, and 60.75
    // under Xf14 gives a time too. Seconds are rounded, but not into the next day: 45292.25001 is
    // 0.864 seconds past six and shows 06:00:01, while 45292.99999999 stays at 23:59:59. Serial 60
    // is a 29 February 1900 that the calendar lacks; spreadsheets count it, so 61 is 1 March. The
    // two largest dates differ by the 1462 days between the systems.
    expect_cells(sample_styles(), {
        {"45292", Xf14, false, "2024-01-01"},
        {"45292", Xf14, true, "2028-01-02"},
        {"45292.5", Xf22, false, "2024-01-01T12:00:00"},
        {"45292.99999999", Xf22, false, "2024-01-01T23:59:59"},
        {"45292.00000000001", Xf22, false, "2024-01-01"},
        {"45292.25001", Xf22, false, "2024-01-01T06:00:01"},
        {"1", Xf14, false, "1900-01-01"},
        {"59", Xf14, false, "1900-02-28"},
        {"60", Xf14, false, "1900-02-29"},
        {"60.75", Xf14, false, "1900-02-29T18:00:00"},
        {"61", Xf14, false, "1900-03-01"},
        {"366", Xf14, false, "1900-12-31"},
        {"2958465", Xf14, false, "9999-12-31"},
        {"2958466", Xf14, false, "10000-01-01"},
        // Before the first day: the number's digits.
        {"0", Xf14, false, "0"},
        {"0.5", Xf14, false, "0.5"},
        {"-1", Xf14, false, "-1"},
        {"-1", Xf14, true, "-1"},
        {"-1.5", Xf14, false, "-1.5"},
        {"-1E-3", Xf14, false, "-0.001"},
        {"0", Xf14, true, "1904-01-01"},
        {"0.5", Xf14, true, "1904-01-01T12:00:00"},
        // Date and time ids whatever their code, and custom date codes.
        {"45292.5", Xf22, false, "2024-01-01T12:00:00"},
        {"45292.5", Xf47Numeric, false, "12:00:00"},
        {"45322", XfIsoDate, false, "2024-01-31"},
        {"4.5322E4", XfIsoDate, false, "2024-01-31"},
        // The last day of a 32-bit year, then plain numbers.
        {"784351602345", Xf14, false, "2147483647-12-31"},
        {"784351600883", Xf14, true, "2147483647-12-31"},
        {"784351602346", Xf14, false, "784351602346"},
        {"784351602346.5", Xf14, false, "784351602346.5"},
        {"1e15", Xf14, false, "1000000000000000"},
        {"1.0e15", Xf14, false, "1000000000000000"},
        {"1e300", Xf14, true, "1" + std::string(300, '0')},
        {"1.0e300", Xf14, false, "1" + std::string(300, '0')},
        {"1.7976931348623157e308", Xf22, false, "179769313486232" + std::string(294, '0')},
        // Never dates: values that are not finite numbers, and text.
        {"nan", Xf14, false, "nan"},
        {"-inf", Xf14, false, "-inf"},
        {"1e400", Xf14, false, "1e400"},
        {"1.5e400", Xf22, false, "1.5e400"},
        {"abc", Xf14, false, "abc"},
        {"1.2.3", Xf14, false, "1.2.3"},
    });
}

// Id 45 shows a clock and drops whole days, so 45292.75 gives 18:00:00. Id 46 shows elapsed time
// and keeps them: 1.51041666666667 days are 36.25 hours, or 36:15:00. A negative value has no time
// of day and falls back to its digits on the clock, but keeps its sign as elapsed time.
TEST(XlsxCellNumber, TimesOfDayAndElapsedTimes) {
    expect_cells(sample_styles(), {
        // LibreOffice writes a time of 08:30 as the serial of 15 digits.
        {"0.354166666666667", Xf45, false, "08:30:00"},
        {"0.520833333333333", Xf45, false, "12:30:00"},
        {"0.520833333333333", Xf46, false, "12:30:00"},
        {"1.51041666666667", Xf46, false, "36:15:00"},
        // A clock shows the time of day of a serial with days.
        {"45292", Xf45, false, "00:00:00"},
        {"45292.75", Xf45, false, "18:00:00"},
        {"-0.25", Xf45, false, "-0.25"},
        {"-0.25", Xf46, false, "-06:00:00"},
        {"0.5", Xf45, true, "12:00:00"},
    });
}

// The product is cut to 15 significant digits before it is rounded to the format's decimals. In
// doubles 1.005 times 100 falls just under 100.5; the 15 digits restore 100.5, which then rounds
// to 101%. For 1e307 the product passes the double range, so the number is shown without a percent
// sign.
TEST(XlsxCellNumber, Percentages) {
    expect_cells(sample_styles(), {
        {"0.25", Xf9, false, "25%"},
        {"0.25", Xf10, false, "25.00%"},
        {"0.25", XfPercentOne, false, "25.0%"},
        {"0.1234", Xf10, false, "12.34%"},
        {"0.5", Xf9, false, "50%"},
        {"1", Xf9, false, "100%"},
        {"-0.25", Xf9, false, "-25%"},
        {"1e3", Xf10, false, "100000.00%"},
        // Halves away from zero, on the 15 significant digits of the product.
        {"0.125", Xf9, false, "13%"},
        {"0.135", Xf9, false, "14%"},
        {"0.375", Xf9, false, "38%"},
        {"0.0125", XfPercentOne, false, "1.3%"},
        {"1.005", Xf9, false, "101%"},
        // Not numbers, or no finite product: the general text.
        {"nan", Xf9, false, "nan"},
        {"inf", Xf10, false, "inf"},
        {"1e307", Xf9, false, "1" + std::string(307, '0')},
        {"1.0e307", Xf9, false, "1" + std::string(307, '0')},
        {"12%", Xf9, false, "12%"},
    });
}

// Currency, colour and fixed-decimal codes are not applied, so 2.50 under 0.00 shows 2.5. An id
// without a known code and a style index past the end, such as XfCount, both give the general text
// rather than an error.
TEST(XlsxCellNumber, PlainNumbersAndStylesOutOfRange) {
    expect_cells(sample_styles(), {
        {"3.0", std::nullopt, false, "3"},
        {"3", std::nullopt, false, "3"},
        {"0.1", std::nullopt, false, "0.1"},
        {"1e5", std::nullopt, false, "100000"},
        {"3.0", XfGeneral, false, "3"},
        {"1234.5", XfCurrency, false, "1234.5"},
        {"-2.50", XfRed, false, "-2.5"},
        {"2.50", XfTwoDecimals, false, "2.5"},
        {"45292", XfUnknown, false, "45292"},
        {"45292.5", XfCount, false, "45292.5"},
        {"45292", 4'000'000'000u, false, "45292"},
    });
}

TEST(XlsxCellNumber, UnchangedTextIsTheInputItself) {
    // The common cell, an integer without a style, costs no copy.
    std::string scratch = "untouched";
    std::string_view value = "12345";
    // Equal data pointers prove that the result is a view of the input, and the unchanged scratch
    // proves that nothing was written there on the way.
    std::string_view text = format_cell_number(value, std::nullopt, sample_styles(), false, scratch);
    EXPECT_EQ(text.data(), value.data());
    EXPECT_EQ(scratch, "untouched");
    // The same must hold for a styled cell whose format is neither a date nor a percentage.
    text = format_cell_number(value, XfTwoDecimals, sample_styles(), false, scratch);
    EXPECT_EQ(text.data(), value.data());
    EXPECT_EQ(scratch, "untouched");
}

TEST(XlsxCellNumber, StylesBuiltByHandAreClassifiedOnDemand) {
    // Without the reader's classification the same cells read the same.
    XlsxStyles styles = sample_styles();
    // With the table emptied, the formatter has to work out each format from its id and code. The
    // copy above keeps the shared sample styles intact.
    styles.xf_number_display.clear();
    expect_cells(styles, {
        {"45292", Xf14, false, "2024-01-01"},
        {"45322", XfIsoDate, false, "2024-01-31"},
        {"0.25", XfPercentOne, false, "25.0%"},
        {"0.25", Xf10, false, "25.00%"},
        {"2.50", XfCurrency, false, "2.5"},
    });
}

TEST(XlsxCellNumber, PercentDecimalsAtTheCap) {
    // The 400 decimals are meant to exceed the limit; the reader must store the limit itself, and
    // the lengths expected below are built from that constant.
    std::string code = "0." + std::string(400, '0') + "%";
    XlsxStyles styles = styles_with({{180, code}});
    ASSERT_EQ(styles.xf_number_display.size(), 1u);
    EXPECT_EQ(styles.xf_number_display[0].percent_decimals,
              std::optional<std::uint32_t>(core::limits::max_number_format_decimals));
    // Both calls write here, so the checks on the first result must come before the second call,
    // which may overwrite the text it views.
    std::string scratch;
    // A product of 309 digits, with every allowed decimal.
    std::string_view text = format_cell_number("-1.79e306", 0u, styles, false, scratch);
    std::string fraction = "." + std::string(core::limits::max_number_format_decimals, '0') + "%";
    // One for the minus sign, 309 for the digits of 1.79e308, then the point, the decimals and the
    // percent sign.
    EXPECT_EQ(text.size(), 1 + 309 + fraction.size());
    EXPECT_EQ(text.substr(0, 17), "-1790000000000000");
    EXPECT_TRUE(text.ends_with(fraction));
    text = format_cell_number("0.125", 0u, styles, false, scratch);
    // The product 12.5 uses up one of the allowed decimals, which leaves one fewer zero to add.
    EXPECT_EQ(text, "12.5" + std::string(core::limits::max_number_format_decimals - 1, '0') + "%");
}

// What LibreOffice writes for the CSV row
// 2024-01-31,12.5%,1234.5,12:30:00,2024-01-31 12:30 read with US English
// settings and detected special numbers: its styles (cell formats only) and
// the cells' values and style indexes.
constexpr std::string_view libreoffice_styles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="5"><numFmt numFmtId="164" formatCode="General"/><numFmt numFmtId="165" formatCode="yyyy\-mm\-dd"/><numFmt numFmtId="166" formatCode="0.00%"/><numFmt numFmtId="167" formatCode="hh:mm:ss\ AM/PM"/><numFmt numFmtId="168" formatCode="yyyy\-mm\-dd\ hh:mm:ss"/></numFmts><cellStyleXfs count="3"><xf numFmtId="164" fontId="0" fillId="0" borderId="0"/><xf numFmtId="43" fontId="1" fillId="0" borderId="0"/><xf numFmtId="9" fontId="1" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="5"><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0"><alignment horizontal="general" vertical="bottom"/></xf><xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0"><alignment horizontal="general" vertical="bottom"/></xf><xf numFmtId="166" fontId="0" fillId="0" borderId="0" xfId="0"><alignment horizontal="general" vertical="bottom"/></xf><xf numFmtId="167" fontId="0" fillId="0" borderId="0" xfId="0"><alignment horizontal="general" vertical="bottom"/></xf><xf numFmtId="168" fontId="0" fillId="0" borderId="0" xfId="0"><alignment horizontal="general" vertical="bottom"/></xf></cellXfs></styleSheet>)";

TEST(XlsxCellNumber, LibreOfficeCsvRow) {
    core::DiagnosticsCollector sink;
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(libreoffice_styles.data()), libreoffice_styles.size());
    // The cells' style indexes count the xf entries of cellXfs. The three under cellStyleXfs come
    // earlier in the text and must not be counted, or index 1 would no longer be the date format.
    auto styles = xlsx_read_styles(bytes, sink);
    ASSERT_TRUE(styles.ok());
    // The time-only cell shows its time of day, 24-hour.
    expect_cells(styles.value(), {
        {"45322", 1u, false, "2024-01-31"},
        {"0.125", 2u, false, "12.50%"},
        {"1234.5", 0u, false, "1234.5"},
        {"0.520833333333333", 3u, false, "12:30:00"},
        {"45322.5208333333", 4u, false, "2024-01-31T12:30:00"},
    });
}

// Cell formats as openpyxl writes them for number_format values (builtin
// codes become their ids); each shows 45322.5 as a date, a time, a
// percentage or a number.
TEST(XlsxCellNumber, OpenpyxlFormats) {
    // A letter does not make a date by itself: the d in [Red] must not count, while yyyy after a
    // quoted text must.
    XlsxStyles styles = styles_with({
        {164, "[$-409]m/d/yy\\ h:mm\\ AM/PM;@"},
        {165, "yyyy\\-mm\\-dd"},
        {166, "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy"},
        {14, ""},
        {167, "DD/MM/YYYY"},
        {46, ""},
        {19, ""},
        {168, "yyyy-mm-dd h:mm:ss"},
        {169, "&quot;Date: &quot;yyyy"},
        {10, ""},
        {170, "#,##0.00 &quot;€&quot;"},
        {171, "[Red]0.00"},
        {172, "0.0%"},
        {21, ""},
    });
    // In the order of the formats above. The elapsed time is 45322.5 times 24, which is 1087740
    // hours.
    const char* texts[] = {
        "2024-01-31T12:00:00", "2024-01-31T12:00:00", "2024-01-31T12:00:00", "2024-01-31T12:00:00",
        "2024-01-31T12:00:00", "1087740:00:00",       "12:00:00",            "2024-01-31T12:00:00",
        "2024-01-31T12:00:00", "4532250.00%",         "45322.5",             "45322.5",
        "4532250.0%",          "12:00:00",
    };
    // The loop indexes texts by style, so the two lists must be equally long.
    ASSERT_EQ(styles.xf_num_fmt_ids.size(), std::size(texts));
    for (std::uint32_t style = 0; style < std::size(texts); ++style) {
        std::string scratch;
        EXPECT_EQ(format_cell_number("45322.5", style, styles, false, scratch), texts[style]) << style;
    }
}

}  // namespace formats_test
}  // namespace zarn::xlsx
