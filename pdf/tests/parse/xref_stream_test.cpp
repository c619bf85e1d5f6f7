/*
 * Checks parse_xref_stream, which turns one cross-reference stream object into entries and a
 * trailer. Rows are put together as raw bytes, wrapped by stream_object into an object at offset
 * 0, and run through parse_stream, which returns the section or error beside the recorded
 * warnings. Damage the parser can get past leaves a usable section and usually a warning, while an
 * unreadable object or an unusable layout fails the whole section. Two tests write the object by
 * hand, because they need a wrong /Length.
 */
#include "pdf/src/parse/xref_stream.h"

#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace xref_stream_test {

using namespace std::literals;
using testing::as_bytes;
using testing::ExpectedWarning;
using testing::expected_records;
using testing::RecordingSink;
using Kind = PdfWarningKind;

// "7 0 obj" holding a stream with `dict` and `data` and a correct /Length.
std::string stream_object(std::string_view dict, std::string_view data) {
    // The length is taken from `data` as passed in, so for filtered streams it counts the encoded
    // bytes. The object begins at byte 0, which is why warnings in these tests carry location 0.
    return "7 0 obj\n<< " + std::string(dict) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
           std::string(data) + "\nendstream\nendobj\n";
}

// Rows of /W [1 2 1].
std::string rows_121(std::initializer_list<std::array<std::uint32_t, 3>> rows) {
    std::string out;
    for (const auto& row : rows) {
        // One type byte, two bytes with the high one first, then one last byte: {1, 300, 2}
        // becomes 01 01 2C 02. Larger values are cut without notice, so the middle column must
        // stay within 65535 and the outer ones within 255.
        out += char(row[0]);
        out += char(row[1] >> 8);
        out += char(row[1] & 0xFF);
        out += char(row[2]);
    }
    return out;
}

struct StreamResult {
    core::Result<XrefSection, PdfError> section;
    std::vector<PdfWarning> warnings;
};

// `offset` is where the object header starts, not where the stream data starts.
StreamResult parse_stream(std::string_view bytes, std::uint64_t offset = 0) {
    auto sink = std::make_shared<RecordingSink>();
    auto section = parse_xref_stream(as_bytes(bytes), sink, offset);
    return {std::move(section), std::move(sink->records)};
}

TEST(ParseXrefStream, RowsByType) {
    // The last two columns change meaning with the type: next free object and generation for 0,
    // offset and generation for 1, object stream number and index for 2. Without /Index the rows
    // are numbered from 0.
    std::string data = rows_121({{0, 0, 255}, {1, 300, 2}, {2, 7, 4}});
    auto parsed = parse_stream(stream_object("/Type /XRef /Size 3 /W [1 2 1]", data));
    ASSERT_TRUE(parsed.section.ok()) << parsed.section.error().text();
    const std::vector<XrefRow> expected = {
        {0, xref::Free{0, 255}}, {1, xref::InUse{300, 2}}, {2, xref::Compressed{7, 4}}};
    EXPECT_EQ(parsed.section.value().entries, expected);
    EXPECT_TRUE(parsed.warnings.empty()) << testing::describe(parsed.warnings);
    // The trailer is the stream's whole dictionary.
    EXPECT_NE(parsed.section.value().trailer.find("W"), nullptr);
}

TEST(ParseXrefStream, ZeroTypeWidthMeansInUse) {
    // Rows are 3 bytes with no type column: 00 10 00 is offset 16, generation 0, and 00 20 01 is
    // offset 32, generation 1. The s suffix keeps the zero bytes, at which a plain C string would
    // end.
    std::string data = "\x00\x10\x00\x00\x20\x01"s;
    auto parsed = parse_stream(stream_object("/Type /XRef /Size 2 /W [0 2 1]", data));
    ASSERT_TRUE(parsed.section.ok()) << parsed.section.error().text();
    const std::vector<XrefRow> expected = {{0, xref::InUse{16, 0}}, {1, xref::InUse{32, 1}}};
    EXPECT_EQ(parsed.section.value().entries, expected);
}

TEST(ParseXrefStream, IndexPairsAndShortData) {
    // /Index holds pairs of first number and count, so the three rows belong to objects 10, 11 and
    // 20.
    std::string dict = "/Type /XRef /Size 21 /W [1 2 1] /Index [10 2 20 1]";
    std::string full = rows_121({{1, 100, 0}, {1, 200, 0}, {1, 300, 0}});
    auto whole = parse_stream(stream_object(dict, full));
    ASSERT_TRUE(whole.section.ok()) << whole.section.error().text();
    const std::vector<XrefRow> all = {{10, xref::InUse{100, 0}}, {11, xref::InUse{200, 0}}, {20, xref::InUse{300, 0}}};
    EXPECT_EQ(whole.section.value().entries, all);

    // Eight bytes hold two whole 4-byte rows. Both go to the first pair, and object 20 gets no
    // entry.
    auto cut = parse_stream(stream_object(dict, full.substr(0, 8)));
    ASSERT_TRUE(cut.section.ok()) << cut.section.error().text();
    EXPECT_EQ(cut.section.value().entries, std::vector<XrefRow>(all.begin(), all.begin() + 2));
    EXPECT_EQ(cut.warnings,
              expected_records({{0, Kind::MalformedXref,
                                 "xref stream declares 3 entries (12 bytes) but decoded data is only 8 bytes, "
                                 "clamping"}}));
}

TEST(ParseXrefStream, DecodesFilteredData) {
    // /W [1 1 1] rows 01 0F 00 and 01 1F 00 as hex.
    auto parsed = parse_stream(stream_object("/Type /XRef /Size 2 /W [1 1 1] /Filter /AHx", "010F00011F00>"));
    ASSERT_TRUE(parsed.section.ok()) << parsed.section.error().text();
    const std::vector<XrefRow> expected = {{0, xref::InUse{15, 0}}, {1, xref::InUse{31, 0}}};
    EXPECT_EQ(parsed.section.value().entries, expected);

    // An unknown filter is an error and not a warning, since no row can be read from data that was
    // not decoded.
    auto unknown = parse_stream(stream_object("/Type /XRef /Size 2 /W [1 1 1] /Filter /Crypt", "x"));
    ASSERT_FALSE(unknown.section.ok());
    EXPECT_EQ(unknown.section.error().text(),
              "invalid structure: unsupported stream filter: Crypt\n  while applying filter /Crypt\n"
              "  while decoding xref stream");
}

TEST(ParseXrefStream, RowWarnings) {
    struct Case {
        std::string name;
        std::string dict;
        std::string data;
        std::vector<XrefRow> entries;
        std::vector<ExpectedWarning> warnings;
    };
    // A row of unknown type is dropped but still uses up its object number, so the row after it is
    // object 1. With /W [1 1 4] the last field 00 01 00 00 is 65536, one more than 16 bits hold;
    // it becomes 0 and the row stays. Numbering from 4294967295 leaves room for one row only. An
    // empty /Index means no rows, even though data is present, and /Size does not cut off rows
    // that /Index asks for.
    const Case cases[] = {
        {"missing type", "/Size 1 /W [1 2 1]", rows_121({{1, 9, 0}}), {{0, xref::InUse{9, 0}}},
         {{0, Kind::MalformedXref, "xref stream missing /Type, assuming /XRef"}}},
        {"unknown type", "/Type /XRef /Size 2 /W [1 2 1]", rows_121({{3, 9, 0}, {1, 8, 0}}),
         {{1, xref::InUse{8, 0}}}, {{0, Kind::MalformedXref, "unknown xref entry type 3 for object 0, skipping"}}},
        {"generations above u16", "/Type /XRef /Size 2 /W [1 1 4]",
         "\x00\x00\x00\x01\x00\x00"s + "\x01\x05\x00\x01\x00\x00"s,
         {{0, xref::Free{0, 0}}, {1, xref::InUse{5, 0}}},
         {{0, Kind::MalformedXref, "free entry gen 65536 exceeds u16, clamping to 0"},
          {0, Kind::MalformedXref, "uncompressed entry gen 65536 exceeds u16, clamping to 0"}}},
        {"object number past u32", "/Type /XRef /Size 2 /W [1 2 1] /Index [4294967295 2]",
         rows_121({{1, 9, 0}, {1, 8, 0}}), {{4294967295u, xref::InUse{9, 0}}},
         {{0, Kind::MalformedXref, "xref stream object number overflow at 4294967295 + 1"}}},
        {"empty index", "/Type /XRef /Size 2 /W [1 2 1] /Index []", rows_121({{1, 9, 0}}), {}, {}},
        {"rows beyond size kept", "/Type /XRef /Size 1 /W [1 2 1] /Index [0 2]", rows_121({{1, 9, 0}, {1, 8, 0}}),
         {{0, xref::InUse{9, 0}}, {1, xref::InUse{8, 0}}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_stream(stream_object(c.dict, c.data));
        ASSERT_TRUE(parsed.section.ok()) << parsed.section.error().text();
        EXPECT_EQ(parsed.section.value().entries, c.entries);
        EXPECT_EQ(parsed.warnings, expected_records(c.warnings)) << testing::describe(parsed.warnings);
    }
}

TEST(ParseXrefStream, SectionErrors) {
    struct Case {
        std::string input;
        std::string error;
    };
    // Adds the prefix shared by the errors that concern the section as a whole; they are placed at
    // the start of the object.
    auto invalid = [](std::string_view message) { return "invalid structure at offset 0: " + std::string(message); };
    // One well-formed row, so that in the cases using it the fault lies in the dictionary alone.
    const std::string row = rows_121({{1, 9, 0}});
    // An offset equal to the file size already counts as beyond the end. A real number such as 1.0
    // is treated like a missing /Size. The count overflow needs three pairs: two counts of 2^63 -
    // 1 add up to 2^64 - 2, which still fits 64 unsigned bits. A single such count passes the sum
    // and fails only when multiplied by the row width of 12.
    const Case cases[] = {
        {"", "invalid structure at offset 0: xref stream offset 0 is beyond end of file"},
        {"xref", "parse error at offset 0: expected object number, found keyword 'xref'"},
        {"7 x", "parse error at offset 0: expected generation number, found keyword 'x'"},
        {"7 0 R", "parse error at offset 0: expected 'obj' keyword, found keyword 'R'"},
        {"7 0 obj\n<< /Type /XRef >>\nendobj", "parse error at offset 0: expected stream object, found dictionary"},
        {"7 0 obj\n]", "parse error at offset 7: expected object, found ']'\n"
                       "  while parsing xref stream object"},
        {stream_object("/Type /ObjStm /Size 1 /W [1 2 1]", row), invalid("xref stream /Type is /ObjStm, expected /XRef")},
        {stream_object("/Type /XRef /W [1 2 1]", row), invalid("xref stream missing required /Size")},
        {stream_object("/Type /XRef /Size 1.0 /W [1 2 1]", row), invalid("xref stream missing required /Size")},
        {stream_object("/Type /XRef /Size -1 /W [1 2 1]", row), invalid("xref stream /Size is negative (-1)")},
        {stream_object("/Type /XRef /Size 10000001 /W [1 2 1]", row),
         invalid("xref stream /Size (10000001) exceeds maximum allowed (10000000)")},
        {stream_object("/Type /XRef /Size 1", row), invalid("xref stream missing required /W array")},
        {stream_object("/Type /XRef /Size 1 /W [1 2 1 5]", row), invalid("xref stream /W has 4 elements, expected 3")},
        {stream_object("/Type /XRef /Size 1 /W [1 /A 1]", row), invalid("xref stream /W[1] is not an integer")},
        {stream_object("/Type /XRef /Size 1 /W [1 5 1]", row), invalid("xref stream /W[1] = 5, must be 0-4")},
        {stream_object("/Type /XRef /Size 1 /W [0 0 0]", row), invalid("xref stream /W total width is 0")},
        {stream_object("/Type /XRef /Size 1 /W [1 2 1] /Index [0 1 2]", row),
         invalid("xref stream /Index has odd length (3)")},
        {stream_object("/Type /XRef /Size 1 /W [1 2 1] /Index [0 /x]", row),
         invalid("xref stream /Index element is not an integer")},
        {stream_object("/Type /XRef /Size 1 /W [1 2 1] /Index [3 -1]", row),
         invalid("xref stream /Index has negative value (3, -1)")},
        {stream_object("/Type /XRef /Size 1 /W [1 2 1] /Index [0 9223372036854775807 1 9223372036854775807 2 "
                       "9223372036854775807]",
                       row),
         invalid("xref stream /Index total count overflow")},
        {stream_object("/Type /XRef /Size 1 /W [4 4 4] /Index [0 9223372036854775807]", row),
         invalid("xref stream size overflow")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto parsed = parse_stream(c.input);
        ASSERT_FALSE(parsed.section.ok());
        EXPECT_EQ(parsed.section.error().text(), c.error);
    }
}

TEST(ParseXrefStream, SizeLimitIsInclusive) {
    // This is the largest accepted /Size; one more is refused in SectionErrors. It declares
    // 40,000,000 bytes of rows but only 4 are there, so one entry results. The size therefore need
    // not match the data for the section to parse.
    auto parsed = parse_stream(stream_object("/Type /XRef /Size 10000000 /W [1 2 1]", rows_121({{1, 9, 0}})));
    ASSERT_TRUE(parsed.section.ok()) << parsed.section.error().text();
    EXPECT_EQ(parsed.section.value().entries.size(), 1u);
}

TEST(ParseXrefStream, DataPastEndOfFile) {
    // A /Length that runs past the end, with no "endstream" to correct it.
    std::string input = "junk 7 0 obj\n<< /Type /XRef /Size 1 /W [1 2 1] /Length 400 >>\nstream\n\x01\x00\x09\x00"s;
    // The object starts at 5, after "junk ", and its data at 69. Four bytes are left there, while
    // the stated length would need the file to reach 469.
    auto parsed = parse_stream(input, 5);
    ASSERT_FALSE(parsed.section.ok());
    EXPECT_EQ(parsed.section.error().text(),
              "invalid structure at offset 5: xref stream data extends beyond file (offset 69, length 400)");
}

TEST(ParseXrefStream, WrongLengthIsRepairedByParser) {
    // The s suffix on the last piece applies to the whole joined literal, so the zero bytes in the
    // row survive.
    std::string input = "7 0 obj\n<< /Type /XRef /Size 1 /W [1 2 1] /Length 99 >>\nstream\n\x01\x00\x09\x00"
                        "\nendstream\nendobj\n"s;
    // The data is 4 bytes long and not 99. Here "endstream" is present, unlike in
    // DataPastEndOfFile, so the real end can be found and the row is read, at the price of one
    // warning.
    auto parsed = parse_stream(input);
    ASSERT_TRUE(parsed.section.ok()) << parsed.section.error().text();
    const std::vector<XrefRow> expected = {{0, xref::InUse{9, 0}}};
    EXPECT_EQ(parsed.section.value().entries, expected);
    // This must be an ASSERT, because the next line indexes the first warning.
    ASSERT_EQ(parsed.warnings.size(), 1u);
    EXPECT_EQ(parsed.warnings[0].kind, Kind::StreamLengthMismatch);
}

}  // namespace xref_stream_test
}  // namespace zarn::pdf
