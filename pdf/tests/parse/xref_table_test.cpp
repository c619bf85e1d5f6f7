/*
 * Checks the reader for classic "xref" tables together with the two helpers read_integer_at and
 * parse_dictionary_at. Literal inputs go through parse_table, which returns the section or error
 * beside the warnings its sink recorded. Expected locations are byte offsets counted by hand in
 * those literals, so changing an input usually shifts them. A damaged row normally costs a warning
 * and parsing goes on, while a bad subsection header, a missing trailer or a bad row with no room
 * to skip it fails the section.
 */
#include "pdf/src/parse/xref_table.h"

#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace xref_table_test {

using namespace std::literals;
using testing::as_bytes;
using testing::ExpectedWarning;
using testing::expected_records;
using testing::MiniPdf;
using testing::RecordingSink;
using Kind = PdfWarningKind;

XrefEntry in_use(std::uint64_t offset, std::uint16_t gen = 0) {
    return xref::InUse{offset, gen};
}
XrefEntry free_entry(std::uint32_t next, std::uint16_t gen) {
    return xref::Free{next, gen};
}

TEST(ReadIntegerAt, SignsDigitsAndErrors) {
    struct Case {
        std::string_view input;
        std::uint64_t position;
        std::int64_t value;
        // An absolute offset just past the last digit, not a length: reading "x-17y" from 1 ends
        // at 4.
        std::uint64_t end;
        std::string_view error;  // empty for success
    };
    // A sign is allowed but needs a digit after it, and leading white space is not skipped. Errors
    // are placed where the read began, so "+a" reports offset 0 although the bad byte is at 1. The
    // accepted 19-digit value is the largest a signed 64-bit integer holds.
    const Case cases[] = {
        {"42 ", 0, 42, 2, ""},
        {"x-17y", 1, -17, 4, ""},
        {"+8", 0, 8, 2, ""},
        {"9223372036854775807", 0, 9223372036854775807, 19, ""},
        {"12", 2, 0, 0, "parse error at offset 2: expected integer, found end of file"},
        {"-", 0, 0, 0, "parse error at offset 0: expected digit, found end of file"},
        {"+a", 0, 0, 0, "parse error at offset 0: expected digit, found byte 0x61"},
        {" 1", 0, 0, 0, "parse error at offset 0: expected digit, found byte 0x20"},
        {"99999999999999999999", 0, 0, 0,
         "parse error at offset 0: expected integer value, found '99999999999999999999'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto read = read_integer_at(as_bytes(c.input), c.position);
        if (!c.error.empty()) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().text(), c.error);
            // After an error there is no value to look at, so the checks below must be skipped.
            continue;
        }
        ASSERT_TRUE(read.ok()) << read.error().text();
        EXPECT_EQ(read.value().value, c.value);
        EXPECT_EQ(read.value().end, c.end);
    }
}

TEST(ParseDictionaryAt, DictionaryOrError) {
    // One sink serves all four calls; what it records is not looked at.
    auto sink = std::make_shared<RecordingSink>();
    auto ok = parse_dictionary_at(as_bytes("xx<< /Size 3 >>"), sink, 2);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(display(ok.value()), "<< /Size 3 >>");

    auto array = parse_dictionary_at(as_bytes("[1 2]"), sink, 0);
    ASSERT_FALSE(array.ok());
    EXPECT_EQ(array.error().text(), "parse error at offset 0: expected dictionary, found [1 2]");

    // Offset 4 is the length of the input, so this reads at the very end and finds nothing.
    auto past = parse_dictionary_at(as_bytes("<<>>"), sink, 4);
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.error().text(), "parse error at offset 4: expected dictionary, found end of file");

    auto broken = parse_dictionary_at(as_bytes(">>"), sink, 0);
    ASSERT_FALSE(broken.ok());
    // Only the added context is compared, which leaves the wording of the underlying parse error
    // open.
    EXPECT_EQ(broken.error().context().back(), "parsing dictionary object");
}

struct TableResult {
    core::Result<XrefSection, PdfError> section;
    std::vector<PdfWarning> warnings;
};

// `offset` is where the "xref" keyword starts.
TableResult parse_table(std::string_view bytes, std::uint64_t offset = 0) {
    auto sink = std::make_shared<RecordingSink>();
    auto section = parse_xref_table(as_bytes(bytes), sink, offset);
    return {std::move(section), std::move(sink->records)};
}

TEST(ParseXrefTable, RowsOfEveryWidthAndType) {
    // Rows ending in space LF (20 bytes), LF alone (19), space CR LF (21) and
    // CR LF (20), in one subsection, then a second subsection.
    std::string table = "xref\n0 4\n"
                        "0000000000 65535 f \n"
                        "0000000015 00000 n\n"
                        "0000000100 00002 n \r\n"
                        "0000000007 00001 f\r\n"
                        "10 1\n"
                        "0000000200 00000 n \n"
                        "trailer\n<< /Size 11 >>";
    // A reader stepping a fixed 20 bytes would be one byte off after the 19-byte row, so each
    // row's real end has to be found. The odd widths must not cause warnings either.
    auto parsed = parse_table(table);
    ASSERT_TRUE(parsed.section.ok()) << parsed.section.error().text();
    // The second subsection restarts the numbering at 10, so objects 4 to 9 have no entry at all.
    const std::vector<XrefRow> expected = {
        {0, free_entry(0, 65535)}, {1, in_use(15)}, {2, in_use(100, 2)}, {3, free_entry(7, 1)}, {10, in_use(200)},
    };
    EXPECT_EQ(parsed.section.value().entries, expected);
    EXPECT_EQ(display(PdfObject(parsed.section.value().trailer)), "<< /Size 11 >>");
    EXPECT_TRUE(parsed.warnings.empty());
}

TEST(ParseXrefTable, EmptySectionAndTrailerAtOffset) {
    // No subsection stands between the keywords, and a space separates them instead of a line end.
    // That is still a valid section with no rows.
    auto parsed = parse_table("junk xref trailer <<>>", 5);
    ASSERT_TRUE(parsed.section.ok());
    EXPECT_TRUE(parsed.section.value().entries.empty());
}

TEST(ParseXrefTable, DamagedRowsWarnAndGoOn) {
    // A dropped row still uses up its object number, so after a bad row 1 the next one is object
    // 2. Warnings about a whole row are placed at its start, while a wrong separator is reported
    // at its own byte: 9 + 10 = 19 and 9 + 16 = 25. A next-free number above 32 bits is set to 0
    // and the row kept, but a generation of 65536 drops the row, unlike in cross-reference
    // streams, where it becomes 0.
    struct Case {
        std::string name;
        std::string rows;  // of subsection "1 N"
        std::vector<XrefRow> entries;
        std::vector<ExpectedWarning> warnings;
    };
    // Rows start at offset 9 ("xref\n1 N\n").
    const Case cases[] = {
        {"bad digit skips 20 bytes", "000000001x 00000 n \n0000000020 00000 n \n",
         {{2, in_use(20)}},
         {{9, Kind::MalformedXref,
           "malformed xref entry for object 1: parse error at offset 9: expected 10-digit offset, found "
           "'000000001x'"}}},
        {"missing separators", "0000000015-00000_n \n", {{1, in_use(15)}},
         {{19, Kind::MalformedXref, "expected space after offset in xref entry for object 1, got 0x2D"},
          {25, Kind::MalformedXref, "expected space before type marker in xref entry for object 1, got 0x5F"}}},
        // White space after the subsection header is skipped, so only later
        // rows may start with padding.
        {"padded fields", "0000000010 00000 n \n        15     0 n \n+000000016 +0002 n \n",
         {{1, in_use(10)}, {2, in_use(15)}, {3, in_use(16, 2)}}, {}},
        {"free next above u32", "4294967296 00001 f \n", {{1, free_entry(0, 1)}},
         {{9, Kind::MalformedXref, "free entry next_free 4294967296 exceeds u32, clamping to 0"}}},
        {"bad type", "0000000015 00000 x \n", {},
         {{9, Kind::MalformedXref,
           "malformed xref entry for object 1: parse error at offset 26: expected 'n' or 'f', found 0x78"}}},
        {"generation above u16", "0000000015 65536 n \n", {},
         {{9, Kind::MalformedXref,
           "malformed xref entry for object 1: parse error at offset 20: expected 5-digit generation, found "
           "'65536'"}}},
        {"invalid utf-8", "00000\xff" "0015 00000 n \n", {},
         {{9, Kind::MalformedXref,
           "malformed xref entry for object 1: parse error at offset 9: expected 10-digit offset, found non-ASCII "
           "bytes"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Works because the rows in these cases are exactly 20 bytes long; a row of another width
        // would give a wrong count in the header.
        std::size_t count = c.rows.size() / 20;
        auto parsed = parse_table("xref\n1 " + std::to_string(count) + "\n" + c.rows + "trailer <<>>");
        ASSERT_TRUE(parsed.section.ok()) << parsed.section.error().text();
        EXPECT_EQ(parsed.section.value().entries, c.entries);
        EXPECT_EQ(parsed.warnings, expected_records(c.warnings)) << testing::describe(parsed.warnings);
    }
}

TEST(ParseXrefTable, SectionErrors) {
    struct Case {
        std::string_view input;
        std::string_view error;
    };
    // Range errors in a subsection header are found after both numbers and the white space behind
    // them are read, so they point past the header: 18 for "4294967296 1". In the last case the
    // bad row starts at 30 and the input ends at 49, one byte short of the 20 to skip, so the
    // usual warning turns into an error.
    const Case cases[] = {
        {"xref\n0 1\n0000000000 65535 f \n",
         "parse error at offset 29: expected 'trailer' keyword, found end of file"},
        {"xref\n4294967296 1\n", "parse error at offset 18: expected valid first object number (0..2^32), found "
                                 "4294967296"},
        {"xref\n0 -1\n", "parse error at offset 10: expected valid count (0..2^32), found -1"},
        {"xref\n4294967295 2\n", "parse error at offset 18: expected valid object number range, found first_obj "
                                 "4294967295 + count 2 would overflow u32"},
        {"xref\nabc", "parse error at offset 5: expected digit, found byte 0x61\n"
                      "  while parsing xref subsection first object number"},
        {"xref\n0 x", "parse error at offset 7: expected digit, found byte 0x78\n"
                      "  while parsing xref subsection count"},
        {"xref\ntrailer [1]", "parse error at offset 13: expected dictionary, found [1]\n"
                              "  while parsing trailer dictionary"},
        // A 21-byte row leaves the bad last row no room to be skipped.
        {"xref\n0 2\n0000000000 65535 f \r\n000000000x 65535 f\n",
         "parse error at offset 30: expected 10-digit offset, found '000000000x'\n"
         "  while parsing xref entry for object 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto parsed = parse_table(c.input);
        ASSERT_FALSE(parsed.section.ok());
        EXPECT_EQ(parsed.section.error().text(), c.error);
    }
}

TEST(ParseXrefTable, CountBeyondDataIsClamped) {
    // Three whole rows fit; the count of 1000 is cut to them, and then the
    // "trailer" keyword is still required.
    std::string rows = MiniPdf::row(0, 65535, 'f') + MiniPdf::row(15, 0, 'n') + MiniPdf::row(30, 0, 'n');
    // The header ends at 12 and 71 bytes follow: 60 of rows and 11 of trailer. Dividing by 20
    // gives 3 rows, and this comes out right only because the trailer is shorter than one row. A
    // longer one would be counted as rows too, as the next test shows.
    auto parsed = parse_table("xref\n0 1000\n" + rows + "trailer<<>>");
    ASSERT_TRUE(parsed.section.ok()) << parsed.section.error().text();
    EXPECT_EQ(parsed.section.value().entries.size(), 3u);
    EXPECT_EQ(parsed.warnings,
              expected_records({{12, Kind::MalformedXref,
                                 "xref subsection count 1000 * 20 bytes exceeds remaining data, clamping to "
                                 "available space"}}));
}

TEST(ParseXrefTable, CountTooLargeReadsTrailerAsRows) {
    // Two rows stand before "trailer" but the header says four: the trailer's
    // bytes are read as rows, each warns, and the section then fails.
    std::string rows = MiniPdf::row(0, 65535, 'f') + MiniPdf::row(15, 0, 'n');
    // The 20 spaces bring the bytes after the header to 94, enough for four rows of 20, so the
    // count is not clamped. Without them only 74 would follow, and a clamping warning would break
    // the check on message text below.
    auto parsed = parse_table("xref\n0 4\n" + rows + "trailer\n<< /Size 2 /Root 1 0 R >>\n" + std::string(20, ' '));
    ASSERT_FALSE(parsed.section.ok());
    // One warning for each of the two rows made from trailer bytes. Skipping them passes the
    // "trailer" keyword, so the search for it afterwards finds nothing and the section fails.
    EXPECT_EQ(parsed.warnings.size(), 2u);
    for (const auto& warning : parsed.warnings)
        EXPECT_TRUE(warning.message.starts_with("malformed xref entry for object ")) << warning.message;
}

}  // namespace xref_table_test
}  // namespace zarn::pdf
