#include "pdf/src/limits.h"
#include "pdf/src/text/line_building.h"
#include "pdf/src/text/order.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace line_building_test {

using testing::box_span;
using testing::line_text;
using testing::line_texts;
using testing::span;
using testing::span_texts;

// Two characters of mean width `character_width` at size 10.
PdfTextSpan pair_span(double character_width) { return span("ab").width(2 * character_width).size(10.0); }

TEST(NeedsWordSpace, GapAgainstMeanSizeAndCharacterWidth) {
    struct Case {
        double character_width;  // of both spans; font size 10
        double gap;
        bool space;
    };
    const Case cases[] = {
        {5.0, 0.0, false},   {5.0, -1.0, false},
        {5.0, 0.2, false},   // ratio 0.02 < 0.03
        {5.0, 2.0, true},    // ratio 0.2 > 0.15
        {5.0, 1.0, false},   // r = 500, k = 5: not above 5 / 5
        {5.0, 1.2, true},
        {2.5, 1.25, false},  // r = 250, k = 2: above 1.25
        {2.5, 1.3, true},
        {4.0, 1.0, false},   // r = 400, k = 4: above 1.0
        {4.0, 1.05, true},
        {6.0, 1.2, false},   // r = 600, k = 5: above 1.2
        {6.0, 1.25, true},
        {8.0, 1.33, false},  // r = 800, k = 6: above 8 / 6
        {8.0, 1.34, true},
        // Characters wider than the font size: the ratio is taken against
        // them (d = 20, r = 1000, k = 6), so 2.9 is in the band and below
        // 20 / 6, where against the size (ratio 0.29) it would be a space.
        {20.0, 2.9, false},
        {20.0, 3.1, true},  // ratio 0.155
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "width " << c.character_width << " gap " << c.gap);
        EXPECT_EQ(needs_word_space(pair_span(c.character_width), pair_span(c.character_width), c.gap), c.space);
    }
}

TEST(NeedsWordSpace, KnownSpaceWidthDecidesAlone) {
    struct Case {
        std::optional<double> left;
        std::optional<double> right;
        double left_size;
        double gap;
        bool space;
    };
    const Case cases[] = {
        {2.5, std::nullopt, 10.0, 1.3, true},
        {2.5, std::nullopt, 10.0, 1.25, false},
        {2.5, std::nullopt, 100.0, 1.3, true},  // sizes do not matter
        {2.5, 8.0, 10.0, 1.3, true},            // the left span's width first
        {std::nullopt, 8.0, 10.0, 4.0, false},  // only the right one: its width
        {std::nullopt, 8.0, 10.0, 4.1, true},
        {2.5, std::nullopt, -10.0, 5.0, false},  // mean size (−10 + 10) / 2 = 0
        {2.5, std::nullopt, 10.0, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gap " << c.gap);
        PdfTextSpan left = span("ab").size(c.left_size);
        PdfTextSpan right = span("cd");
        left.space_width = c.left;
        right.space_width = c.right;
        EXPECT_EQ(needs_word_space(left, right, c.gap), c.space);
    }
}

TEST(NeedsWordSpace, EmptyTextOrNoWidthUsesTheFontSize) {
    // Mean character width falls back to the font size (10): d = 10, r =
    // 1000, k = 6, so a gap in the band must exceed 10 / 6.
    EXPECT_FALSE(needs_word_space(span("").width(0), span("").width(0), 1.5));
    EXPECT_TRUE(needs_word_space(span("").width(0), span("").width(0), 1.7));
    EXPECT_FALSE(needs_word_space(span("ab").width(-4), span("ab").width(-4), 1.5));
    EXPECT_DOUBLE_EQ(mean_character_width(span("ab").width(-4)), 10.0);
    // Characters, not bytes: two CJK characters of 6 bytes over width 20.
    EXPECT_DOUBLE_EQ(mean_character_width(span("\u4E2D\u6587").width(20)), 10.0);
}

TEST(NeedsWordSpace, NaNGapIsNoSpace) {
    EXPECT_FALSE(needs_word_space(pair_span(5.0), pair_span(5.0), std::numeric_limits<double>::quiet_NaN()));
}

TEST(IsUnspacedCjkCharacter, CoversHanAndKanaBlocksButNotHangul) {
    for (char32_t c : {U'\u2E80', U'\u3000', U'\u3042', U'\u30A2', U'\u4E00', U'\u9FFF', U'\uFF01', U'\U00020000',
                       U'\U0002A700', U'\U000323AF'})
        EXPECT_TRUE(is_unspaced_cjk_character(c)) << std::hex << std::uint32_t(c);
    // Hangul Jamo, Compatibility Jamo and Syllables: Korean is written with
    // spaces between words.
    for (char32_t c : {U'\u1100', U'\u11FF', U'\u3130', U'\u318F', U'\uAC00', U'\uD7A3'})
        EXPECT_FALSE(is_unspaced_cjk_character(c)) << std::hex << std::uint32_t(c);
    for (char32_t c : {U'a', U'\u10FF', U'\u1200', U'\u31C0', U'\uD7B0', U'\uFFF0', U'\U0002A6E0', U'\U000323B0'})
        EXPECT_FALSE(is_unspaced_cjk_character(c)) << std::hex << std::uint32_t(c);
}

TEST(InsertWordSpaces, UnspacedCjkPairsGetASpaceOnlyPastHalfTheFontSize) {
    struct Case {
        std::string left;
        std::string right;
        double gap;  // at font size 10, so half the size is 5
        std::string right_after;
    };
    const Case cases[] = {
        {"\u4E2D", "\u6587", 5.0, "\u6587"},           // Han | Han at half the size: nothing
        {"\u4E2D", "\u6587", 5.5, " \u6587"},          // wider (a table cell, letter spacing)
        {"\u3072\u3089", "\u30AB", 4.0, "\u30AB"},    // Hiragana | Katakana
        {"\u3072\u3089", "\u30AB", 8.0, " \u30AB"},
        {"\uD55C\uAD6D", "\uC5B4", 2.0, " \uC5B4"},   // Hangul words are spaced like Latin ones
        {"\u1100", "\u1161", 2.0, " \u1161"},          // Hangul Jamo
        {"\u3131", "\u314F", 2.0, " \u314F"},          // Hangul Compatibility Jamo
        {"\u4E2D", "\uD55C", 2.0, " \uD55C"},          // Han | Hangul
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left + "|" + c.right + " gap " + std::to_string(c.gap));
        // Widths of 10 at size 10: every gap here is a word space.
        std::vector<PdfTextSpan> spans = {span(c.left).at(0, 0).width(10),
                                          span(c.right).at(10 + c.gap, 0).width(10)};
        ASSERT_TRUE(needs_word_space(spans[0], spans[1], c.gap));
        insert_word_spaces(spans);
        EXPECT_EQ(spans[1].text, c.right_after);
    }
}

TEST(InsertWordSpaces, SpaceInFrontOfTheRightTextUnlessBothSidesAreCjk) {
    struct Case {
        std::string left;
        std::string right;
        std::string left_after;
        std::string right_after;
    };
    const Case cases[] = {
        {"ab", "cd", "ab", " cd"},
        {"\u4E2D", "\u6587", "\u4E2D", "\u6587"},    // ideograph | ideograph: nothing
        {"\u4E2D", "ab", "\u4E2D", " ab"},           // ideograph | Latin: a space
        {"ab", "\u6587", "ab", " \u6587"},
        {"ab", "", "ab", " "},                       // an empty right text becomes a space
        {"", "\u6587", "", " \u6587"},               // after an empty left text always
        {"ab ", " cd", "ab ", "  cd"},               // existing spaces are not looked at
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left + "|" + c.right);
        // A gap of 5 at size 10 (ratio 0.5) is a space whatever the widths.
        std::vector<PdfTextSpan> spans = {span(c.left).at(0, 0).width(10), span(c.right).at(15, 0).width(10)};
        insert_word_spaces(spans);
        EXPECT_EQ(spans[0].text, c.left_after);
        EXPECT_EQ(spans[1].text, c.right_after);
        EXPECT_EQ(spans[1].x, 15.0);
        EXPECT_EQ(spans[1].width, 10.0);
    }
}

// A footnote opens with its raised mark set tight against the first word:
// the mark is a word of its own there, while a raised mark after a word, a
// mark as large as its text, or one on the baseline follows the gap rule.
TEST(InsertWordSpaces, ANoteMarkOpeningTheLineIsAWordOfItsOwn) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        std::vector<std::string> texts;
    };
    Case cases[] = {
        {"raised mark first", {span("1").at(0, 104).width(4).size(7), span("The").at(4.2, 100).width(15)}, {"1", " The"}},
        {"raised mark after a word",
         {span("note").at(0, 100).width(18), span("1").at(18.1, 104).width(4).size(7), span("ends").at(25, 100).width(18)},
         {"note", "1", " ends"}},
        {"mark as large as its text", {span("1").at(0, 104).width(5), span("The").at(5.1, 100).width(15)}, {"1", "The"}},
        {"mark on the baseline", {span("1").at(0, 100).width(4).size(7), span("The").at(4.1, 100).width(15)}, {"1", "The"}},
        {"a raised word is no mark",
         {span("Note").at(0, 104).width(14).size(7), span("s").at(14.1, 100).width(5)},
         {"Note", "s"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        insert_word_spaces(c.spans);
        ASSERT_EQ(c.spans.size(), c.texts.size());
        for (std::size_t i = 0; i < c.spans.size(); ++i)
            EXPECT_EQ(c.spans[i].text, c.texts[i]) << "at " << i;
    }
}

TEST(InsertWordSpaces, EachPairSeesTheTextsAsTheyAreThen) {
    // The middle span gets a space in front; the next pair still looks at its
    // last character (an ideograph) and finds CJK on both sides.
    std::vector<PdfTextSpan> spans = {span("ab").at(0, 0).width(10), span("\u4E2D").at(15, 0).width(10),
                                      span("\u6587").at(30, 0).width(10), span("cd").at(40.1, 0).width(10)};
    insert_word_spaces(spans);
    EXPECT_EQ(span_texts(spans), (std::vector<std::string>{"ab", " \u4E2D", "\u6587", "cd"}));
}

TEST(MergeLineSpans, JoinsPiecesOfOneRun) {
    struct Case {
        std::string name;
        PdfTextSpan second;
        std::vector<std::string> texts;
    };
    // A: "abcd" at 0, width 20 (mean character width 5), font F1, size 10.
    const Case cases[] = {
        {"touching piece", span("ef").at(20, 0).width(10), {"abcdef"}},
        {"other font", span("ef").at(20, 0).width(10).font("F2"), {"abcd", "ef"}},
        {"size 10.0625", span("ef").at(20, 0).width(10).size(10.0625), {"abcdef"}},
        {"size 10.125", span("ef").at(20, 0).width(10).size(10.125), {"abcd", "ef"}},
        {"overlap 2.4", span("ef").at(17.6, 0).width(10), {"abcdef"}},
        {"overlap 2.5", span("ef").at(17.5, 0).width(10), {"abcd", "ef"}},
        {"word space", span("ef").at(25, 0).width(10), {"abcd", "ef"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans = {span("abcd").at(0, 0).width(20), c.second};
        auto merged = merge_line_spans(std::move(spans));
        EXPECT_EQ(span_texts(merged), c.texts);
        if (merged.size() == 1) {
            EXPECT_DOUBLE_EQ(merged[0].width, c.second.x + c.second.width);
        }
    }
}

TEST(MergeLineSpans, ARunCollapsesIntoItsFirstSpan) {
    // Later pieces are tested against the grown span: its text, width and
    // its own x, font and size.
    std::vector<PdfTextSpan> spans = {span("a").at(0, 0).width(5), span("b").at(5, 0).width(5),
                                      span("c").at(10, 0).width(5), span("d").at(30, 0).width(5),
                                      span(" e").at(35, 0).width(10)};
    auto merged = merge_line_spans(std::move(spans));
    ASSERT_EQ(span_texts(merged), (std::vector<std::string>{"abc", "d e"}));
    EXPECT_DOUBLE_EQ(merged[0].width, 15.0);
    EXPECT_DOUBLE_EQ(merged[1].x, 30.0);
    EXPECT_DOUBLE_EQ(merged[1].width, 15.0);
    EXPECT_TRUE(merge_line_spans({}).empty());
}

TEST(MergeLineSpans, ALongRunOfPiecesStaysLinear) {
    // 20,000 one-character pieces of one word: one span, each piece counted
    // once (the grown text is never recounted).
    std::vector<PdfTextSpan> spans;
    for (int i = 0; i < 20'000; ++i)
        spans.push_back(span("x").at(5.0 * i, 0).width(5));
    auto merged = merge_line_spans(std::move(spans));
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].text.size(), 20'000u);
    EXPECT_DOUBLE_EQ(merged[0].width, 100'000.0);
}

// Spacing and merging a span at a time gives the line the two passes over
// the whole line give: each span's space is decided by the span after it
// before the span is merged.
TEST(LineSpanMerger, SpacesAndMergesLikeTheTwoPasses) {
    struct Case {
        std::string name;
        std::vector<PdfTextSpan> spans;  // left to right
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one span", {span("ab").at(0, 0).width(10)}, {"ab"}},
        {"touching pieces", {span("a").at(0, 0).width(5), span("b").at(5, 0).width(5), span("c").at(10, 0).width(5)},
         {"abc"}},
        {"word space kept apart",
         {span("ab").at(0, 0).width(10), span("cd").at(15, 0).width(10), span("e").at(25, 0).width(5)},
         {"ab", " cde"}},
        {"CJK pairs", {span("ab").at(0, 0).width(10), span("\u4E2D").at(15, 0).width(10),
                       span("\u6587").at(30, 0).width(10), span("cd").at(40.1, 0).width(10)},
         {"ab", " \u4E2D", "\u6587cd"}},
        {"other font between", {span("ab").at(0, 0).width(10), span("cd").at(10, 0).width(10).font("F2"),
                                span("ef").at(20, 0).width(10)},
         {"ab", "cd", "ef"}},
        {"overlap", {span("abcd").at(0, 0).width(20), span("ef").at(17.6, 0).width(10)}, {"abcdef"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> two_passes = c.spans;
        insert_word_spaces(two_passes);
        merge_line_spans_in_place(two_passes);
        std::vector<PdfTextSpan> pieces = c.spans;
        LineSpanMerger merger;
        for (PdfTextSpan& one : pieces)
            merger.add(one);
        std::vector<PdfTextSpan> merged = merger.finish();
        EXPECT_EQ(span_texts(merged), c.texts);
        EXPECT_EQ(merged, two_passes);
        EXPECT_TRUE(merger.finish().empty());
    }
}

TEST(BuildTextLines, GroupsBaselinesWithin2OfTheLinesFirstSpan) {
    struct Case {
        std::vector<double> baselines;
        std::vector<double> line_baselines;  // top first
    };
    const Case cases[] = {
        {{100.0, 101.9}, {101.9}},
        {{100.0, 102.1}, {102.1, 100.0}},
        {{100.0, 101.5, 103.0}, {103.0, 101.5}},  // 103 is 3 from the reference 100.0
        {{103.0, 100.0, 101.5}, {103.0, 101.5}},  // sorted by y first, whatever the input order
        {{100.0, 101.0, 102.0}, {101.0}},
        {{50.0}, {50.0}},
    };
    for (const auto& c : cases) {
        std::vector<PdfTextSpan> spans;
        for (std::size_t i = 0; i < c.baselines.size(); ++i)
            spans.push_back(box_span(100.0 * double(i), c.baselines[i]));
        auto lines = build_text_lines(std::move(spans));
        std::vector<double> baselines;
        for (const auto& line : lines) {
            baselines.push_back(line.baseline);
            EXPECT_FALSE(line.is_vertical);
        }
        EXPECT_EQ(baselines, c.line_baselines);
    }
    EXPECT_TRUE(build_text_lines({}).empty());
}

TEST(BuildTextLines, OrdersSpansLeftToRightAndLinesTopToBottom) {
    std::vector<PdfTextSpan> spans = {
        span("world").at(60, 700).width(25), span("second").at(10, 680).width(30),
        span("Hello").at(10, 700.5).width(25), span("line").at(50, 679).width(20),
        span("third").at(10, 660).width(25),
    };
    auto lines = build_text_lines(std::move(spans));
    EXPECT_EQ(line_texts(lines), (std::vector<std::string>{"Hello world", "second line", "third"}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].baseline, 700.5);  // median of 700, 700.5: the upper value
    ASSERT_EQ(lines[0].spans.size(), 2u);  // a word space keeps the spans apart
    EXPECT_EQ(lines[0].spans[1].text, " world");
}

// Letters set off the baseline inside a word, superscripts, subscripts and
// accents over a letter join the word's line; text too far off or not
// touching the line stays apart. Both line builders agree: by position, and
// in stream order (tier 1).
TEST(BuildTextLines, LettersShiftedInsideAWordJoinItsLine) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        std::vector<std::string> lines;  // by position, top first
    };
    const Case cases[] = {
        {"lowered half an ex",
         {span("pdfT").at(100, 700).width(23), span("E").at(121.5, 697.85).width(6.1),
          span("X").at(126.3, 700).width(7.5), span("is").at(140, 700).width(8)},
         {"pdfTEX is"}},
        {"lowered 0.7 ex",
         {span("BibT").at(100, 700).width(23), span("E").at(121.5, 697).width(6.1),
          span("X").at(126.3, 700).width(7.5)},
         {"BibTEX"}},
        {"a raised accent folds onto the letter under it",
         {span("The").at(100, 700).width(15), span("\u00b4").at(110, 702.5).width(3)}, {"Th\u00e9"}},
        {"a quote is no accent",
         {span("The").at(100, 700).width(15), span("\"").at(110, 702.5).width(3)}, {"\"", "The"}},
        {"a superscript in a smaller size",
         {span("word").at(100, 700).width(20), span("1").at(120.5, 703.6).size(7).width(3.5)}, {"word1"}},
        {"a superscript digit after a letter",
         {span("x").at(100, 700).width(5.7), span("2").at(105.7, 703.6).size(7).width(4),
          span("grows").at(113, 700).width(25)},
         {"x2 grows"}},
        {"a subscript inside a word",
         {span("H").at(100, 700).width(7.5), span("2").at(107.5, 698.5).size(7).width(4),
          span("O").at(112, 700).width(7.8)},
         {"H2O"}},
        {"the raised A of the LaTeX logo, kerned over the L",
         {span("L").at(100, 700).width(6.1), span("A").at(102.5, 702.2).size(7).width(5.3),
          span("TEX").at(106.3, 700).width(20)},
         {"LATEX"}},
        {"chart labels stacked one above the other",
         {span("-0.8").at(100, 700).width(12), span("label").at(150, 700).width(25),
          span("-1").at(104, 705).width(8)},
         {"-1", "-0.8 label"}},
        {"a superscript that does not touch the word",
         {span("word").at(100, 700).width(20), span("1").at(123, 703.6).size(7).width(3.5)}, {"1", "word"}},
        {"shifted but apart from the line",
         {span("pdfT").at(100, 700).width(23), span("E").at(150, 697.5).width(6)}, {"pdfT", "E"}},
        {"touching but too far off",
         {span("pdfT").at(100, 700).width(23), span("E").at(121.5, 693.5).width(6)}, {"pdfT", "E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line_texts(build_text_lines(c.spans)), c.lines);
        // Lines of body text below make the page read in stream order.
        std::vector<PdfTextSpan> page = c.spans;
        for (double y : {680.0, 660.0, 640.0, 620.0})
            page.push_back(span("body").at(100, y).width(20));
        auto in_stream_order = compute_reading_order(page, {}, nullptr);
        EXPECT_EQ(in_stream_order.size(), c.lines.size() + 4);
        if (c.lines.size() == 1) {
            ASSERT_FALSE(in_stream_order.empty());
            EXPECT_EQ(line_text(in_stream_order[0]), c.lines[0]);
        }
    }
}

TEST(BuildTextLines, AtPositionsTakesOnlyTheListedSpans) {
    // The listed spans, in the listed order (which decides between equal x),
    // become the lines; they leave the list, the others stay as they were.
    std::vector<PdfTextSpan> spans = {
        span("a").at(10, 700).width(5), span("kept").at(0, 500),   span("b").at(10, 700).width(5),
        span("top").at(0, 800),         span("c").at(40, 700.5).width(5),
    };
    const std::size_t positions[] = {2, 4, 3, 0};
    auto lines = build_text_lines_at(spans, positions);
    // b and a start at the same x, b listed first; no space where they overlap.
    EXPECT_EQ(line_texts(lines), (std::vector<std::string>{"top", "ba c"}));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].baseline, 700.0);  // median of 700, 700.5, 700: the middle value
    EXPECT_EQ(spans[1].text, "kept");
    EXPECT_EQ(spans.size(), 5u);
    EXPECT_TRUE(build_text_lines_at(spans, {}).empty());
}

TEST(BuildTextLines, NaNBaselinesOpenLinesOfTheirOwn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<PdfTextSpan> spans = {span("first").at(0, nan), span("low").at(0, 100.0),
                                      span("second").at(50, nan)};
    auto lines = build_text_lines(std::move(spans));
    // A NaN baseline sorts above +inf in the total order, so NaN lines come
    // first; their equal baselines keep the order the lines were opened in.
    EXPECT_EQ(line_texts(lines), (std::vector<std::string>{"first", "second", "low"}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::isnan(lines[0].baseline));
    EXPECT_EQ(lines[2].baseline, 100.0);
}

TEST(BuildTextLines, BeyondTheLineCapSpansJoinTheNearestLine) {
    // 10,000 lines 10 apart (y 0 to 99,990). Spans are grouped in ascending
    // y, so what comes after the cap lies above the top line: finite values
    // join it; +inf is infinitely far from every line and NaN has NaN
    // distances, so both join the line created first (y 0).
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<PdfTextSpan> spans;
    spans.push_back(span("nan").at(400, std::numeric_limits<double>::quiet_NaN()).width(15));
    spans.push_back(span("inf").at(300, inf).width(15));
    spans.push_back(span("far").at(200, 1e6).width(15));
    spans.push_back(span("near").at(100, 99'995.0).width(20));
    for (std::size_t i = 0; i < limits::max_text_lines; ++i)
        spans.push_back(span("l").at(0, 10.0 * double(i)).width(5));
    auto lines = build_text_lines(std::move(spans));
    ASSERT_EQ(lines.size(), limits::max_text_lines);
    // The line at 0 now has the baselines 0, inf and NaN: its median is inf,
    // so it comes first.
    EXPECT_EQ(line_text(lines[0]), "l inf nan");
    EXPECT_EQ(lines[0].baseline, inf);
    EXPECT_EQ(line_text(lines[1]), "l near far");
    EXPECT_EQ(lines[1].baseline, 99'995.0);
    EXPECT_EQ(line_text(lines[2]), "l");
    EXPECT_EQ(lines[2].baseline, 99'980.0);
}

}  // namespace line_building_test
}  // namespace zarn::pdf
