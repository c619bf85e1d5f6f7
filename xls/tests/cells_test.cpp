/*
 * Checks the cell pass on small record streams built in memory. Helper functions make the payload
 * of one record each, stream_of joins them into a stream, and parse runs xls_parse_cells over it
 * and turns cells and warnings into strings. Most tests are tables of cases whose cells and
 * warnings are compared as whole lists, so an extra, lost or reordered entry fails too. The tests
 * that look at the reader's position or at an error call xls_parse_cells directly, because parse
 * expects success.
 */
#include "xls/src/cells.h"

#include "xls/src/records.h"
#include "xls/src/sst.h"
#include "xls/tests/record_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::xls {
namespace cells_test {

using test::Bytes;
using test::RecordingSink;

constexpr std::uint16_t formula_type = 0x0006;
constexpr std::uint16_t eof_type = 0x000A;
constexpr std::uint16_t mulrk_type = 0x00BD;
constexpr std::uint16_t mulblank_type = 0x00BE;
constexpr std::uint16_t mergedcells_type = 0x00E5;
constexpr std::uint16_t labelsst_type = 0x00FD;
constexpr std::uint16_t blank_type = 0x0201;
constexpr std::uint16_t number_type = 0x0203;
constexpr std::uint16_t label_type = 0x0204;
constexpr std::uint16_t rstring_type = 0x00D6;
constexpr std::uint16_t boolerr_type = 0x0205;
constexpr std::uint16_t string_type = 0x0207;
constexpr std::uint16_t row_type = 0x0208;
constexpr std::uint16_t array_type = 0x0221;
constexpr std::uint16_t table_type = 0x0236;
constexpr std::uint16_t rk_type = 0x027E;
constexpr std::uint16_t shrfmla_type = 0x04BC;
constexpr std::uint16_t bof_type = 0x0809;

// The payload excludes the record header, which stream_of adds, so a case can pair a type with a
// payload of the wrong size.
struct Rec {
    std::uint16_t type;
    Bytes payload;
};

Bytes stream_of(const std::vector<Rec>& records) {
    Bytes out;
    for (const Rec& record : records)
        test::put_record(out, record.type, record.payload);
    return out;
}

// rw, col and ixfe, the start of every single-cell record.
Bytes cell_head(std::uint16_t row, std::uint16_t col, std::uint16_t xf = 0) {
    Bytes out;
    test::put_u16(out, row);
    test::put_u16(out, col);
    test::put_u16(out, xf);
    return out;
}

// The bit pattern is copied out and written low half first, giving the eight little-endian bytes
// of an IEEE double whatever the byte order of the host.
void put_f64(Bytes& out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    test::put_u32(out, std::uint32_t(bits));
    test::put_u32(out, std::uint32_t(bits >> 32));
}

Rec number(std::uint16_t row, std::uint16_t col, double value) {
    // XF 15 marks cells made here and shows up as the third field of the expected text, as in
    // "0,0,15 number:-2.5". RK cells use 16, MULRK cells count up from 20, and the remaining
    // builders keep 0. The payload is 14 bytes, so with its header the record takes 18, which is
    // where the offsets in the expected warnings come from.
    Bytes payload = cell_head(row, col, 15);
    put_f64(payload, value);
    return {number_type, payload};
}

Rec rk(std::uint16_t row, std::uint16_t col, std::uint32_t value) {
    Bytes payload = cell_head(row, col, 16);
    test::put_u32(payload, value);
    return {rk_type, payload};
}

// `isst` is the zero-based index into the shared string table given to parse; nothing here checks
// it, so a case can point past the end.
Rec labelsst(std::uint16_t row, std::uint16_t col, std::uint32_t isst) {
    Bytes payload = cell_head(row, col);
    test::put_u32(payload, isst);
    return {labelsst_type, payload};
}

// cch, flags and the character bytes as given, as LABEL and STRING store them.
Bytes xl_string(std::uint16_t cch, std::uint8_t flags, const Bytes& chars) {
    // `cch` is written as given and not derived from `chars`. Cases use this to claim more
    // characters than they supply, such as 5 with three bytes, or fewer, such as 2 with "abcd".
    Bytes out;
    test::put_u16(out, cch);
    out.push_back(flags);
    out.insert(out.end(), chars.begin(), chars.end());
    return out;
}

Bytes ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

Rec label(std::uint16_t row, std::uint16_t col, const Bytes& string) {
    Bytes payload = cell_head(row, col);
    payload.insert(payload.end(), string.begin(), string.end());
    return {label_type, payload};
}

// A payload followed by two formatting runs (a count, then character index
// and font index of each), as RSTRING stores them after its string.
Bytes with_runs(Bytes payload) {
    // Ten bytes follow the string: the count 2, then the pairs 0, 6 and 1, 0. A reader that took
    // its text from the rest of the record instead of the character count would pick them up.
    for (std::uint16_t value : {2, 0, 6, 1, 0})
        test::put_u16(payload, value);
    return payload;
}

Rec boolerr(std::uint16_t row, std::uint16_t col, std::uint8_t value, std::uint8_t is_error) {
    Bytes payload = cell_head(row, col);
    // The value byte is at 6 and the error flag at 7. The same value means different things by the
    // flag: 7 with flag 1 is error code 7, while 2 with flag 0 is true.
    payload.insert(payload.end(), {value, is_error});
    return {boolerr_type, payload};
}

// A FORMULA whose cached result is the 8 bytes given, followed by option
// flags, chn and an empty expression.
Rec formula_with(std::uint16_t row, std::uint16_t col, const Bytes& result) {
    Bytes payload = cell_head(row, col);
    payload.insert(payload.end(), result.begin(), result.end());
    // The zero bytes bring the payload to 6 + 8 + 8 = 22, above the 20 that the truncation warning
    // names as the minimum.
    payload.resize(payload.size() + 8, 0);
    return {formula_type, payload};
}

Rec formula_number(std::uint16_t row, std::uint16_t col, double value) {
    Bytes result;
    put_f64(result, value);
    return formula_with(row, col, result);
}

// A special result: type byte, one byte, value at 2, and 0xFFFF at 6.
Rec formula_special(std::uint16_t row, std::uint16_t col, std::uint8_t type, std::uint8_t value = 0) {
    // The two 0xFF bytes at the end tell a special result from a double. Type 0 announces a string
    // in a later record, 1 a boolean and 2 an error code; the tests treat 3 and 0xAB as unknown.
    return formula_with(row, col, {type, 0, value, 0, 0, 0, 0xFF, 0xFF});
}

Rec string_record(const Bytes& string) { return {string_type, string}; }

// `cmcs` is a parameter of its own so that the stored count can disagree with the entries that
// follow. Each entry takes 8 bytes, rows before columns.
Bytes merge_entries(std::uint16_t cmcs, const std::vector<XlsMergeRange>& ranges) {
    Bytes payload;
    test::put_u16(payload, cmcs);
    for (const XlsMergeRange& range : ranges)
        for (std::uint16_t value : {range.first_row, range.last_row, range.first_col, range.last_col})
            test::put_u16(payload, value);
    return payload;
}

// The count is narrowed to 16 bits, so a caller must stay at or below 65535 ranges; the largest
// use here is 8,000.
Rec mergedcells(const std::vector<XlsMergeRange>& ranges) {
    return {mergedcells_type, merge_entries(std::uint16_t(ranges.size()), ranges)};
}

// The version is the BIFF8 one and the rest of the 16 bytes is zero. The substream type decides
// the outcome: in these tests 0x0020 is an embedded chart to be skipped, while 0x0010 and 0x0005
// are sheet and globals substreams whose records are read.
Rec bof(std::uint16_t substream) {
    Bytes payload;
    test::put_u16(payload, 0x0600);
    test::put_u16(payload, substream);
    payload.resize(16, 0);
    return {bof_type, payload};
}

Rec eof() { return {eof_type, {}}; }

// A cell as "row,col,xf kind:value", so that a whole sheet compares at once.
std::string describe(const XlsCell& cell) {
    std::ostringstream out;
    out << cell.row << ',' << cell.col << ',' << cell.xf << ' ';
    // Seventeen significant digits are enough to tell any two doubles apart, so a result one step
    // away from 0.01 or 123.45 would not match its expected text. Negative zero keeps its sign and
    // prints as "-0".
    if (const auto* text = std::get_if<XlsText>(&cell.value))
        out << "text:" << text->text;
    else if (const auto* number = std::get_if<XlsNumber>(&cell.value))
        out << "number:" << std::setprecision(17) << number->value;
    else if (const auto* flag = std::get_if<XlsBool>(&cell.value))
        out << "bool:" << (flag->value ? "true" : "false");
    else if (const auto* error = std::get_if<XlsError>(&cell.value))
        out << "error:" << int(error->code);
    else
        out << "empty";
    return out.str();
}

struct Parsed {
    std::vector<std::string> cells;
    std::vector<XlsMergeRange> merges;
    std::vector<std::string> warnings;  // "kind: message"
};

// The defaults give an empty shared string table and the standard limits. The record reader and
// the cell pass report into the same sink, so the returned warnings hold both, in the order they
// came.
Parsed parse(const Bytes& stream, const XlsSharedStrings& sst = {}, const XlsCellLimits& caps = {}) {
    RecordingSink sink;
    XlsRecordReader reader(stream, sink);
    auto result = xls_parse_cells(reader, sst, sink, caps);
    Parsed parsed;
    EXPECT_TRUE(result.ok()) << result.error().message();
    // The value is touched just on success. After a failure the expectation above has already
    // recorded the message, and the caller compares against empty lists.
    if (result.ok()) {
        for (const XlsCell& cell : result.value().cells)
            parsed.cells.push_back(describe(cell));
        parsed.merges = result.value().merges;
    }
    for (const core::Warning& warning : sink.warnings) {
        // Warnings of the cell pass carry no stream offset, so one that does, as the record
        // reader's may, fails the test that caused it.
        EXPECT_FALSE(warning.offset) << warning.message;
        parsed.warnings.push_back(warning.kind.custom_name + ": " + warning.message);
    }
    return parsed;
}

// Builds the layout that XlsSharedStrings reads back: "eins", "zwei" and "" give the text
// "einszwei" with ends 4, 8, 8, so the third string is the empty range from 8 to 8.
XlsSharedStrings shared_strings(const std::vector<std::string>& texts) {
    XlsSharedStrings sst;
    for (const std::string& text : texts) {
        sst.text += text;
        sst.ends.push_back(sst.text.size());
    }
    return sst;
}

bool same_ranges(const std::vector<XlsMergeRange>& a, const std::vector<XlsMergeRange>& b) {
    // Equal sizes are established first because the loop indexes both lists by the length of `a`.
    // The order of the ranges counts as well.
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].first_row != b[k].first_row || a[k].last_row != b[k].last_row || a[k].first_col != b[k].first_col ||
            a[k].last_col != b[k].last_col)
            return false;
    return true;
}

// Cases are written as brace lists, so the order of these fields is part of how the tables are
// read: name, input records, expected cells, expected warnings.
struct SheetCase {
    const char* name;
    std::vector<Rec> records;
    std::vector<std::string> cells;
    std::vector<std::string> warnings;
};

void check_cases(const std::vector<SheetCase>& cases, const XlsSharedStrings& sst = {}) {
    for (const SheetCase& c : cases) {
        // The case name is attached to each failure below, and since the checks are EXPECT rather
        // than ASSERT, one failing case does not hide those after it.
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(stream_of(c.records), sst);
        EXPECT_EQ(parsed.cells, c.cells);
        EXPECT_EQ(parsed.warnings, c.warnings);
    }
}

// The low two bits of an RK value are flags: bit 0 asks for division by 100, and bit 1 says the
// upper 30 bits are a signed integer rather than the top of a double. So 503 is 125 * 4 + 3, which
// is 125 in hundredths, or 1.25. 0xFFFFFFEE is -18 as a signed number, and shifting it right by
// two gives -5; a logical shift would give a large positive number.
TEST(XlsCells, RkNumbersDecodeIntegersDoublesAndHundredths) {
    struct Case {
        std::uint32_t rk;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {0x0000'0002, "number:0"},                    // integer 0
        {503, "number:1.25"},                         // integer 125 in hundredths
        {0x3FF0'0000, "number:1"},                    // upper half of 1.0
        {0x3FF0'0001, "number:0.01"},                 // 1.0 in hundredths
        {0xFFFF'FFEE, "number:-5"},                   // negative integer, shifted arithmetically
        {(12345u << 2) | 3, "number:123.45"},         // 12345 hundredths
        {0x7FFF'FFFE, "number:536870911"},            // largest 30-bit integer
        {0xC059'0000, "number:-100"},                 // upper half of -100.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rk);
        const Parsed parsed = parse(stream_of({rk(1, 2, c.rk)}));
        EXPECT_EQ(parsed.cells, std::vector<std::string>{"1,2,16 " + c.expected});
        EXPECT_TRUE(parsed.warnings.empty());
    }
}

// One record, or a short run of them, per case. Some expectations are easy to break: the 8-bit
// byte 0x80 becomes U+0080 (C2 80) with no code page applied, a boolean is true for any nonzero
// value such as 2, and an index past the shared strings still leaves an empty cell beside its
// warning.
TEST(XlsCells, SingleCellRecordsGiveTheirValues) {
    const Bytes greek = {0xB1, 0x03, 0xB2, 0x03};  // U+03B1 U+03B2
    // The case with 0xFF in just one of the two marker bytes is an ordinary double. Its top 16
    // bits are 0x3FFF, which is exponent 0 and a fraction of 15/16, so it must read as 1.9375 and
    // not as a special result.
    check_cases(
        {
            {"NUMBER", {number(0, 0, -2.5)}, {"0,0,15 number:-2.5"}, {}},
            {"NUMBER -0", {number(0, 0, -0.0)}, {"0,0,15 number:-0"}, {}},
            {"LABELSST", {labelsst(3, 4, 1)}, {"3,4,0 text:zwei"}, {}},
            {"LABELSST empty entry", {labelsst(3, 4, 2)}, {"3,4,0 text:"}, {}},
            {"LABELSST past the table",
             {labelsst(3, 4, 3)},
             {"3,4,0 empty"},
             {"labelsst_out_of_bounds: LABELSST isst=3 is out of bounds (SST has 3 entries)"}},
            {"LABEL 8-bit is Latin-1", {label(1, 1, xl_string(3, 0, {'a', 0xE9, 0x80}))}, {"1,1,0 text:a\xC3\xA9\xC2\x80"}, {}},
            {"LABEL UTF-16", {label(1, 1, xl_string(2, 1, greek))}, {"1,1,0 text:\xCE\xB1\xCE\xB2"}, {}},
            {"LABEL short body is cut to whole characters",
             {label(1, 1, xl_string(5, 1, {0x41, 0x00, 0x42}))},
             {"1,1,0 text:A"},
             {}},
            {"LABEL short 8-bit body", {label(1, 1, xl_string(9, 0, ascii("abc")))}, {"1,1,0 text:abc"}, {}},
            {"LABEL empty", {label(1, 1, xl_string(0, 0, {}))}, {"1,1,0 text:"}, {}},
            // RSTRING is a LABEL with formatting runs after the string.
            {"RSTRING",
             {{rstring_type, with_runs(label(4, 2, xl_string(5, 0, ascii("Month"))).payload)}},
             {"4,2,0 text:Month"},
             {}},
            {"RSTRING UTF-16", {{rstring_type, with_runs(label(1, 1, xl_string(2, 1, greek)).payload)}},
             {"1,1,0 text:\xCE\xB1\xCE\xB2"}, {}},
            {"BOOLERR error", {boolerr(2, 0, 0x07, 1)}, {"2,0,0 error:7"}, {}},
            {"BOOLERR error code kept", {boolerr(2, 0, 0x2A, 0x01)}, {"2,0,0 error:42"}, {}},
            {"BOOLERR true", {boolerr(2, 0, 2, 0)}, {"2,0,0 bool:true"}, {}},
            {"BOOLERR false", {boolerr(2, 0, 0, 0)}, {"2,0,0 bool:false"}, {}},
            {"FORMULA number", {formula_number(5, 6, 0.5)}, {"5,6,0 number:0.5"}, {}},
            {"FORMULA bool", {formula_special(5, 6, 1, 1)}, {"5,6,0 bool:true"}, {}},
            {"FORMULA error", {formula_special(5, 6, 2, 0x17)}, {"5,6,0 error:23"}, {}},
            {"FORMULA empty-string result",
             {formula_special(5, 6, 3)},
             {"5,6,0 empty"},
             {"formula_unknown_special: FORMULA special result type 0x03 at row=5 col=6"}},
            {"FORMULA unknown type",
             {formula_special(300, 70, 0xAB)},
             {"300,70,0 empty"},
             {"formula_unknown_special: FORMULA special result type 0xab at row=300 col=70"}},
            {"FORMULA 0xFF at 12 only is a number",
             {formula_with(0, 0, {0, 0, 0, 0, 0, 0, 0xFF, 0x3F})},
             {"0,0,0 number:1.9375"},
             {}},
            {"BLANK and MULBLANK", {{blank_type, cell_head(0, 0)}, {mulblank_type, test::bytes({0, 0, 0, 0, 1, 0, 2, 0, 1, 0})}}, {}, {}},
            {"unknown record", {{0x1234, test::filled(7)}}, {}, {}},
            {"duplicates kept in record order",
             {number(1, 1, 1), number(0, 0, 2), number(1, 1, 3)},
             {"1,1,15 number:1", "0,0,15 number:2", "1,1,15 number:3"},
             {}},
        },
        shared_strings({"eins", "zwei", ""}));
}

// With no entries even index 0 is out of bounds, so the bounds test has to hold for an empty table
// too. The cell is kept at its place without a value.
TEST(XlsCells, EmptySharedStringTableLeavesLabelsstEmpty) {
    check_cases({{"no SST",
                  {labelsst(0, 0, 0)},
                  {"0,0,0 empty"},
                  {"labelsst_out_of_bounds: LABELSST isst=0 is out of bounds (SST has 0 entries)"}}});
}

// Most payloads are one byte below the minimum their warning names, such as 13 of 14 for NUMBER
// and 19 of 20 for FORMULA, which pins each limit exactly. LABEL is the odd one: 7 bytes give a
// warning, while 8 bytes reach the minimum but lack the flags byte at offset 8, and that record is
// dropped silently.
TEST(XlsCells, ShortRecordsAreSkippedWithTheirWarning) {
    check_cases({
        {"NUMBER", {{number_type, test::filled(13)}}, {}, {"number_truncated: NUMBER record too short: 13 bytes (need 14)"}},
        {"RK", {{rk_type, test::filled(9)}}, {}, {"rk_truncated: RK record too short: 9 bytes (need 10)"}},
        {"MULRK",
         {{mulrk_type, test::filled(11)}},
         {},
         {"mulrk_truncated: MULRK record too short: 11 bytes (need at least 12)"}},
        {"LABELSST",
         {{labelsst_type, test::filled(9)}},
         {},
         {"labelsst_truncated: LABELSST record too short: 9 bytes (need 10)"}},
        {"LABEL", {{label_type, test::filled(7)}}, {}, {"label_truncated: LABEL record too short: 7 bytes (need 8+)"}},
        {"LABEL without flags byte", {{label_type, test::filled(8)}}, {}, {}},
        {"RSTRING",
         {{rstring_type, test::filled(5)}},
         {},
         {"rstring_truncated: RSTRING record too short: 5 bytes (need 8+)"}},
        {"BOOLERR",
         {{boolerr_type, test::filled(7)}},
         {},
         {"boolerr_truncated: BOOLERR record too short: 7 bytes (need 8)"}},
        {"FORMULA",
         {{formula_type, test::filled(19)}},
         {},
         {"formula_truncated: FORMULA record too short: 19 bytes (need at least 20)"}},
        {"MERGEDCELLS",
         {{mergedcells_type, test::filled(1)}},
         {},
         {"mergedcells_truncated: MERGEDCELLS record too short: 1 bytes (need at least 2)"}},
        {"empty NUMBER", {{number_type, {}}}, {}, {"number_truncated: NUMBER record too short: 0 bytes (need 14)"}},
    });
}

// rw, colFirst, then (ixfe, RK) pairs, then colLast.
Rec mulrk(std::uint16_t row, std::uint16_t first, const std::vector<std::uint32_t>& values, std::uint16_t last) {
    Bytes payload;
    test::put_u16(payload, row);
    test::put_u16(payload, first);
    // Consecutive XF numbers from 20 show in the expected text that each cell took the format of
    // its own pair.
    std::uint16_t xf = 20;
    for (std::uint32_t value : values) {
        test::put_u16(payload, xf++);
        test::put_u32(payload, value);
    }
    // `last` is independent of the number of pairs, so the column range can contradict the payload
    // size.
    test::put_u16(payload, last);
    return {mulrk_type, payload};
}

// The pair count comes from the size: six bytes are row and two columns, and each pair takes six
// more. For 18 bytes that is (18 - 6) / 6 = 2 pairs, although columns 3 to 5 imply three; the
// bytes win and the mismatch is a warning. Columns count up from the first and stay at 65535
// instead of wrapping to 0.
TEST(XlsCells, MulrkGivesOneCellPerPairTheBytesHold) {
    Rec with_stray_byte = mulrk(4, 0, {(7u << 2) | 2}, 0);
    // The byte goes in before the last two, so the last column is still read from the end of the
    // payload. The count is (13 - 6) / 6, which rounds down to 1.
    with_stray_byte.payload.insert(with_stray_byte.payload.end() - 2, 0x99);  // 13 bytes: still one pair
    check_cases({
        {"columns agree",
         {mulrk(4, 1, {(7u << 2) | 2, 503, 0x3FF0'0000}, 3)},
         {"4,1,20 number:7", "4,2,21 number:1.25", "4,3,22 number:1"},
         {}},
        {"18 bytes for three columns",
         {mulrk(4, 3, {(1u << 2) | 2, (2u << 2) | 2}, 5)},
         {"4,3,20 number:1", "4,4,21 number:2"},
         {"mulrk_count_mismatch: MULRK colFirst=3 colLast=5 implies 3 pairs but byte count gives 2"}},
        {"colLast below colFirst implies one pair",
         {mulrk(0, 9, {2, 2}, 1)},
         {"0,9,20 number:0", "0,10,21 number:0"},
         {"mulrk_count_mismatch: MULRK colFirst=9 colLast=1 implies 1 pairs but byte count gives 2"}},
        {"columns saturate at 65535",
         {mulrk(0, 65535, {2, 6, 10}, 65535)},
         {"0,65535,20 number:0", "0,65535,21 number:1", "0,65535,22 number:2"},
         {"mulrk_count_mismatch: MULRK colFirst=65535 colLast=65535 implies 1 pairs but byte count gives 3"}},
        {"a stray byte is no pair", {with_stray_byte}, {"4,0,20 number:7"}, {}},
    });
}

// A formula with a string result first adds a cell with empty text, and a STRING record then fills
// it. SHRFMLA, ARRAY and TABLE may stand between the two; any other record tried here ends the
// wait, which gives one warning for the formula and another for the STRING that then has no owner.
TEST(XlsCells, StringFormulaTakesTheStringThatFollows) {
    const Bytes abc = xl_string(3, 0, ascii("abc"));
    const std::vector<std::string> abc_cell = {"2,3,0 text:abc"};
    // The index in the message is the formula's position in the cell list, not its row or column;
    // it is 1 in the case where a NUMBER comes first.
    const std::string missing0 =
        "formula_string_missing: FORMULA at cells[0] expected a following STRING record but none arrived";
    const std::string unexpected =
        "string_record_unexpected: STRING record appeared without a preceding string-result FORMULA";
    // A STRING that is too short still ends the wait, so it gives its own warning and not the
    // missing-string one as well. The expected text for the UTF-16 result is split into two
    // literals because "A" is a hexadecimal digit and would otherwise be read as part of the
    // escape before it.
    check_cases({
        {"FORMULA then STRING", {formula_special(2, 3, 0), string_record(abc)}, abc_cell, {}},
        {"SHRFMLA between", {formula_special(2, 3, 0), {shrfmla_type, test::filled(10)}, string_record(abc)}, abc_cell, {}},
        {"ARRAY between", {formula_special(2, 3, 0), {array_type, test::filled(14)}, string_record(abc)}, abc_cell, {}},
        {"TABLE between", {formula_special(2, 3, 0), {table_type, test::filled(16)}, string_record(abc)}, abc_cell, {}},
        {"SHRFMLA and ARRAY between",
         {formula_special(2, 3, 0), {shrfmla_type, {}}, {array_type, {}}, string_record(abc)},
         abc_cell,
         {}},
        {"UTF-16 result",
         {formula_special(2, 3, 0), string_record(xl_string(2, 1, {0xB1, 0x03, 0x41, 0x00}))},
         {"2,3,0 text:\xCE\xB1"
          "A"},
         {}},
        {"a ROW record between loses the string",
         {formula_special(2, 3, 0), {row_type, test::filled(16)}, string_record(abc)},
         {"2,3,0 text:"},
         {missing0, unexpected}},
        {"a cell between loses the string",
         {formula_special(2, 3, 0), number(2, 4, 1), string_record(abc)},
         {"2,3,0 text:", "2,4,15 number:1"},
         {missing0, unexpected}},
        {"two string formulas before one STRING",
         {number(0, 0, 1), formula_special(2, 3, 0), formula_special(2, 4, 0), string_record(abc)},
         {"0,0,15 number:1", "2,3,0 text:", "2,4,0 text:abc"},
         {"formula_string_missing: FORMULA at cells[1] expected a following STRING record but none arrived"}},
        {"STRING alone", {string_record(abc)}, {}, {unexpected}},
        {"second STRING", {formula_special(2, 3, 0), string_record(abc), string_record(abc)}, abc_cell, {unexpected}},
        {"stream ends first", {formula_special(2, 3, 0)}, {"2,3,0 text:"}, {missing0}},
        {"EOF first", {formula_special(2, 3, 0), eof(), string_record(abc)}, {"2,3,0 text:"}, {missing0}},
        {"STRING too short",
         {formula_special(2, 3, 0), string_record({3, 0})},
         {"2,3,0 text:"},
         {"string_record_truncated: STRING record too short: 2 bytes (need at least 3)"}},
        {"UTF-16 body too short",
         {formula_special(2, 3, 0), string_record(xl_string(3, 1, {0x41, 0x00, 0x42, 0x00, 0x43}))},
         {"2,3,0 text:AB"},
         {"string_record_chars_truncated: STRING UTF-16 body too short: have 5 bytes, need 6"}},
        {"8-bit body too short",
         {formula_special(2, 3, 0), string_record(xl_string(5, 0, ascii("ab")))},
         {"2,3,0 text:ab"},
         {"string_record_chars_truncated: STRING compressed body too short: have 2 bytes, need 5"}},
        {"longer body is cut to cch", {formula_special(2, 3, 0), string_record(xl_string(2, 0, ascii("abcd")))}, {"2,3,0 text:ab"}, {}},
    });
}

TEST(XlsCells, MergedCellsAreReadAsStored) {
    // The fields are first row, last row, first column, last column. The third range has both
    // pairs the wrong way round and is expected back unchanged.
    const XlsMergeRange a{0, 1, 0, 2}, b{5, 5, 3, 4}, reversed{9, 2, 7, 1};
    struct Case {
        const char* name;
        Bytes payload;
        std::vector<XlsMergeRange> merges;
        std::vector<std::string> warnings;
    };
    // The count says 3 but two entries follow, which makes 2 + 2 * 8 = 18 bytes. The two bytes
    // added next are too few for another entry, so they must be neither read as one nor counted.
    Bytes cut = merge_entries(3, {a, b});
    cut.resize(cut.size() + 2, 0);  // 20 bytes: two whole entries and part of a third
    const std::vector<Case> cases = {
        {"whole record", merge_entries(2, {a, b}), {a, b}, {}},
        {"reversed range kept", merge_entries(1, {reversed}), {reversed}, {}},
        {"cmcs past the data",
         cut,
         {a, b},
         {"mergedcells_count_exceeds_data: MERGEDCELLS cmcs=3 but only 2 complete entries fit in the record data"}},
        {"cmcs below the data", merge_entries(1, {a, b}), {a}, {}},
        {"no entries", merge_entries(0, {}), {}, {}},
    };
    // When the stored count is below what the bytes hold, the count wins and no warning is due;
    // when it is above, the whole entries present win and the warning names both numbers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(stream_of({{mergedcells_type, c.payload}}));
        EXPECT_TRUE(same_ranges(parsed.merges, c.merges));
        EXPECT_EQ(parsed.warnings, c.warnings);
    }
}

TEST(XlsCells, MergedRangesStopAtTheSheetLimit) {
    // Thirteen records of 8,000 ranges pass 100,000 in the thirteenth; the
    // fourteenth has nothing left to add and warns again.
    std::vector<Rec> records;
    for (std::uint16_t k = 0; k < 14; ++k) {
        // Each range carries its record's number as its row, so a range in the result can be
        // traced to the record it came from. A payload is 2 + 8,000 * 8 = 64,002 bytes, which
        // still fits a 16-bit record size.
        std::vector<XlsMergeRange> ranges(8'000, XlsMergeRange{k, k, 0, 1});
        records.push_back(mergedcells(ranges));
    }
    records.push_back(mergedcells({}));  // no entries, no warning
    const Parsed parsed = parse(stream_of(records));
    ASSERT_EQ(parsed.merges.size(), 100'000u);
    // Twelve records give 96,000 ranges, and the thirteenth, with row 12, adds the last 4,000.
    EXPECT_EQ(parsed.merges.back().first_row, 12);
    const std::string limit =
        "mergedcells_limit_exceeded: sheet exceeds 100000 merged ranges; truncating remaining entries";
    // Two warnings, from the thirteenth and the fourteenth record; the empty record after them
    // adds none, although the list is full.
    EXPECT_EQ(parsed.warnings, (std::vector<std::string>{limit, limit}));
}

// Substreams nest, so skipping needs a depth and not a flag. The first chart BOF raises it to 1
// and the second to 2; the two EOFs bring it back to 0, and the merge and the cell after them
// belong to the sheet again. Stopping at the first EOF would lose both, and the third EOF is the
// one that ends the sheet.
TEST(XlsCells, EmbeddedSubstreamDoesNotEndTheSheet) {
    const Bytes stream = stream_of({
        number(0, 0, 1),
        bof(0x0020),  // an embedded chart, as Excel writes it before MERGEDCELLS
        {0x1002, test::filled(16)},
        number(9, 9, 99),  // the chart's own data, not a cell of the sheet
        bof(0x0020),
        eof(),
        eof(),
        mergedcells({{0, 0, 0, 3}}),
        number(1, 0, 2),
        eof(),  // the sheet's own EOF
        number(7, 7, 7),
    });
    const Parsed parsed = parse(stream);
    EXPECT_EQ(parsed.cells, (std::vector<std::string>{"0,0,15 number:1", "1,0,15 number:2"}));
    EXPECT_TRUE(same_ranges(parsed.merges, {{0, 0, 0, 3}}));
    EXPECT_TRUE(parsed.warnings.empty());
}

// A missing EOF is no fault by itself and gives no warning. For a chart that is never closed the
// warning gives its BOF at offset 18, right after one 18-byte NUMBER record, and counts the one
// record skipped after it.
TEST(XlsCells, SheetEndsAtItsEofOrTheEndOfTheStream) {
    check_cases({
        {"EOF ends the sheet", {number(0, 0, 1), eof(), number(1, 1, 2)}, {"0,0,15 number:1"}, {}},
        {"missing EOF", {number(0, 0, 1), number(1, 1, 2)}, {"0,0,15 number:1", "1,1,15 number:2"}, {}},
        {"unclosed chart keeps what came before and says what it skipped",
         {number(0, 0, 1), bof(0x0020), number(1, 1, 2)},
         {"0,0,15 number:1"},
         {"sheet_substream_unclosed: embedded substream opened at offset 18 is never closed; 1 records after it "
          "were skipped"}},
        {"empty sheet", {}, {}, {}},
    });
}

// A BOF that opens a worksheet or globals substream inside a sheet is no
// embedded object: dropping its records silently would lose the sheet.
TEST(XlsCells, SheetBofInsideTheSheetIsReadWithAWarning) {
    // A nested sheet BOF still has an EOF of its own: in the first case the first EOF closes the
    // inner level, the cell at row 1 is read after it, and the second EOF ends the sheet before
    // the cell at 9,9. Inside a chart the same BOF is skipped with the rest and gives no warning,
    // because the chart's records are not the sheet's.
    check_cases({
        {"repeated sheet BOF",
         {bof(0x0010), number(0, 0, 1), eof(), number(1, 0, 2), eof(), number(9, 9, 9)},
         {"0,0,15 number:1", "1,0,15 number:2"},
         {"sheet_nested_bof: BOF of substream type 0x0010 at offset 0 inside the sheet; reading its records as the "
          "sheet's"}},
        {"globals BOF",
         {number(0, 0, 1), bof(0x0005), number(1, 0, 2)},
         {"0,0,15 number:1", "1,0,15 number:2"},
         {"sheet_nested_bof: BOF of substream type 0x0005 at offset 18 inside the sheet; reading its records as the "
          "sheet's"}},
        {"sheet BOF inside a chart goes with the chart",
         {bof(0x0020), bof(0x0010), number(1, 1, 1), eof(), eof(), number(2, 2, 3)},
         {"2,2,15 number:3"},
         {}},
        {"chart inside a repeated sheet BOF",
         {bof(0x0010), bof(0x0020), number(1, 1, 1), eof(), number(2, 2, 3), eof(), eof(), number(3, 3, 3)},
         {"2,2,15 number:3"},
         {"sheet_nested_bof: BOF of substream type 0x0010 at offset 0 inside the sheet; reading its records as the "
          "sheet's"}},
    });
}

TEST(XlsCells, ReaderStopsAfterTheSheetsEof) {
    RecordingSink sink;
    const Bytes stream = stream_of({number(0, 0, 1), eof(), number(1, 1, 2)});
    XlsRecordReader reader(stream, sink);
    ASSERT_TRUE(xls_parse_cells(reader, {}, sink).ok());
    // The last NUMBER record takes 18 bytes, so the position must be 22 of 40, just behind the
    // 4-byte EOF. A pass that read one record ahead would leave the reader further on.
    EXPECT_EQ(reader.position, stream.size() - 18);
}

// The cap is tested between records and not between cells, so the three cells of one MULRK all
// stay with a cap of 2. Once the cap has ended the parse, even a STRING that would add no cell
// goes unread: the formula before it keeps its empty text and gets its missing-string warning
// after the limit's.
TEST(XlsCells, CellLimitEndsTheParseAfterTheWholeRecord) {
    const XlsCellLimits caps{.max_cells = 2};
    const std::string limit = "cell_limit_exceeded: sheet exceeds 2 cells, stopping cell extraction";
    struct Case {
        const char* name;
        std::vector<Rec> records;
        std::vector<std::string> cells;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"one MULRK carries the list past the cap",
         {mulrk(0, 0, {2, 6, 10}, 2), number(1, 0, 5)},
         {"0,0,20 number:0", "0,1,21 number:1", "0,2,22 number:2"},
         {limit}},
        {"cap reached exactly", {number(0, 0, 1), number(0, 1, 2), number(0, 2, 3)}, {"0,0,15 number:1", "0,1,15 number:2"}, {limit}},
        {"a pending string formula is reported after the cap",
         {number(0, 0, 1), formula_special(0, 1, 0), string_record(xl_string(1, 0, ascii("x")))},
         {"0,0,15 number:1", "0,1,0 text:"},
         {limit, "formula_string_missing: FORMULA at cells[1] expected a following STRING record but none arrived"}},
        {"under the cap", {number(0, 0, 1)}, {"0,0,15 number:1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(stream_of(c.records), {}, caps);
        EXPECT_EQ(parsed.cells, c.cells);
        EXPECT_EQ(parsed.warnings, c.warnings);
    }
    // The other cases set their own cap, so the default limits are pinned here.
    EXPECT_EQ(XlsCellLimits{}.max_cells, 16'777'216u);
    EXPECT_EQ(XlsCellLimits{}.max_merges, 100'000u);
}

TEST(XlsCells, RecordCountCapIsTheOnlyError) {
    // 2,000,001 empty records of a type the cell pass ignores.
    Bytes stream;
    stream.reserve(4 * 2'000'001 + 32);
    // One NUMBER and two million empty ROW records make one record more than the cap allows. The
    // cell from the first record does not save the result: passing the cap is an error, not a
    // warning with partial cells.
    test::put_record(stream, number_type, number(0, 0, 1).payload);
    for (std::uint32_t k = 0; k < 2'000'000; ++k)
        test::put_header(stream, row_type, 0);
    RecordingSink sink;
    XlsRecordReader reader(stream, sink);
    // Called directly and not through parse, which would record the expected failure as a test
    // failure.
    const auto result = xls_parse_cells(reader, {}, sink);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), "exceeded maximum record count (2000000)");
}

}  // namespace cells_test
}  // namespace zarn::xls
