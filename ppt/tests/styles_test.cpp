/*
 * Checks parse_style_text_prop, which turns the data of a style atom into character runs, and the
 * PptDataReader functions for little-endian reads and skips. The data starts with paragraph runs,
 * which are only skipped, and goes on with character runs; both stop once they cover the expected
 * number of characters. A mask in front of a run's fields tells which fields follow, so a wrong
 * field size would misread whatever comes next. The tests separate damage that warns and keeps the
 * runs read so far from a field cut short, which fails the atom.
 */
#include "ppt/src/styles.h"

#include "ppt/tests/record_builder.h"
#include "ppt/tests/recording_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::ppt {
namespace styles_test {

using test::Bytes;
using Warnings = std::vector<std::pair<std::string, std::string>>;

// Joins the values as 16-bit little-endian numbers, the unit in which most run fields are stored.
Bytes u16s(std::initializer_list<std::uint16_t> values) {
    Bytes out;
    for (std::uint16_t value : values)
        test::put_u16(out, value);
    return out;
}

// Bytes whose values matter to no field; a field skipped with the wrong size
// shifts them into the next run's count or mask.
Bytes filler(std::size_t size) { return Bytes(size, 0xEE); }

// A paragraph run without fields is 4 + 2 + 4 = 10 bytes. The fields must match the mask by hand:
// nothing here checks them, and the damage cases rely on that.
Bytes paragraph_run(std::uint32_t count, std::uint32_t mask, const Bytes& fields = {}) {
    Bytes out;
    test::put_u32(out, count);
    test::put_u16(out, 0x0101);  // indentLevel, never used
    test::put_u32(out, mask);
    out.insert(out.end(), fields.begin(), fields.end());
    return out;
}

// Unlike a paragraph run this has no indent level, so it takes 8 bytes without fields. After one
// bare paragraph run its fields start at offset 18, which many messages below contain.
Bytes character_run(std::uint32_t count, std::uint32_t mask, const Bytes& fields = {}) {
    Bytes out;
    test::put_u32(out, count);
    test::put_u32(out, mask);
    out.insert(out.end(), fields.begin(), fields.end());
    return out;
}

// With an empty mask nothing but the count is known, so bold, italic, font index and font size
// stay absent rather than false or 0.
PptCharRun run(std::uint32_t count) { return PptCharRun{count, std::nullopt, std::nullopt, std::nullopt, std::nullopt}; }

// A run read after the one under test: it comes out intact only when every
// field before it was read or skipped with its exact size.
constexpr std::uint16_t sentinel_font = 0x4242;
// Mask 0x10 announces the font index alone, a single 16-bit field.
Bytes sentinel_run(std::uint32_t count) { return character_run(count, 0x10, u16s({sentinel_font})); }
PptCharRun sentinel(std::uint32_t count) { return PptCharRun{count, std::nullopt, std::nullopt, sentinel_font, std::nullopt}; }

TEST(ParseStyleTextProp, BoldRunWithFontSizeInHalfPoints) {
    // A two-character text: paragraph and character runs cover it and the
    // closing mark.
    const Bytes data = test::concat({paragraph_run(3, 0), character_run(3, 0x103, u16s({0x0001, 24}))});
    test::RecordingSink sink;
    auto runs = parse_style_text_prop(data, 3, sink);
    ASSERT_TRUE(runs.ok()) << runs.error().text();
    EXPECT_EQ(runs.value(), (std::vector<PptCharRun>{{3, true, false, std::nullopt, 12.0}}));
    EXPECT_TRUE(sink.warnings.empty());
}

TEST(ParseStyleTextProp, CharacterFieldsAreReadInMaskOrder) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        Bytes fields;
        PptCharRun expected;
        Warnings warnings;
    };
    const std::nullopt_t none = std::nullopt;
    // Fields follow in the order of the mask bits, lowest first, and a set bit among the lowest
    // ones brings a single flags field. Mask 0x713 reads as flags 2 (italic), font 9, size 20
    // (10.0), then 4 bytes of colour and 2 of position. In 0x1E0 three font fields are skipped
    // before the size 25, giving 12.5. Size 0xFFFF gives 32767.5, so it is taken as unsigned. Bits
    // 11 to 31 are unknown and skipped as 2 bytes each: 21 bits make the 42 bytes of the last
    // case.
    const Case cases[] = {
        {"no mask", 0x0, {}, {1, none, none, none, none}, {}},
        {"bold and italic", 0x3, u16s({0x0003}), {1, true, true, none, none}, {}},
        {"italic only", 0x2, u16s({0x0002}), {1, false, true, none, none}, {}},
        // Underline and shadow are flags the reader does not keep, yet they
        // still make bold and italic known (and false).
        {"underline", 0x4, u16s({0x0004}), {1, false, false, none, none}, {}},
        {"flags from bit 3", 0x8, u16s({0x0001}), {1, true, false, none, none}, {}},
        {"font index", 0x10, u16s({7}), {1, none, none, 7, none}, {}},
        {"skipped font fields before the size", 0x1E0, u16s({0xAAAA, 0xBBBB, 0xCCCC, 25}),
         {1, none, none, none, 12.5}, {}},
        {"colour and position after the size", 0x713, u16s({0x0002, 9, 20, 0x1111, 0x2222, 0x3333}),
         {1, false, true, 9, 10.0}, {}},
        {"every known field", 0x7FF, u16s({0x0001, 3, 1, 2, 3, 0xFFFF, 0x1111, 0x2222, 0x3333}),
         {1, true, false, 3, 32767.5}, {}},
        {"unknown bits", 0x00001801, test::concat({u16s({0x0001}), filler(4)}), {1, true, false, none, none},
         {{"UnknownCharacterMaskBits",
           "character mask has 2 unknown bits set (mask=0x00001801), skipping as u16 each"}}},
        {"all unknown bits", 0xFFFFF800, filler(42), {1, none, none, none, none},
         {{"UnknownCharacterMaskBits",
           "character mask has 21 unknown bits set (mask=0xFFFFF800), skipping as u16 each"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run under test covers 1 character and the sentinel 2, which adds up to the 3
        // expected, so no count warning mixes with those of the case.
        const Bytes data = test::concat({paragraph_run(3, 0), character_run(1, c.mask, c.fields), sentinel_run(2)});
        test::RecordingSink sink;
        auto runs = parse_style_text_prop(data, 3, sink);
        ASSERT_TRUE(runs.ok()) << runs.error().text();
        EXPECT_EQ(runs.value(), (std::vector<PptCharRun>{c.expected, sentinel(2)}));
        EXPECT_EQ(sink.entries(), c.warnings);
    }
}

TEST(ParseStyleTextProp, ParagraphFieldsAreSkippedByTheirSizes) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        Bytes fields;
        Warnings warnings;
    };
    // The four lowest bits share one 2-byte field, and so do the two wrap flags 0x20000 and
    // 0x40000. Bullet colour takes 4 bytes. Tab stops are a 16-bit count and 4 bytes for each
    // stop, so 3 stops take 2 + 12 bytes. For mask 0xFFFFF the 26 bytes are flags 2, bullet fields
    // 6, colour 4 and seven fields of 2; then come the tab count, 8 bytes for its two stops, and 6
    // for font align, wrap flags and text direction. Bits from 20 up are unknown and take 2 bytes
    // each.
    const Case cases[] = {
        {"no mask", 0x0, {}, {}},
        {"one flag bit", 0x1, filler(2), {}},
        {"flags", 0xF, filler(2), {}},
        {"bullet char, font and size", 0x70, filler(6), {}},
        {"bullet colour", 0x80, filler(4), {}},
        {"alignment to default tab size", 0x7F00, filler(14), {}},
        {"three tab stops", 0x8000, test::concat({u16s({3}), filler(12)}), {}},
        {"no tab stops", 0x8000, u16s({0}), {}},
        {"font align", 0x10000, filler(2), {}},
        {"one wrap flag", 0x20000, filler(2), {}},
        {"both wrap flags share a field", 0x60000, filler(2), {}},
        {"text direction", 0x80000, filler(2), {}},
        {"every known field", 0xFFFFF, test::concat({filler(26), u16s({2}), filler(8), filler(6)}), {}},
        {"unknown bits", 0x00300000, filler(4),
         {{"UnknownParagraphMaskBits",
           "paragraph mask has 2 unknown bits set (mask=0x00300000), skipping as u16 each"}}},
        {"unknown bits after known fields", 0x80100010, filler(6),
         {{"UnknownParagraphMaskBits",
           "paragraph mask has 2 unknown bits set (mask=0x80100010), skipping as u16 each"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Paragraph and character runs are counted separately, so the one paragraph run and the
        // sentinel each cover the full 3 characters.
        const Bytes data = test::concat({paragraph_run(3, c.mask, c.fields), sentinel_run(3)});
        test::RecordingSink sink;
        auto runs = parse_style_text_prop(data, 3, sink);
        ASSERT_TRUE(runs.ok()) << runs.error().text();
        EXPECT_EQ(runs.value(), (std::vector<PptCharRun>{sentinel(3)}));
        EXPECT_EQ(sink.entries(), c.warnings);
    }
}

TEST(ParseStyleTextProp, AtomsWithoutCharacterRunsGiveNoRuns) {
    struct Case {
        const char* name;
        Bytes data;
    };
    // In the second case the paragraph runs cover 1 + 2 = 3 characters and end exactly where the
    // data does. Having no character runs at all is then normal and gives no warning, although 3
    // characters were expected.
    const Case cases[] = {
        {"empty data", {}},
        {"paragraph runs use up the data", test::concat({paragraph_run(1, 0x10, filler(2)), paragraph_run(2, 0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingSink sink;
        auto runs = parse_style_text_prop(c.data, 3, sink);
        ASSERT_TRUE(runs.ok()) << runs.error().text();
        EXPECT_TRUE(runs.value().empty());
        EXPECT_TRUE(sink.warnings.empty());
    }
}

// Damage that leaves the runs usable: the runs read so far are kept.
TEST(ParseStyleTextProp, DamagedRunsWarnAndKeepWhatWasRead) {
    struct Case {
        const char* name;
        Bytes data;
        std::vector<PptCharRun> runs;
        Warnings warnings;
    };
    // Character runs start where the paragraph runs stopped, even when those were cut, so the same
    // leftover bytes can be reported twice. With no bytes left there is no message about character
    // runs. CharRunCountMismatch appears only when at least one character run was read. Counts are
    // passed on as stored: runs of 2 and 3 cover 5 of 3 characters and neither is shortened, so
    // users of the runs must allow for counts past the text. A count of 0xFFFFFFFF must not wrap
    // either.
    const Case cases[] = {
        {"no whole paragraph run",
         filler(6),
         {},
         {{"TruncatedParagraphRuns", "paragraph runs truncated at offset 0: covered 0/3 chars, 6 bytes remaining"},
          {"ParagraphCharCountMismatch", "paragraph runs cover 0 chars, expected 3"},
          {"TruncatedCharacterRuns", "character runs truncated at offset 0: covered 0/3 chars, 6 bytes remaining"}}},
        {"paragraph runs cut after the first",
         test::concat({paragraph_run(2, 0), filler(4)}),
         {},
         {{"TruncatedParagraphRuns", "paragraph runs truncated at offset 10: covered 2/3 chars, 4 bytes remaining"},
          {"ParagraphCharCountMismatch", "paragraph runs cover 2 chars, expected 3"},
          {"TruncatedCharacterRuns",
           "character runs truncated at offset 10: covered 0/3 chars, 4 bytes remaining"}}},
        {"paragraph runs short at the end of the data",
         paragraph_run(2, 0),
         {},
         {{"TruncatedParagraphRuns", "paragraph runs truncated at offset 10: covered 2/3 chars, 0 bytes remaining"},
          {"ParagraphCharCountMismatch", "paragraph runs cover 2 chars, expected 3"}}},
        {"no whole character run",
         test::concat({paragraph_run(3, 0), filler(7)}),
         {},
         {{"TruncatedCharacterRuns",
           "character runs truncated at offset 10: covered 0/3 chars, 7 bytes remaining"}}},
        {"character runs cut after the first",
         test::concat({paragraph_run(3, 0), character_run(1, 0), filler(5)}),
         {run(1)},
         {{"TruncatedCharacterRuns", "character runs truncated at offset 18: covered 1/3 chars, 5 bytes remaining"},
          {"CharRunCountMismatch", "character runs cover 1 chars, expected 3"}}},
        {"character runs short at the end of the data",
         test::concat({paragraph_run(3, 0), character_run(1, 0)}),
         {run(1)},
         {{"TruncatedCharacterRuns", "character runs truncated at offset 18: covered 1/3 chars, 0 bytes remaining"},
          {"CharRunCountMismatch", "character runs cover 1 chars, expected 3"}}},
        // The run that reaches the count ends the runs; what follows is not
        // read as a run.
        {"character runs cover too much",
         test::concat({paragraph_run(3, 0), character_run(2, 0), character_run(3, 0), character_run(4, 0)}),
         {run(2), run(3)},
         {{"CharRunCountMismatch", "character runs cover 5 chars, expected 3"}}},
        {"paragraph runs cover too much",
         test::concat({paragraph_run(2, 0), paragraph_run(2, 0), character_run(3, 0)}),
         {run(3)},
         {{"ParagraphCharCountMismatch", "paragraph runs cover 4 chars, expected 3"}}},
        {"counts far past the text",
         test::concat({paragraph_run(0xFFFFFFFF, 0), character_run(0xFFFFFFFF, 0)}),
         {run(0xFFFFFFFF)},
         {{"ParagraphCharCountMismatch", "paragraph runs cover 4294967295 chars, expected 3"},
          {"CharRunCountMismatch", "character runs cover 4294967295 chars, expected 3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingSink sink;
        auto runs = parse_style_text_prop(c.data, 3, sink);
        ASSERT_TRUE(runs.ok()) << runs.error().text();
        EXPECT_EQ(runs.value(), c.runs);
        EXPECT_EQ(sink.entries(), c.warnings);
        // The parser receives only the atom's data, so the offsets in its messages count from
        // there; the offset member, which these warnings leave empty, must not be mistaken for
        // that number.
        for (const core::Warning& warning : sink.warnings)
            EXPECT_FALSE(warning.offset);
    }
}

TEST(ParseStyleTextProp, FieldPastTheEndFailsTheAtom) {
    struct Case {
        const char* name;
        Bytes data;
        std::string error;
    };
    const std::string paragraph = "skipping paragraph properties: ";
    const std::string character = "parsing character properties: ";
    // This bare paragraph run covers the 3 characters, so the parser moves on to character runs at
    // offset 10.
    const Bytes paragraphs = paragraph_run(3, 0);
    // The character run's count and mask take bytes 10 to 17, so its first field is at offset 18
    // in the messages.
    const auto char_case = [&](std::uint32_t mask, const Bytes& fields) {
        return test::concat({paragraphs, character_run(3, mask, fields)});
    };
    // Each case cuts one field, and the offset in the message is where that field starts. For
    // "fontRef" the flags take 2 of the 3 bytes, which moves it from 18 to 20. For the tab stops
    // the count is read first, so the data is at 12; three stops need 12 bytes, and the largest
    // count needs 65535 * 4 = 262140, which does not fit in 16 bits. Mask 0x00500000 has two
    // unknown bits: the first takes 2 of the 3 bytes, the second fails at offset 12.
    const Case cases[] = {
        {"paragraph flags", paragraph_run(3, 0x1, filler(1)),
         paragraph + "skipping paragraph flags: unexpected end of data at offset 10: need to skip 2 bytes, have 1"},
        {"bulletChar", paragraph_run(3, 0x10),
         paragraph + "skipping bulletChar: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"bulletFontRef", paragraph_run(3, 0x20),
         paragraph + "skipping bulletFontRef: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"bulletSize", paragraph_run(3, 0x40),
         paragraph + "skipping bulletSize: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"bulletColor", paragraph_run(3, 0x80, filler(2)),
         paragraph + "skipping bulletColor: unexpected end of data at offset 10: need to skip 4 bytes, have 2"},
        {"alignment", paragraph_run(3, 0x100),
         paragraph + "skipping alignment: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"lineSpacing", paragraph_run(3, 0x200),
         paragraph + "skipping lineSpacing: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"spaceBefore", paragraph_run(3, 0x400),
         paragraph + "skipping spaceBefore: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"spaceAfter", paragraph_run(3, 0x800),
         paragraph + "skipping spaceAfter: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"leftMargin", paragraph_run(3, 0x1000),
         paragraph + "skipping leftMargin: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"indent", paragraph_run(3, 0x2000),
         paragraph + "skipping indent: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"defaultTabSize", paragraph_run(3, 0x4000),
         paragraph + "skipping defaultTabSize: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"tabStops count", paragraph_run(3, 0x8000, filler(1)),
         paragraph + "reading tabStops count: unexpected end of data at offset 10: need 2 bytes, have 1"},
        {"tabStops data", paragraph_run(3, 0x8000, test::concat({u16s({3}), filler(8)})),
         paragraph + "skipping tabStops data: unexpected end of data at offset 12: need to skip 12 bytes, have 8"},
        {"largest tabStops count", paragraph_run(3, 0x8000, u16s({0xFFFF})),
         paragraph +
             "skipping tabStops data: unexpected end of data at offset 12: need to skip 262140 bytes, have 0"},
        {"fontAlign", paragraph_run(3, 0x10000),
         paragraph + "skipping fontAlign: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"wrapFlags", paragraph_run(3, 0x40000),
         paragraph + "skipping wrapFlags: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"textDirection", paragraph_run(3, 0x80000),
         paragraph + "skipping textDirection: unexpected end of data at offset 10: need to skip 2 bytes, have 0"},
        {"unknown paragraph property", paragraph_run(3, 0x00500000, filler(3)),
         paragraph +
             "skipping unknown paragraph property: unexpected end of data at offset 12: need to skip 2 bytes, have 1"},
        {"character flags", char_case(0x1, filler(1)),
         character + "reading character flags: unexpected end of data at offset 18: need 2 bytes, have 1"},
        {"fontRef", char_case(0x11, filler(3)),
         character + "reading fontRef: unexpected end of data at offset 20: need 2 bytes, have 1"},
        {"oldFontRef", char_case(0x20, {}),
         character + "skipping oldFontRef: unexpected end of data at offset 18: need to skip 2 bytes, have 0"},
        {"ansiFont", char_case(0x40, {}),
         character + "skipping ansiFont: unexpected end of data at offset 18: need to skip 2 bytes, have 0"},
        {"fontSymbol", char_case(0x80, {}),
         character + "skipping fontSymbol: unexpected end of data at offset 18: need to skip 2 bytes, have 0"},
        {"fontSize", char_case(0x100, filler(1)),
         character + "reading fontSize: unexpected end of data at offset 18: need 2 bytes, have 1"},
        {"fontColor", char_case(0x200, filler(3)),
         character + "skipping fontColor: unexpected end of data at offset 18: need to skip 4 bytes, have 3"},
        {"position", char_case(0x400, {}),
         character + "skipping position: unexpected end of data at offset 18: need to skip 2 bytes, have 0"},
        {"unknown character property", char_case(0x1000, {}),
         character +
             "skipping unknown character property: unexpected end of data at offset 18: need to skip 2 bytes, have 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingSink sink;
        auto runs = parse_style_text_prop(c.data, 3, sink);
        ASSERT_FALSE(runs.ok());
        EXPECT_EQ(runs.error().text(), c.error);
        // A cut field has to be reported as malformed data; callers that tolerate a broken style
        // atom still receive an error here and not partial runs.
        EXPECT_EQ(runs.error().error_kind(), core::ErrorKind::Malformed);
    }
}

// Runs of count 0 cover nothing, so only the caps end these loops before the
// data does.
TEST(ParseStyleTextProp, RunsStopAtTheirCaps) {
    // The data is a function, so its large buffer, up to about a megabyte, is built when its case
    // runs and freed after the parse. The expected character count is 1 in the call below.
    struct Case {
        const char* name;
        std::function<Bytes()> data;
        std::size_t runs;
        Warnings warnings;
    };
    // Reserves the full size first, as the unit is appended up to 100,000 times.
    const auto repeat = [](const Bytes& unit, std::uint64_t times) {
        Bytes out;
        out.reserve(unit.size() * times);
        for (std::uint64_t i = 0; i < times; ++i)
            out.insert(out.end(), unit.begin(), unit.end());
        return out;
    };
    const Case cases[] = {
        {"last paragraph run within the cap",
         [&] {
             // The run that covers the character is number 100,000, exactly the cap, so it is
             // still read and nothing is reported.
             return test::concat({repeat(paragraph_run(0, 0), max_paragraph_runs - 1), paragraph_run(1, 0),
                                  character_run(1, 0)});
         },
         1, {}},
        {"too many paragraph runs",
         [&] {
             // The cap leaves the last paragraph run unread, and its 10 bytes are taken as the
             // start of a character run. The count is 1; the indent level 0x0101 and half of the
             // mask become the mask 0x101, flags and font size. The flags come from the remaining
             // 2 bytes, and the size from the first 2 of the real character run, 1 half point.
             // This run covers the character, so the result is one run and no warning about
             // character runs.
             return test::concat({repeat(paragraph_run(0, 0), max_paragraph_runs), paragraph_run(1, 0),
                                  character_run(1, 0)});
         },
         // The character runs are then read from the run the cap left.
         1,
         {{"TooManyParagraphRuns", "exceeded 100000 paragraph runs, stopping"},
          {"ParagraphCharCountMismatch", "paragraph runs cover 0 chars, expected 1"}}},
        {"last character run within the cap",
         [&] {
             // The same boundary for character runs: the covering run is the last one allowed.
             // Runs that cover nothing are kept as well, so the result has as many runs as the
             // cap.
             return test::concat({paragraph_run(1, 0), repeat(character_run(0, 0), max_character_runs - 1),
                                  character_run(1, 0)});
         },
         max_character_runs, {}},
        {"too many character runs",
         [&] {
             // Here the covering run comes one too late and is not read. The 100,000 runs before
             // it are kept, and since they cover 0 characters the mismatch is reported after the
             // cap.
             return test::concat({paragraph_run(1, 0), repeat(character_run(0, 0), max_character_runs),
                                  character_run(1, 0)});
         },
         max_character_runs,
         {{"TooManyCharacterRuns", "exceeded 100000 character runs, stopping"},
          {"CharRunCountMismatch", "character runs cover 0 chars, expected 1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingSink sink;
        auto runs = parse_style_text_prop(c.data(), 1, sink);
        ASSERT_TRUE(runs.ok()) << runs.error().text();
        EXPECT_EQ(runs.value().size(), c.runs);
        EXPECT_EQ(sink.entries(), c.warnings);
    }
}

TEST(PptDataReader, ReadsLittleEndianAndSkips) {
    const Bytes data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    // The reader moves over 2 + 1 + 4 bytes to position 7. The byte 0x03 is skipped, so the 32-bit
    // value starts at the odd position 3, and the lowest byte comes first: 04 05 06 07 gives
    // 0x07060504.
    PptDataReader in{data, 0};
    auto u16 = ppt_read_u16(in);
    ASSERT_TRUE(u16.ok());
    EXPECT_EQ(u16.value(), 0x0201);
    ASSERT_TRUE(ppt_skip_bytes(in, 1).ok());
    auto u32 = ppt_read_u32(in);
    ASSERT_TRUE(u32.ok());
    EXPECT_EQ(u32.value(), 0x07060504u);
    EXPECT_EQ(in.position, 7u);
    ASSERT_TRUE(ppt_skip_bytes(in, 1).ok());
    EXPECT_EQ(in.remaining(), 0u);
}

TEST(PptDataReader, ReadPastTheEndFailsAndKeepsThePosition) {
    struct Case {
        const char* name;
        std::uint64_t position;
        // The reads return different value types, so the lambdas below reduce them to a
        // Result<void> that one table can hold.
        std::function<core::Result<void>(PptDataReader&)> read;
        std::string error;
    };
    const auto u16 = [](PptDataReader& in) -> core::Result<void> {
        auto value = ppt_read_u16(in);
        if (!value.ok())
            return std::move(value).error();
        return {};
    };
    const auto u32 = [](PptDataReader& in) -> core::Result<void> {
        auto value = ppt_read_u32(in);
        if (!value.ok())
            return std::move(value).error();
        return {};
    };
    // The count is captured by value, as the inner function is called after this parameter is
    // gone.
    const auto skip = [](std::uint64_t count) {
        return [count](PptDataReader& in) { return ppt_skip_bytes(in, count); };
    };
    // The data is 4 bytes long, and position 4 is a valid place for a reader that has nothing
    // left. In the last case 2 + 18446744073709551615 wraps around to 1 in 64 bits, so a check
    // that adds the count to the position would let it pass; the count has to be compared with the
    // bytes that remain.
    const Case cases[] = {
        {"2 bytes", 3, u16, "unexpected end of data at offset 3: need 2 bytes, have 1"},
        {"4 bytes", 1, u32, "unexpected end of data at offset 1: need 4 bytes, have 3"},
        {"4 bytes at the end", 4, u32, "unexpected end of data at offset 4: need 4 bytes, have 0"},
        {"skip", 0, skip(5), "unexpected end of data at offset 0: need to skip 5 bytes, have 4"},
        {"skip that would wrap", 2, skip(std::numeric_limits<std::uint64_t>::max()),
         "unexpected end of data at offset 2: need to skip 18446744073709551615 bytes, have 2"},
    };
    const Bytes data(4, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PptDataReader in{data, c.position};
        auto result = c.read(in);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().text(), c.error);
        // A failed read must not move the reader, so its position still names the field that did
        // not fit.
        EXPECT_EQ(in.position, c.position);
    }
}

}  // namespace styles_test
}  // namespace zarn::ppt
