/*
 * Checks how xls_read_sst turns the segments of a shared string table, one per record, into UTF-8
 * strings. Small helpers build segments from little-endian fields and character data,
 * read_segments runs the reader and gathers strings and warnings, and the tables of cases compare
 * both. Where a segment ends matters: characters cut by a boundary resume after a new flags byte,
 * while a new string, formatting runs and extended data resume without one. Damage inside the
 * table ends it with a warning and keeps the earlier strings, but input too short for the table
 * header is an error. A final test writes a large table with its own segment writer and reads it
 * back.
 */
#include "xls/src/sst.h"

#include "core/src/diagnostics.h"
#include "core/src/warning.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::xls {
namespace sst_test {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// The left side is taken by value and moved out again, so in a long chain of additions each
// temporary is handed on and only the right-hand bytes are copied.
Bytes operator+(Bytes left, const Bytes& right) {
    append(left, right);
    return left;
}

// Low byte first; bits above the sixteenth are dropped.
Bytes u16(unsigned value) { return {std::uint8_t(value), std::uint8_t(value >> 8)}; }
Bytes u32(std::uint32_t value) { return u16(value & 0xFFFF) + u16(value >> 16); }
// Each char becomes one byte, so "\xE9" gives 0xE9 whether char is signed or not. The text must
// already be in the encoding the case needs.
Bytes raw(std::string_view text) { return Bytes(text.begin(), text.end()); }
// Units are written as they stand, two bytes each and low byte first, with no flags byte in front.
Bytes utf16(std::u16string_view text) {
    Bytes out;
    for (char16_t unit : text)
        append(out, u16(unit));
    return out;
}
Bytes filled(std::size_t count, std::uint8_t byte) { return Bytes(count, byte); }

// cstTotal and cstUnique.
Bytes table_header(std::uint32_t unique) { return u32(unique) + u32(unique); }
// A whole 8-bit string.
Bytes latin(std::string_view text) { return u16(unsigned(text.size())) + Bytes{0x00} + raw(text); }

std::vector<std::string> warning_texts(const core::DiagnosticsCollector& sink) {
    std::vector<std::string> texts;
    for (const core::Warning& warning : sink.warnings_snapshot()) {
        // Warnings about the string table are expected to carry no stream offset. Checking it here
        // covers each test that goes through this helper.
        EXPECT_FALSE(warning.offset);
        texts.push_back(std::string(core::warning_kind_name(warning.kind)) + ": " + warning.message);
    }
    return texts;
}

struct Read {
    std::vector<std::string> strings;
    std::vector<std::string> warnings;
};

// Gives each segment to the reader as its own span, so the boundaries survive. The spans point
// into the caller's segments, while the strings are copied out before the table goes away. A
// failed read is reported as a test failure and leaves the strings empty, but its warnings are
// still collected.
Read read_segments(const std::vector<Bytes>& segments) {
    std::vector<std::span<const std::uint8_t>> views(segments.begin(), segments.end());
    core::DiagnosticsCollector sink;
    auto table = xls_read_sst(views, sink);
    Read result;
    EXPECT_TRUE(table.ok()) << (table.ok() ? "" : table.error().text());
    if (table.ok()) {
        for (std::size_t index = 0; index < table.value().size(); ++index)
            result.strings.emplace_back(table.value()[index]);
    }
    result.warnings = warning_texts(sink);
    return result;
}

TEST(XlsSst, StringsAcrossRecordBoundaries) {
    // 32,767 is the longest string the reader accepts. In the last case below, a claim of 65,535
    // must be cut to this length with reading resumed right after it, which the following "z"
    // proves.
    const std::string long_run(32767, 'a');
    struct Case {
        const char* name;
        std::vector<Bytes> segments;
        std::vector<std::string> strings;
        std::vector<std::string> warnings;
    };
    // In the flags byte 0x01 means UTF-16, 0x04 an extended size and 0x08 a run count. Runs take 4
    // bytes each, so 0x0D with one run and 6 extended bytes leaves 4 + 6 = 10 to skip, laid out
    // here as 4 + 2 in one segment and 4 in the next. A trailing string such as "next" shows that
    // the skip ended on the right byte. Expected literals like "\xCE\xB4" "e" are split because a
    // hex escape would otherwise swallow the letter after it.
    const Case cases[] = {
        {"8-bit is Latin-1, UTF-16 unit by unit, cch 0 empty",
         {table_header(4) + latin("caf\xE9") + u16(3) + Bytes{0x01} + utf16(u"\u03A9\u03BC\u00E9") +
          u16(2) + Bytes{0x01} + u16(0xD83D) + u16(0xDE00) + latin("")},
         {"caf\xC3\xA9", "\xCE\xA9\xCE\xBC\xC3\xA9", "\xEF\xBF\xBD\xEF\xBF\xBD", ""},
         {}},
        {"no strings", {table_header(0)}, {}, {}},
        {"table header itself split",
         {u32(1) + u16(1), u16(0) + latin("x")},
         {"x"},
         {}},
        {"cut inside characters switches 8-bit to UTF-16",
         {table_header(2) + u16(5) + Bytes{0x00} + raw("ab"), Bytes{0x01} + utf16(u"c\u03B4e") + latin("next")},
         {"abc\xCE\xB4" "e", "next"},
         {}},
        {"cut inside characters switches UTF-16 to 8-bit",
         {table_header(1) + u16(4) + Bytes{0x01} + utf16(u"\u03B1b"), Bytes{0x00} + raw("c\xE9")},
         {"\xCE\xB1" "bc\xC3\xA9"},
         {}},
        {"cut twice inside one string, through an empty CONTINUE",
         {table_header(1) + u16(6) + Bytes{0x00} + raw("ab"), Bytes{0x01} + utf16(u"cd"), {}, Bytes{0x00} + raw("ef")},
         {"abcdef"},
         {}},
        {"string starting at a boundary has no flags byte",
         {table_header(2) + latin("one"), latin("two")},
         {"one", "two"},
         {}},
        {"header ending at a boundary: the continuation starts with flags",
         {table_header(2) + u16(3) + Bytes{0x00}, Bytes{0x01} + utf16(u"xyz") + latin("after")},
         {"xyz", "after"},
         {}},
        {"rich header ending at a boundary",
         {table_header(2) + u16(2) + Bytes{0x08} + u16(1), Bytes{0x00} + raw("hi") + filled(4, 0xEE) + latin("after")},
         {"hi", "after"},
         {}},
        {"runs straddling a boundary are skipped as plain bytes",
         {table_header(2) + u16(3) + Bytes{0x08} + u16(2) + raw("abc") + filled(5, 0x41),
          filled(3, 0x42) + latin("next")},
         {"abc", "next"},
         {}},
        {"extended data straddling a boundary is skipped as plain bytes",
         {table_header(2) + u16(2) + Bytes{0x0D} + u16(1) + u32(6) + utf16(u"pq") + filled(4, 0x41) + filled(2, 0x42),
          filled(4, 0x43) + latin("next")},
         {"pq", "next"},
         {}},
        {"characters cut, then runs in the next CONTINUE without flags",
         {table_header(2) + u16(4) + Bytes{0x08} + u16(1) + raw("ab"), Bytes{0x00} + raw("cd"),
          filled(4, 0x01) + latin("next")},
         {"abcd", "next"},
         {}},
        {"cch 0 with runs still skips them",
         {table_header(2) + u16(0) + Bytes{0x08} + u16(2) + filled(8, 0x61) + latin("next")},
         {"", "next"},
         {}},
        {"cch 0xFFFF reads 32,767 characters and goes on after them",
         {table_header(2) + u16(0xFFFF) + Bytes{0x00} + raw(long_run) + latin("z")},
         {long_run, "z"},
         {"sst_string_length_exceeded: SST string claims 65535 chars, capping at 32767"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Read read = read_segments(test.segments);
        EXPECT_EQ(read.strings, test.strings);
        EXPECT_EQ(read.warnings, test.warnings);
    }
}

TEST(XlsSst, FaultsEndTheTableAndKeepTheStringsBefore) {
    // Each case expects exactly one warning, since the first fault ends the table and nothing
    // after it is read.
    struct Case {
        const char* name;
        std::vector<Bytes> segments;
        std::vector<std::string> strings;
        std::string warning;
    };
    // String numbers in the warnings count from 0, and the rest of the message tells which field
    // ran out: u16 for the length or run count, u32 for the extended size, and no type for a flags
    // byte. In the case with an odd byte, 'x' and 0x00 make one character and the lone 'y' cannot
    // pair with a byte from the next segment, so 1 of 2 characters is read. A string that fails
    // part way is dropped whole, not kept in part.
    const Case cases[] = {
        {"fewer strings than cstUnique",
         {table_header(3) + latin("a"), latin("b")},
         {"a", "b"},
         "sst_string_truncated: SST string 2 truncated: unexpected end of SST data reading u16"},
        {"one byte where cch should be",
         {table_header(2) + latin("a") + Bytes{0x05}},
         {"a"},
         "sst_string_truncated: SST string 1 truncated: unexpected end of SST data reading u16"},
        {"no flags byte",
         {table_header(2) + latin("a") + u16(3)},
         {"a"},
         "sst_string_truncated: SST string 1 truncated: unexpected end of SST data"},
        {"no cRun",
         {table_header(2) + latin("a") + u16(3) + Bytes{0x08, 0x01}},
         {"a"},
         "sst_string_truncated: SST string 1 truncated: unexpected end of SST data reading u16"},
        {"no cbExtRst",
         {table_header(2) + latin("a") + u16(3) + Bytes{0x04} + u16(1)},
         {"a"},
         "sst_string_truncated: SST string 1 truncated: unexpected end of SST data reading u32"},
        {"characters run past the last record",
         {table_header(2) + latin("a") + u16(5) + Bytes{0x00} + raw("bc")},
         {"a"},
         "sst_string_truncated: SST string 1 truncated: SST string truncated: read 2 of 5 chars"},
        {"odd byte before a boundary in UTF-16",
         {table_header(2) + latin("a") + u16(2) + Bytes{0x01} + Bytes{'x', 0x00, 'y'}, Bytes{0x01} + utf16(u"z")},
         {"a"},
         "sst_string_truncated: SST string 1 truncated: SST string truncated: read 1 of 2 chars"},
        {"header ending at the last byte of the last record",
         {table_header(2) + latin("a") + u16(3) + Bytes{0x00}, {}},
         {"a"},
         "sst_string_truncated: SST string 1 truncated: unexpected end of SST data"},
        {"continuation holding only its flags byte at the end",
         {table_header(1) + u16(3) + Bytes{0x00} + raw("a"), Bytes{0x00}},
         {},
         "sst_string_truncated: SST string 0 truncated: SST string truncated: read 1 of 3 chars"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Read read = read_segments(test.segments);
        EXPECT_EQ(read.strings, test.strings);
        EXPECT_EQ(read.warnings, std::vector<std::string>{test.warning});
    }
}

TEST(XlsSst, ClaimedCountIsCapped) {
    // 0x200000 is 2,097,152, twice the cap. The cap alone does not end the read: the one string
    // present is kept, and the missing second one then gives its own warning, in that order.
    const Read read = read_segments({table_header(0x200000) + latin("only")});
    EXPECT_EQ(read.strings, std::vector<std::string>{"only"});
    EXPECT_EQ(read.warnings,
              (std::vector<std::string>{
                  "sst_too_large: SST claims 2097152 unique strings, capping at 1048576",
                  "sst_string_truncated: SST string 1 truncated: unexpected end of SST data reading u16"}));
}

TEST(XlsSst, FewerThanEightBytesIsAnError) {
    // The size is judged over all segments together: none at all, 7 bytes in one, and 4 + 0 + 3 =
    // 7 with an empty one between. The reader is called directly because read_segments would count
    // the expected error as a failure.
    const std::vector<std::vector<Bytes>> inputs = {{}, {filled(7, 0)}, {filled(4, 0), {}, filled(3, 0)}};
    for (const std::vector<Bytes>& segments : inputs) {
        std::vector<std::span<const std::uint8_t>> views(segments.begin(), segments.end());
        core::DiagnosticsCollector sink;
        auto table = xls_read_sst(views, sink);
        ASSERT_FALSE(table.ok());
        EXPECT_EQ(table.error().message(), "SST record too short (need at least 8 bytes)");
        EXPECT_TRUE(sink.warnings_snapshot().empty());
    }
}

// Lays strings out the way a writer does: records of at most `record_limit`
// bytes, a string's header never split, its characters cut wherever a record
// fills up, each continuation of them led by a flags byte.
std::vector<Bytes> write_sst(const std::vector<std::u16string>& strings, std::size_t record_limit) {
    std::vector<Bytes> segments{table_header(std::uint32_t(strings.size()))};
    for (std::size_t index = 0; index < strings.size(); ++index) {
        const std::u16string& text = strings[index];
        // Odd strings are UTF-16 and even ones 8-bit, so both widths meet segment boundaries.
        const bool wide = index % 2 == 1;
        // The header is 2 bytes of length and 1 of flags. If it does not fit, the string opens a
        // new segment with no extra flags byte in front, as the format asks of a string that
        // starts at a boundary.
        if (segments.back().size() + 3 > record_limit)
            segments.emplace_back();
        append(segments.back(), u16(unsigned(text.size())) + Bytes{std::uint8_t(wide ? 0x01 : 0x00)});
        // Room is checked before each unit, so a continuation is opened only when a character is
        // there to go in it. A string that exactly fills a segment leaves no stray flags byte
        // behind. Both bytes of a wide unit are checked together, so it is never split and a wide
        // segment may end one byte under the limit.
        for (char16_t unit : text) {
            const std::size_t width = wide ? 2 : 1;
            if (segments.back().size() + width > record_limit)
                segments.push_back(Bytes{std::uint8_t(wide ? 0x01 : 0x00)});
            // For an 8-bit string this low byte is all that is written, so strings at even
            // positions must hold only characters up to 0xFF.
            segments.back().push_back(std::uint8_t(unit));
            if (wide)
                segments.back().push_back(std::uint8_t(unit >> 8));
        }
    }
    return segments;
}

TEST(XlsSst, LargeTableIsReadWhole) {
    // Large enough to span many segments, yet below the cap of 1,048,576 strings, so no warning is
    // expected.
    constexpr std::size_t count = 300'000;
    std::vector<std::u16string> strings;
    std::vector<std::string> expected;
    strings.reserve(count);
    expected.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const std::string digits = std::to_string(index);
        // Odd positions get Greek text, which needs UTF-16, and even ones plain ASCII, matching
        // the widths write_sst picks by position. The number makes each string distinct, so a lost
        // or shifted string shows up in the comparison.
        std::u16string text = index % 2 == 1 ? u"\u03BA\u03B5\u03BB\u03AF " : u"cell ";
        text.append(digits.begin(), digits.end());
        strings.push_back(std::move(text));
        expected.push_back((index % 2 == 1 ? "\xCE\xBA\xCE\xB5\xCE\xBB\xCE\xAF " : "cell ") + digits);
    }
    const std::vector<Bytes> segments = write_sst(strings, 8224);
    std::size_t total = 0;
    for (const Bytes& segment : segments)
        total += segment.size();
    // 4,194,304 bytes is where the record reader stops joining a record. This guards the point of
    // the test: a table passed as separate segments must be read whole beyond that size.
    ASSERT_GT(total, std::size_t(4'194'304));

    const Read read = read_segments(segments);
    EXPECT_TRUE(read.warnings.empty());
    // Stops the test on a short result, so the loop below cannot index past the strings that were
    // read. The assertion in the loop likewise ends at the first mismatch instead of reporting
    // thousands.
    ASSERT_EQ(read.strings.size(), count);
    for (std::size_t index = 0; index < count; ++index)
        ASSERT_EQ(read.strings[index], expected[index]) << "string " << index;
}

}  // namespace sst_test
}  // namespace zarn::xls
