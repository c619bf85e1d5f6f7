/*
 * Checks how a story is read through the piece table and cut into paragraphs: decoding 8-bit and
 * UTF-16 pieces, splitting at marks, resolving fields, dropping control and hidden characters, and
 * finding hyperlinks. Most tests build a byte stream and pieces, call extract_story_text or
 * read_story, and compare text, positions and marks with a table of cases. Positions count CPs in
 * the file, so dropped characters leave gaps in them. The limits on text size and paragraph count
 * are reached by many pieces that share the same few bytes.
 */
#include "doc/src/text.h"

#include "doc/tests/doc_printers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::doc {

namespace text_test {

using Bytes = std::vector<std::uint8_t>;
// A paragraph as the cases give it: its text, file positions and mark. The
// positions of single characters are checked on their own below.
struct Expected {
    std::string text;
    std::uint32_t cp_start = 0;
    // The position of the mark that ends the paragraph, or the story's end when it has none:
    // "Hello\r" gives 0 and 5.
    std::uint32_t cp_end = 0;
    ParagraphMark mark = ParagraphMark::Paragraph;
    bool operator==(const Expected&) const = default;
};
// GoogleTest calls this to show a value in a failure message. Passing on a DocParagraph picks the
// overload for that type, so both kinds of record print alike.
void PrintTo(const Expected& paragraph, std::ostream* out) {
    PrintTo(DocParagraph{paragraph.text, paragraph.cp_start, paragraph.cp_end, paragraph.mark, {}}, out);
}
using Paragraphs = std::vector<Expected>;
using Story = std::vector<DocParagraph>;

constexpr ParagraphMark paragraph = ParagraphMark::Paragraph;
constexpr ParagraphMark cell = ParagraphMark::Cell;
constexpr ParagraphMark story_end = ParagraphMark::StoryEnd;

// The conversion to an unsigned byte keeps "\x80" as 0x80 whether or not char is signed.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes utf16le(std::u16string_view text) {
    Bytes out;
    for (char16_t unit : text) {
        out.push_back(std::uint8_t(unit));
        out.push_back(std::uint8_t(unit >> 8));
    }
    return out;
}

// The whole of `text` as one story: a single 8-bit piece over CPs 0..size.
core::Result<Story> story8(std::string_view text, std::string_view label = "body") {
    const Bytes stream = bytes_of(text);
    // The fields are first CP, end CP, byte offset and the 8-bit flag. An 8-bit piece has one byte
    // for each CP, so the stream size is also the CP end.
    const std::vector<Piece> pieces = {{0, std::uint32_t(stream.size()), 0, true}};
    return extract_story_text(pieces, stream, 0, std::uint32_t(stream.size()), label);
}

Paragraphs paragraphs_of(core::Result<Story> result) {
    // The failure is recorded here because the empty list returned would otherwise satisfy a case
    // that expects no paragraphs, such as "only paragraph marks".
    if (!result.ok()) {
        ADD_FAILURE() << result.error().text();
        return {};
    }
    Paragraphs paragraphs;
    for (const DocParagraph& paragraph : result.value())
        paragraphs.push_back({paragraph.text, paragraph.cp_start, paragraph.cp_end, paragraph.mark});
    return paragraphs;
}

// Keeps the whole records for for_each_char_cp: text, start and end alone could not tell where
// inside a paragraph a gap in the positions lies.
Story paragraphs_of_with_breaks(core::Result<Story> result) {
    if (!result.ok()) {
        ADD_FAILURE() << result.error().text();
        return {};
    }
    return std::move(result).value();
}

// Each character of each paragraph with its file position.
std::vector<std::pair<std::string, std::uint32_t>> char_cps(const Story& paragraphs) {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const DocParagraph& paragraph : paragraphs)
        for_each_char_cp(paragraph, [&](std::size_t offset, std::size_t length, std::uint32_t cp) {
            // offset and length count bytes of UTF-8, not characters: U+1F600 has length 4 and one
            // position, that of the first of its two CPs.
            out.emplace_back(paragraph.text.substr(offset, length), cp);
        });
    return out;
}

TEST(ExtractStoryText, SplitsAtParagraphAndCellMarks) {
    struct Case {
        std::string_view name;
        std::string_view text;
        Paragraphs paragraphs;
    };
    // A paragraph ends at its mark and the next text starts one later: in "ab\rcd", ab is 0..2,
    // the mark is at 2 and cd starts at 3. An empty cell keeps its record where an empty paragraph
    // does not, or the cells after it would shift a column. Literals are split as in "a\x07" "b"
    // because a hex escape takes in every hex digit after it, and b is one.
    const Case cases[] = {
        {"two paragraphs", "Hello\rWorld\r", {{"Hello", 0, 5, paragraph}, {"World", 6, 11, paragraph}}},
        {"an empty paragraph gives no record but keeps its CP", "A\r\rB",
         {{"A", 0, 1, paragraph}, {"B", 3, 4, story_end}}},
        {"only paragraph marks", "\r\r\r", {}},
        {"text after the last mark ends at the story's end", "ab\rcd", {{"ab", 0, 2, paragraph}, {"cd", 3, 5, story_end}}},
        {"a row of two cells and its row mark", "a\x07" "b\x07\x07",
         {{"a", 0, 1, cell}, {"b", 2, 3, cell}, {"", 4, 4, cell}}},
        {"empty cells are kept at their mark", "\x07\x07x\x07",
         {{"", 0, 0, cell}, {"", 1, 1, cell}, {"x", 2, 3, cell}}},
        {"paragraphs inside a cell, then a paragraph after the table", "p\rq\x07\x07\rafter\r",
         {{"p", 0, 1, paragraph}, {"q", 2, 3, cell}, {"", 4, 4, cell}, {"after", 6, 11, paragraph}}},
        {"line and page breaks stay inside the paragraph", "one\x0Btwo\x0Cthree\r",
         {{"one\ntwo\nthree", 0, 13, paragraph}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paragraphs_of(story8(c.text)), c.paragraphs);
    }
}

TEST(ExtractStoryText, ResolvesFieldsKeepingFilePositions) {
    struct Case {
        std::string_view name;
        std::string_view text;
        Paragraphs paragraphs;
    };
    // In the first case the field begins at 0, PAGE is 1 to 4, the separator 5, the result 6 and
    // the field end 7, so the paragraph starts at 6 and ends with the story at 8. A mark cuts only
    // if its text survives: in the dropped instruction "a\rb" the mark at 3 goes with it, and
    // "xry" runs from 0 to the mark at 9.
    const Case cases[] = {
        {"a field shows its result", "\x13PAGE\x14" "3\x15", {{"3", 6, 8, story_end}}},
        {"a field without separator shows its instruction", "\x13 XE x \x15\r", {{" XE x ", 1, 8, paragraph}}},
        {"a nested result in the outer instruction is dropped with it",
         "\x13IF \x13PAGE\x14" "1\x15 = 1\x14yes\x15\r", {{"yes", 17, 21, paragraph}}},
        {"nested fields without separators keep every instruction", "\x13" "A\x13" "B\x15" "C\x15",
         {{"ABC", 1, 7, story_end}}},
        {"a nested instruction inside the outer result is kept", "\x13X\x14" "a\x13Y\x15" "b\x15",
         {{"aYb", 3, 9, story_end}}},
        {"a second separator keeps the result read so far", "\x13X\x14" "a\x14" "b\x15", {{"ab", 3, 7, story_end}}},
        {"later text keeps its CPs after a hyperlink", "\x13HYPERLINK \"u\"\x14link\x15 after\rnext",
         {{"link after", 15, 26, paragraph}, {"next", 27, 31, story_end}}},
        {"paragraph marks in a field's result still split it", "\x13TOC\x14" "a\rb\x15" "c\rd",
         {{"a", 5, 6, paragraph}, {"bc", 7, 10, paragraph}, {"d", 11, 12, story_end}}},
        {"a paragraph mark in a dropped instruction splits nothing", "x\x13" "a\rb\x14" "r\x15" "y\r",
         {{"xry", 0, 9, paragraph}}},
        {"marks after a field's result cut as before it", "\x13TOC\x14" "a\rb\x15\rc\x07" "d\r",
         {{"a", 5, 6, paragraph}, {"b", 7, 9, paragraph}, {"c", 10, 11, cell}, {"d", 12, 13, paragraph}}},
        {"an unended field with a separator gives its result at the end", "ab\r\x13" "F\x14rs",
         {{"ab", 0, 2, paragraph}, {"rs", 6, 8, story_end}}},
        {"unended fields give their values innermost first", "t\x13" "a\x13" "b", {{"tba", 0, 5, story_end}}},
        {"a lone field end or separator is dropped", "a\x15" "b\x14" "c", {{"abc", 0, 5, story_end}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paragraphs_of(story8(c.text)), c.paragraphs);
    }
}

TEST(ExtractStoryText, CleansControlCharacters) {
    struct Case {
        std::string_view name;
        std::string_view text;
        std::string cleaned;
        std::uint32_t cp_start;
    };
    // The case that starts with \x00 states its length of 8, since a string_view made from the
    // bare literal would stop at that first byte and be empty.
    const Case cases[] = {
        {"anchors, note marks and separators are dropped", "\x01\x02\x03\x04\x05\x08z", "z", 6},
        {"non-breaking hyphen", "a\x1E" "b", "a\u2011b", 0},
        {"optional hyphen", "a\x1F" "b", "a\u00ADb", 0},
        {"tab kept", "a\tb", "a\tb", 0},
        {"line feed kept", "a\nb", "a\nb", 0},
        {"8-bit 0x80 is the euro sign", "\x80", "\u20AC", 0},
        {"other C0 controls and DEL are dropped", std::string_view("\x00\x06\x0E\x10\x16\x1D\x7Fz", 8), "z", 7},
        {"bytes windows-1252 leaves undefined are replacement characters", "a\x81" "b", "a\uFFFDb", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case has a mark, so each paragraph runs to the story's end. That is counted in CPs of
        // the file: "\x80" grows to three bytes of UTF-8 but still ends at 1.
        const std::uint32_t end = std::uint32_t(c.text.size());
        EXPECT_EQ(paragraphs_of(story8(c.text)), (Paragraphs{{c.cleaned, c.cp_start, end, story_end}}));
    }
}

TEST(ExtractStoryText, CarriesFileCpsAcrossPiecesAndWideCharacters) {
    // CPs 0..5 in UTF-16: "a", U+1F600 (two CPs), "b", a paragraph mark;
    // CPs 5..8 in 8-bit text at byte 20: "c\x01" and a cell mark.
    Bytes stream = utf16le(u"a\U0001F600b\r");
    // The UTF-16 text fills bytes 0 to 9, and 10 to 19 belong to no piece. The second piece must
    // be read from its own offset; carrying on after the first would read zeros.
    stream.resize(20, 0);
    for (char c : std::string_view("c\x01\x07"))
        stream.push_back(std::uint8_t(c));
    const std::vector<Piece> pieces = {{0, 5, 0, false}, {5, 8, 20, true}};
    // U+1F600 takes CPs 1 and 2, which puts b at 3 and the mark at 4. The dropped 0x01 still holds
    // CP 6, so the cell mark is at 7.
    const Paragraphs expected = {{"a\U0001F600b", 0, 4, paragraph}, {"c", 5, 7, cell}};
    EXPECT_EQ(paragraphs_of(extract_story_text(pieces, stream, 0, 8, "body")), expected);

    // A story that starts and ends inside the pieces: CPs 3..6.
    const Paragraphs middle = {{"b", 3, 4, paragraph}, {"c", 5, 6, story_end}};
    // At two bytes a CP, CP 3 is byte 6, in the middle of the first piece. The range stops before
    // CP 6, so c ends with the story and never reaches its cell mark.
    EXPECT_EQ(paragraphs_of(extract_story_text(pieces, stream, 3, 6, "footnote")), middle);
}

TEST(ExtractStoryText, EveryCharacterKeepsItsFilePosition) {
    using CharCps = std::vector<std::pair<std::string, std::uint32_t>>;
    // A hyperlink's instruction and the field characters leave a gap.
    EXPECT_EQ(char_cps(paragraphs_of_with_breaks(story8("a\x13HL x\x14" "bc\x15" "d\r"))),
              (CharCps{{"a", 0}, {"b", 7}, {"c", 8}, {"d", 10}}));
    // A dropped anchor and a two-CP character are skipped over.
    Bytes stream = utf16le(u"x\x01y\U0001F600z");
    const std::vector<Piece> pieces = {{0, 6, 0, false}};
    EXPECT_EQ(char_cps(paragraphs_of_with_breaks(extract_story_text(pieces, stream, 0, 6, "body"))),
              (CharCps{{"x", 0}, {"y", 2}, {"\U0001F600", 3}, {"z", 5}}));
    // Unended fields moved to the end keep their own positions.
    EXPECT_EQ(char_cps(paragraphs_of_with_breaks(story8("t\x13" "a\x13" "b"))),
              (CharCps{{"t", 0}, {"b", 4}, {"a", 2}}));
}

TEST(ExtractStoryText, PieceErrorsCarryTheStoryLabel) {
    const Bytes stream = bytes_of("abc");
    // The second piece claims 8 CPs from byte 2 at one byte each, which would need bytes 2 to 10
    // of a 3-byte stream.
    const std::vector<Piece> pieces = {{0, 2, 0, true}, {2, 10, 2, true}};
    auto result = extract_story_text(pieces, stream, 0, 10, "footnote");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(),
              "assembling footnote text from piece table: piece byte range 2..10 exceeds WordDocument stream length 3");

    // An empty or reversed range reads no piece at all.
    for (auto [first, end] : {std::pair{4u, 4u}, std::pair{9u, 3u}}) {
        auto empty = extract_story_text(pieces, stream, first, end, "endnote");
        ASSERT_TRUE(empty.ok());
        EXPECT_TRUE(empty.value().empty());
    }
}

// A mebibyte of UTF-16 surrogate pairs: 262,144 characters of four UTF-8
// bytes each, so the size limit is reached in few characters.
constexpr std::uint32_t mebibyte = 1 << 20;
constexpr std::uint32_t mebibyte_cps = mebibyte / 2;

Bytes wide_mebibyte() {
    Bytes out;
    out.reserve(mebibyte);
    // Each character is the units D83D and DE00, low byte first. It takes four bytes in UTF-16 and
    // four again in UTF-8, so one pass over the stream decodes to exactly a mebibyte.
    for (std::uint32_t i = 0; i < mebibyte / 4; ++i)
        out.insert(out.end(), {0x3D, 0xD8, 0x00, 0xDE});  // U+1F600
    return out;
}

TEST(ExtractStoryText, StorySizeLimitCountsTheDecodedText) {
    // 50 overlapping pieces of the same mebibyte make exactly the limit.
    Bytes stream = wide_mebibyte();
    stream.push_back(0x80);
    // 50 times 1,048,576 bytes is 52,428,800, the maximum itself, which must still pass. No piece
    // here reads the extra byte at the end of the stream.
    std::vector<Piece> pieces(50, Piece{0, mebibyte_cps, 0, false});
    auto at_limit = extract_story_text(pieces, stream, 0, mebibyte_cps + 1, "body");
    ASSERT_TRUE(at_limit.ok()) << at_limit.error().text();
    ASSERT_EQ(at_limit.value().size(), 1u);
    EXPECT_EQ(at_limit.value()[0].text.size(), max_story_text_bytes);

    // One more character passes it; the length printed is the length reached,
    // here with the three bytes of an 8-bit euro sign.
    pieces.push_back(Piece{mebibyte_cps, mebibyte_cps + 1, mebibyte, true});
    auto over = extract_story_text(pieces, stream, 0, mebibyte_cps + 1, "header/footer");
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().text(), "header/footer text too large: 52428803 bytes, maximum is 52428800");
    EXPECT_EQ(over.error().error_kind(), core::ErrorKind::ResourceLimit);
}

TEST(ExtractStoryText, ManyOverlappingPiecesFailFast) {
    // A million pieces over the same mebibyte would decode to four terabytes;
    // the reader stops at the first character past the limit.
    const Bytes stream = wide_mebibyte();
    const std::vector<Piece> pieces(1'000'000, Piece{0, mebibyte_cps, 0, false});
    auto result = extract_story_text(pieces, stream, 0, mebibyte_cps, "body");
    ASSERT_FALSE(result.ok());
    // Fifty pieces bring the text to 52,428,800 bytes and the first character of the next adds
    // four. The length shown proves that reading stopped there.
    EXPECT_EQ(result.error().text(), "body text too large: 52428804 bytes, maximum is 52428800");
}

TEST(ExtractStoryText, ParagraphLimit) {
    // 10,000,001 cells from overlapping pieces of cell marks.
    constexpr std::uint32_t cells = 1000;
    const Bytes stream(cells, 0x07);
    // 10,000 pieces of 1,000 marks reach the maximum exactly, and the one mark of the last piece
    // passes it. Each mark gives a record without adding text, so the size limit cannot be hit
    // first.
    std::vector<Piece> pieces(10'000, Piece{0, cells, 0, true});
    pieces.push_back(Piece{0, 1, 0, true});
    auto result = extract_story_text(pieces, stream, 0, cells, "endnote");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text(), "too many endnote paragraphs: 10000001, maximum is 10000000");
    EXPECT_EQ(result.error().error_kind(), core::ErrorKind::ResourceLimit);
}

// The whole of `text` as one 8-bit story with `hidden` left out.
core::Result<DocStory> read8(std::string_view text, std::vector<CpRange> hidden) {
    const Bytes stream = bytes_of(text);
    const std::vector<Piece> pieces = {{0, std::uint32_t(stream.size()), 0, true}};
    return read_story(pieces, stream, 0, std::uint32_t(stream.size()), "body", hidden);
}

TEST(ReadStory, LeavesOutHiddenTextButKeepsCellMarksAndFields) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<CpRange> hidden;
        Paragraphs paragraphs;
    };
    // {5, 10} covers GONE and the space after it, so "keep " and "kept" meet, while the mark stays
    // at 14: hiding removes text but moves no position. A hidden paragraph mark no longer splits,
    // but a hidden cell mark still closes its cell, since losing it would merge two cells and
    // shift the rest of the row.
    const Case cases[] = {
        {"nothing hidden", "ab\rcd\r", {}, {{"ab", 0, 2}, {"cd", 3, 5}}},
        {"a word", "keep GONE kept\r", {{5, 10}}, {{"keep kept", 0, 14}}},
        {"a hidden mark joins two paragraphs", "one\rtwo\r", {{3, 4}}, {{"onetwo", 0, 7}}},
        {"a wholly hidden paragraph goes", "one\rtwo\rthree\r", {{4, 8}}, {{"one", 0, 3}, {"three", 8, 13}}},
        {"cell marks stay", "a\x07" "b\x07\r", {{0, 4}}, {{"", 1, 1, cell}, {"", 3, 3, cell}}},
        // The field's characters stay, so its hidden instruction still
        // leaves the result, and no character of it leaks.
        {"hidden field characters", "x\x13 PAGE \x14" "7\x15y\r", {{1, 9}}, {{"x7y", 0, 12}}},
        {"two ranges, the cursor moving on", "abcdefgh\r", {{1, 2}, {3, 4}, {6, 8}}, {{"acef", 0, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto story = read8(c.text, c.hidden);
        ASSERT_TRUE(story.ok()) << story.error().text();
        Paragraphs paragraphs;
        for (const DocParagraph& p : story.value().paragraphs)
            paragraphs.push_back({p.text, p.cp_start, p.cp_end, p.mark});
        EXPECT_EQ(paragraphs, c.paragraphs);
    }
}

TEST(ReadStory, HyperlinkFieldsGiveLinksOverTheirShownText) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<CpRange> hidden;
        std::vector<DocLink> links;
    };
    // A link's range covers the shown result with an exclusive end. In the bookmark case the
    // separator is at 19, "up" at 20 and 21 and the field end at 22, giving 20..22, and the target
    // gets a # in front. A link needs a target, a separator, a field end and some shown text; each
    // HYPERLINK case without a link lacks one of these.
    const Case cases[] = {
        // "See " 0-3, begin 4, instruction 5-36, separator 37, "guide" 38-42.
        {"quoted target", "See \x13 HYPERLINK \"https://a.example/\" \x14guide\x15.\r", {},
         {{38, 43, "https://a.example/"}}},
        {"bookmark", "\x13HYPERLINK \\l \"top\"\x14up\x15\r", {}, {{20, 22, "#top"}}},
        {"lower-case keyword", "\x13hyperlink x\x14y\x15\r", {}, {{13, 14, "x"}}},
        {"another field", "\x13PAGE\x14" "3\x15\r", {}, {}},
        {"no separator: no shown text", "\x13HYPERLINK x\x15\r", {}, {}},
        {"empty result", "\x13HYPERLINK x\x14\x15\r", {}, {}},
        {"result all hidden", "\x13HYPERLINK x\x14yy\x15\r", {{13, 15}}, {}},
        {"no target", "\x13HYPERLINK \\o \"tip\"\x14y\x15\r", {}, {}},
        {"unended field", "\x13HYPERLINK x\x14y", {}, {}},
        // The inner link ends first; the outer one spans it.
        {"nested", "\x13HYPERLINK a\x14<\x13HYPERLINK b\x14in\x15>\x15\r", {},
         {{27, 29, "b"}, {13, 31, "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto story = read8(c.text, c.hidden);
        ASSERT_TRUE(story.ok()) << story.error().text();
        EXPECT_EQ(story.value().links, c.links);
    }
}

TEST(ReadStory, OverlongLinkInstructionsGiveNoLink) {
    // With the keyword and its space the instruction comes to 8,210 characters. Giving up the link
    // must not cost the text, so y still arrives as a paragraph.
    const std::string target(8'200, 'a');
    auto story = read8("\x13HYPERLINK " + target + "\x14y\x15\r", {});
    ASSERT_TRUE(story.ok());
    EXPECT_TRUE(story.value().links.empty());
    ASSERT_EQ(story.value().paragraphs.size(), 1u);
    EXPECT_EQ(story.value().paragraphs[0].text, "y");
}

// The number of paragraphs a caller expects only makes room: a story read
// with none, too few, as many or far too many expected is the same story,
// its fields, cells and links included.
TEST(ReadStory, ExpectedParagraphsOnlyMakeRoom) {
    // Six stretches of text give five records: the one between the last cell mark and the next
    // paragraph mark is empty and leaves none, while "five" is ended by the story itself.
    const std::string text = "one\rtwo\x07three\x07\r\x13 HYPERLINK \"http://x.test\" \x14link\x15 four\rfive";
    const Bytes stream = bytes_of(text);
    const std::vector<Piece> pieces = {{0, std::uint32_t(stream.size()), 0, true}};
    const containers::CfbStreamStretches word(stream);
    auto whole = read_story(pieces, word, 0, std::uint32_t(stream.size()), "body", {});
    ASSERT_TRUE(whole.ok()) << whole.error().text();
    // The reference is checked first, since agreeing with an empty reading would prove nothing.
    ASSERT_EQ(whole.value().paragraphs.size(), 5u);
    ASSERT_EQ(whole.value().links.size(), 1u);
    for (const std::size_t expected : {std::size_t(0), std::size_t(2), std::size_t(5), std::size_t(1'000)}) {
        SCOPED_TRACE(expected);
        auto story = read_story(pieces, word, 0, std::uint32_t(stream.size()), "body", {}, expected);
        ASSERT_TRUE(story.ok()) << story.error().text();
        EXPECT_EQ(story.value().paragraphs, whole.value().paragraphs);
        EXPECT_EQ(story.value().links, whole.value().links);
    }
}

}  // namespace text_test
}  // namespace zarn::doc
