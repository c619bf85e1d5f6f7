// The leaf readers on workbooks written by other programs (see
// xls/tests/data/make_fixtures.py, which also keeps what two other readers
// make of each file under data/reference/): the globals, the shared-string
// table gathered from the raw record headers, and the first sheet's cells.
#include "containers/src/cfb/archive.h"
#include "xls/src/cells.h"
#include "xls/src/records.h"
#include "xls/src/sst.h"
#include "xls/src/workbook.h"
#include "xls/tests/record_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace zarn::xls {
namespace fixtures_test {

using test::Bytes;
using test::RecordingSink;

constexpr std::uint16_t bof_type = 0x0809;
constexpr std::uint16_t eof_type = 0x000A;
constexpr std::uint16_t sst_type = 0x00FC;

Bytes read_file(const std::string& name) {
    std::ifstream in(std::string(ZARN_SOURCE_DIR) + "/xls/tests/data/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Workbook stream of a fixture, empty when the file or the stream is
// missing (the test then fails on its first expectation).
Bytes workbook_stream(const std::string& name) {
    const Bytes file = read_file(name);
    auto archive = containers::cfb_open(file, std::make_shared<core::NullDiagnostics>(), 64u << 20, 10'000);
    if (!archive.ok())
        return {};
    const containers::CfbEntry* entry = containers::find_stream(archive.value(), "Workbook");
    if (entry == nullptr)
        return {};
    auto stream = containers::read_stream(archive.value(), *entry);
    return stream.ok() ? std::move(stream.value()) : Bytes();
}

// One record header and its payload as they lie in the stream, CONTINUE
// records unjoined.
struct RawRecord {
    std::uint16_t type = 0;
    std::size_t offset = 0;  // of the header
    std::span<const std::uint8_t> payload;
};

std::vector<RawRecord> raw_records(std::span<const std::uint8_t> stream) {
    std::vector<RawRecord> out;
    std::size_t pos = 0;
    while (pos + 4 <= stream.size()) {
        const std::uint16_t type = std::uint16_t(stream[pos] | stream[pos + 1] << 8);
        const std::size_t length = std::size_t(stream[pos + 2] | stream[pos + 3] << 8);
        if (pos + 4 + length > stream.size())
            break;
        out.push_back({type, pos, stream.subspan(pos + 4, length)});
        pos += 4 + length;
    }
    return out;
}

// The SST payload and the payloads of the CONTINUE records right after it.
std::vector<std::span<const std::uint8_t>> sst_segments(const std::vector<RawRecord>& records) {
    std::vector<std::span<const std::uint8_t>> out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].type != sst_type)
            continue;
        out.push_back(records[i].payload);
        for (std::size_t k = i + 1; k < records.size() && records[k].type == record_continue; ++k)
            out.push_back(records[k].payload);
        break;
    }
    return out;
}

// Everything the leaf readers make of one fixture.
struct Workbook {
    Bytes stream;
    std::vector<RawRecord> records;
    XlsGlobals globals;
    XlsSharedStrings sst;
    XlsSheetCells first_sheet;
    RecordingSink sink;
};

// Reads the globals, the SST and the first sheet's cells, failing the test
// on any error.
void load(const std::string& name, Workbook& book) {
    book.stream = workbook_stream(name);
    ASSERT_FALSE(book.stream.empty()) << name;
    book.records = raw_records(book.stream);
    auto globals = xls_read_globals(book.stream, book.sink);
    ASSERT_TRUE(globals.ok()) << name;
    book.globals = std::move(globals.value());
    const auto segments = sst_segments(book.records);
    if (!segments.empty()) {
        auto sst = xls_read_sst(segments, book.sink);
        ASSERT_TRUE(sst.ok()) << name;
        book.sst = std::move(sst.value());
    }
    ASSERT_FALSE(book.globals.sheets.empty()) << name;
    XlsRecordReader reader(book.stream, book.sink, book.globals.sheets[0].offset);
    auto bof = xls_read_record(reader);
    ASSERT_TRUE(bof.ok() && bof.value() && bof.value()->record_type == bof_type) << name;
    auto cells = xls_parse_cells(reader, book.sst, book.sink);
    ASSERT_TRUE(cells.ok()) << name;
    book.first_sheet = std::move(cells.value());
}

const XlsCell* cell_at(const XlsSheetCells& sheet, std::uint16_t row, std::uint16_t col) {
    for (const XlsCell& cell : sheet.cells)
        if (cell.row == row && cell.col == col)
            return &cell;
    return nullptr;
}

// A cell's value in a form a table can hold: "s:" text, "b:" 0/1, "e:" the
// error code, "empty", or "n" for a number (compared on its own).
struct Expected {
    std::uint16_t row;
    std::uint16_t col;
    std::string kind;  // "n", "s", "b", "e" or "empty"
    double number = 0;
    std::string text = {};
};

void expect_cells(const XlsSheetCells& sheet, const std::vector<Expected>& table) {
    for (const Expected& want : table) {
        SCOPED_TRACE("cell " + std::to_string(want.row) + "," + std::to_string(want.col));
        const XlsCell* cell = cell_at(sheet, want.row, want.col);
        ASSERT_NE(cell, nullptr);
        if (want.kind == "n") {
            ASSERT_TRUE(std::holds_alternative<XlsNumber>(cell->value));
            EXPECT_DOUBLE_EQ(std::get<XlsNumber>(cell->value).value, want.number);
        } else if (want.kind == "s") {
            ASSERT_TRUE(std::holds_alternative<XlsText>(cell->value));
            EXPECT_EQ(std::get<XlsText>(cell->value).text, want.text);
        } else if (want.kind == "b") {
            ASSERT_TRUE(std::holds_alternative<XlsBool>(cell->value));
            EXPECT_EQ(std::get<XlsBool>(cell->value).value, want.number != 0);
        } else if (want.kind == "e") {
            ASSERT_TRUE(std::holds_alternative<XlsError>(cell->value));
            EXPECT_EQ(std::get<XlsError>(cell->value).code, std::uint8_t(want.number));
        } else {
            EXPECT_TRUE(std::holds_alternative<XlsEmpty>(cell->value));
        }
    }
}

// The number format code of a cell, "" for a built-in format.
std::string format_code(const XlsGlobals& globals, const XlsCell& cell) {
    if (cell.xf >= globals.xf_formats.size())
        return "?";
    const auto found = globals.formats.find(globals.xf_formats[cell.xf]);
    return found == globals.formats.end() ? "" : found->second;
}

bool same_range(const XlsMergeRange& a, const XlsMergeRange& b) {
    return a.first_row == b.first_row && a.last_row == b.last_row && a.first_col == b.first_col &&
           a.last_col == b.last_col;
}

// The string the fixture script writes in row k of strings.xls.
std::string string_of(int k) {
    if (k % 10 != 0) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "string %05d", k);
        return buffer;
    }
    static const std::u32string greek = U"αβγδεζηθικλμνξοπρστυφχψω";
    const std::size_t shift = std::size_t(k) % greek.size();
    const std::u32string rotated = greek.substr(shift) + greek.substr(0, shift);
    std::string out;
    for (char32_t c : rotated) {  // all two-byte UTF-8
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
    return out + " " + std::to_string(k);
}

TEST(XlsFixtures, StringsSstSpansContinueRecordsAndKeepsEveryString) {
    Workbook book;
    load("strings.xls", book);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(sst_segments(book.records).size(), 5u);  // the file shows the case: many CONTINUEs

    // Every string once, in row order, as xls2csv lists them.
    ASSERT_EQ(book.sst.size(), 6000u);
    for (int k = 0; k < 6000; ++k)
        ASSERT_EQ(book.sst[std::size_t(k)], string_of(k)) << "string " << k;

    std::vector<std::string> column_a;
    for (const XlsCell& cell : book.first_sheet.cells)
        if (cell.col == 0 && std::holds_alternative<XlsText>(cell.value))
            column_a.emplace_back(std::get<XlsText>(cell.value).text);
    ASSERT_EQ(column_a.size(), 6000u);
    for (int k = 0; k < 6000; ++k)
        ASSERT_EQ(column_a[std::size_t(k)], string_of(k)) << "row " << k;
    EXPECT_TRUE(book.sink.warnings.empty());
}

TEST(XlsFixtures, StringsDatesPercentagesAndTimesAfterTheStrings) {
    Workbook book;
    load("strings.xls", book);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(book.globals.date1904);
    // The CSV rows after the strings, as serial numbers (xls2csv's values).
    expect_cells(book.first_sheet, {
        {6000, 0, "n", 45322}, {6000, 1, "n", 0.125}, {6000, 2, "n", 1234.5},
        {6000, 3, "n", 12.5 / 24}, {6000, 4, "n", 45322 + 12.5 / 24},
        {6001, 0, "n", 36525}, {6001, 1, "n", 0.5}, {6001, 2, "n", -0.25},
        {6001, 3, "n", 86399.0 / 86400}, {6001, 4, "n", 36585.25},
        {6002, 0, "n", 36526}, {6002, 1, "n", 1}, {6002, 2, "n", 42},
        {6002, 3, "n", 1.0 / 86400}, {6002, 4, "n", 25569},
    });
}

TEST(XlsFixtures, XlwtGlobalsNameTheHiddenSheet) {
    Workbook book;
    load("xlwt.xls", book);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(book.globals.sheets.size(), 2u);
    EXPECT_EQ(book.globals.sheets[0].name, "Values");
    EXPECT_FALSE(book.globals.sheets[0].hidden);
    EXPECT_EQ(book.globals.sheets[1].name, "Hidden");
    EXPECT_TRUE(book.globals.sheets[1].hidden);
    EXPECT_FALSE(book.globals.date1904);
}

TEST(XlsFixtures, XlwtCellValuesAndFormats) {
    Workbook book;
    load("xlwt.xls", book);
    ASSERT_FALSE(HasFatalFailure());
    expect_cells(book.first_sheet, {
        // RK integers and hundredths, then values only NUMBER holds.
        {0, 0, "n", 1}, {0, 1, "n", -7}, {0, 2, "n", 536870911}, {0, 3, "n", 12.34}, {0, 4, "n", -0.05},
        {1, 0, "n", 0.1}, {1, 1, "n", 1e100}, {1, 2, "n", -1234.5678}, {1, 3, "n", 536870912},
        // Booleans and error cells: #DIV/0! is 0x07, #N/A 0x2A.
        {2, 0, "b", 1}, {2, 1, "b", 0}, {2, 3, "e", 0x07}, {2, 4, "e", 0x2A},
        {3, 0, "n", 45322}, {3, 1, "n", 12.5 / 24}, {3, 2, "n", 62.5 / 24 / 60}, {3, 3, "n", 1.5},
        {3, 4, "n", 0.125},
        {4, 0, "s", 0, "left"},
        // The writer caches no formula result (special type 3), so both
        // formulas, 1/0 and a string one, are empty cells.
        {2, 2, "empty"}, {4, 1, "empty"},
        {5, 0, "s", 0, "merged 2x2"}, {7, 2, "s", 0, "merged 1x3"},
    });

    // The writer stores mm:ss and 0.00% as the built-in formats 45 and 10,
    // the others as custom codes.
    const struct {
        std::uint16_t col;
        std::uint16_t builtin;
        const char* code;
    } formats[] = {{0, 0, "yyyy-mm-dd"}, {1, 0, "hh:mm:ss"}, {2, 45, ""}, {3, 0, "[h]:mm"}, {4, 10, ""}};
    for (const auto& want : formats) {
        const XlsCell* cell = cell_at(book.first_sheet, 3, want.col);
        ASSERT_NE(cell, nullptr);
        ASSERT_LT(cell->xf, book.globals.xf_formats.size());
        if (want.builtin != 0) {
            EXPECT_EQ(book.globals.xf_formats[cell->xf], want.builtin) << "column " << want.col;
        }
        EXPECT_EQ(format_code(book.globals, *cell), want.code) << "column " << want.col;
    }

    // In record order: the writer puts the later range first.
    ASSERT_EQ(book.first_sheet.merges.size(), 2u);
    EXPECT_TRUE(same_range(book.first_sheet.merges[0], {7, 7, 2, 4}));
    EXPECT_TRUE(same_range(book.first_sheet.merges[1], {5, 6, 0, 1}));

    std::vector<std::string> messages;
    for (const core::Warning& warning : book.sink.warnings)
        messages.push_back(warning.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"FORMULA special result type 0x03 at row=2 col=2",
                                                  "FORMULA special result type 0x03 at row=4 col=1"}));
}

TEST(XlsFixtures, Date1904SystemIsReadFromTheGlobals) {
    Workbook book;
    load("date1904.xls", book);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(book.globals.date1904);
    ASSERT_EQ(book.globals.sheets.size(), 1u);
    EXPECT_EQ(book.globals.sheets[0].name, "Dates");
    // 2024-01-31 and 1904-01-02 counted from 1904 (xls2csv: 43860, 1).
    expect_cells(book.first_sheet, {{0, 0, "n", 43860}, {0, 1, "n", 1}, {0, 2, "n", 10}});
    const XlsCell* date = cell_at(book.first_sheet, 0, 0);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(format_code(book.globals, *date), "yyyy-mm-dd");
    EXPECT_TRUE(book.sink.warnings.empty());
}

TEST(XlsFixtures, ChartInsideTheSheetDoesNotEndIt) {
    Workbook book;
    load("chart.xls", book);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(book.globals.sheets.size(), 1u);
    EXPECT_EQ(book.globals.sheets[0].name, "Chart");

    // The file shows the case: a BOF nested in the sheet before its EOF.
    int depth = 0;
    bool nested = false;
    for (const RawRecord& record : book.records) {
        if (record.offset < book.globals.sheets[0].offset)
            continue;
        if (record.type == bof_type)
            nested |= ++depth > 1;
        else if (record.type == eof_type && --depth == 0)
            break;
    }
    EXPECT_TRUE(nested);

    expect_cells(book.first_sheet, {
        {0, 0, "s", 0, "name"}, {0, 1, "s", 0, "count"},
        {1, 0, "s", 0, "item 1"}, {1, 1, "n", 10}, {5, 0, "s", 0, "item 5"}, {5, 1, "n", 50},
        {7, 0, "s", 0, "merged after chart"}, {10, 0, "s", 0, "last"},
    });
    ASSERT_EQ(book.first_sheet.merges.size(), 1u);
    EXPECT_TRUE(same_range(book.first_sheet.merges[0], {7, 8, 0, 2}));
    EXPECT_TRUE(book.sink.warnings.empty());
}

}  // namespace fixtures_test
}  // namespace zarn::xls
