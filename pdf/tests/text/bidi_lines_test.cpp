#include "pdf/src/text/bidi_lines.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace bidi_lines_test {

using testing::span;
using testing::span_texts;

TEST(HasRightToLeftText, FindsRightToLeftScriptsOnly) {
    struct Case {
        std::string text;
        bool found;
    };
    const Case cases[] = {
        {"", false},
        {"plain ASCII", false},
        {"caf\u00E9 \u0436 \u0580", false},              // Latin, Cyrillic, Armenian (just below Hebrew)
        {"\u4E2D\u6587 \uD55C", false},                   // Han, Hangul
        {"x \u05E9", true},                              // Hebrew
        {"\u0628", true},                                // Arabic
        {"\uFEFB", true},                                // Arabic presentation form
        {"\uFB2A", true},                                // Hebrew presentation form
        {"\U00010800", true},                            // Cypriot, a historic right-to-left block
    };
    for (const auto& c : cases)
        EXPECT_EQ(has_right_to_left_text(c.text), c.found) << c.text;
}

// A span placed on the line: its text as displayed, left edge and width.
struct Placed {
    std::string text;
    double x;
    double width;
};

struct Expected {
    std::string text;
    double x;
    double width;
};

PdfTextLine line_of(const std::vector<Placed>& placed) {
    PdfTextLine line;
    line.baseline = 700;
    for (const auto& p : placed)
        line.spans.push_back(span(p.text).at(p.x, 700).width(p.width));
    return line;
}

TEST(ReorderRightToLeftLine, DisplayedSpansReadInWritingOrder) {
    struct Case {
        std::string name;
        std::vector<Placed> display;  // left to right
        std::vector<Expected> reading;
        bool right_to_left_page = true;
    };
    const Case cases[] = {
        // Hebrew "shalom olam." drawn as two runs of reversed glyphs.
        {"hebrew words",
         {{".\u05DD\u05DC\u05D5\u05E2", 0, 25}, {" \u05DD\u05D5\u05DC\u05E9", 25, 25}},
         {{"\u05E9\u05DC\u05D5\u05DD ", 25, 25}, {"\u05E2\u05D5\u05DC\u05DD.", 0, 25}}},
        // Hebrew with a year: the number keeps its digit order.
        {"hebrew and digits",
         {{"\u05D5\u05D1\u05EA\u05DB\u05E0 ", 0, 30}, {"2024", 30, 20}, {" \u05EA\u05E0\u05E9\u05D1", 50, 25}},
         {{"\u05D1\u05E9\u05E0\u05EA ", 50, 25}, {"2024", 30, 20}, {" \u05E0\u05DB\u05EA\u05D1\u05D5", 0, 30}}},
        // Arabic "kataba 15" drawn as one run: cut into the word and the
        // number, each with its share of the width.
        {"arabic and digits in one span",
         {{"15 \u0628\u062A\u0643", 0, 60}},
         {{"\u0643\u062A\u0628 ", 20, 40}, {"15", 0, 20}}},
        // Glyphs drawn one by one from the right (one span each, already in
        // display order after line building).
        {"single glyphs",
         {{"\u05DD", 0, 5}, {"\u05D5", 5, 5}, {"\u05DC", 10, 5}, {"\u05E9", 15, 5}},
         {{"\u05E9", 15, 5}, {"\u05DC", 10, 5}, {"\u05D5", 5, 5}, {"\u05DD", 0, 5}}},
        // Vowel points drawn after their letters stay behind them.
        {"pointed hebrew",
         {{"\u05EA\u05D9\u05E8\u05B4\u05D1\u05B0\u05E2\u05B4", 0, 40}},
         {{"\u05E2\u05B4\u05D1\u05B0\u05E8\u05B4\u05D9\u05EA", 0, 40}}},
        // A Hebrew word in an English line: only the word turns round.
        {"hebrew word in english",
         {{"see \u05DD\u05D5\u05DC\u05E9 now", 0, 60}},
         {{"see ", 0, 20}, {"\u05E9\u05DC\u05D5\u05DD", 20, 20}, {" now", 40, 20}}},
        // Latin text in a Hebrew line stays as written, between the
        // Hebrew words it stands among.
        {"latin words in hebrew",
         {{"\u05D1\u05D0 ", 0, 15}, {"Open Source", 15, 55}, {" \u05D3\u05D2", 70, 15}},
         {{"\u05D2\u05D3 ", 70, 15}, {"Open Source", 15, 55}, {" \u05D0\u05D1", 0, 15}}},
        // A Latin word left of a Hebrew one reads either way; the page's
        // direction decides.
        {"ambiguous on a right-to-left page",
         {{"Calendar ", 0, 45}, {"\u05D1\u05D0", 45, 10}},
         // The space between them is read with the Hebrew, in the middle.
         {{"\u05D0\u05D1", 45, 10}, {" ", 40, 5}, {"Calendar", 0, 40}}},
        {"ambiguous on a left-to-right page",
         {{"Calendar ", 0, 45}, {"\u05D1\u05D0", 45, 10}},
         {{"Calendar ", 0, 45}, {"\u05D0\u05D1", 45, 10}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTextLine line = line_of(c.display);
        reorder_right_to_left_line(line, c.right_to_left_page);
        ASSERT_EQ(line.spans.size(), c.reading.size());
        for (std::size_t i = 0; i < c.reading.size(); ++i) {
            EXPECT_EQ(line.spans[i].text, c.reading[i].text) << i;
            EXPECT_DOUBLE_EQ(line.spans[i].x, c.reading[i].x) << i;
            EXPECT_DOUBLE_EQ(line.spans[i].width, c.reading[i].width) << i;
            EXPECT_EQ(line.spans[i].y, 700.0);
        }
    }
}

TEST(ReorderRightToLeftLine, LeavesOtherLinesAlone) {
    // Latin, CJK and a vertical column holding Hebrew: none is touched,
    // even spans that are not left to right.
    std::vector<PdfTextLine> lines = {line_of({{"world", 40, 25}, {"hello ", 0, 30}}),
                                      line_of({{"\u4E2D\u6587", 0, 20}, {" abc", 20, 20}}),
                                      line_of({{"\u05D0\u05D1", 0, 10}, {"\u05D2", 10, 5}})};
    lines[2].is_vertical = true;
    const std::vector<PdfTextLine> before = lines;
    reorder_right_to_left_lines(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(span_texts(lines[i].spans), span_texts(before[i].spans));
        ASSERT_EQ(lines[i].spans.size(), before[i].spans.size());
        for (std::size_t k = 0; k < lines[i].spans.size(); ++k)
            EXPECT_TRUE(lines[i].spans[k] == before[i].spans[k]);
    }
}

TEST(ReorderRightToLeftLine, AmbiguousLinesFollowThePage) {
    // The same line on a Hebrew page and on an English one.
    for (bool hebrew_page : {true, false}) {
        SCOPED_TRACE(hebrew_page);
        std::vector<PdfTextLine> lines = {
            line_of({{hebrew_page ? "\u05D3\u05D2\u05D4\u05D5\u05D6 \u05D7\u05D8" : "plain english", 0, 60}}),
            line_of({{"Calendar ", 0, 45}, {"\u05D1\u05D0", 45, 10}})};
        reorder_right_to_left_lines(lines);
        EXPECT_EQ(span_texts(lines[1].spans), hebrew_page ? (std::vector<std::string>{"\u05D0\u05D1", " ", "Calendar"})
                                                          : (std::vector<std::string>{"Calendar ", "\u05D0\u05D1"}));
    }
}

TEST(ReorderRightToLeftLine, CutSpansKeepTheirGlyphListsPerPiece) {
    PdfTextLine line = line_of({{"12 \u05D0\u05D1", 0, 50}});
    core::SpanGlyphs glyphs;
    glyphs.char_gids = std::vector<std::uint16_t>{1, 2, 3, 4, 5};  // one per character: cut
    glyphs.char_codes = std::vector<std::uint8_t>{1, 2};  // not per character: dropped
    line.spans[0].glyphs = core::GlyphLists(glyphs);
    reorder_right_to_left_line(line, true);
    ASSERT_EQ(span_texts(line.spans), (std::vector<std::string>{"\u05D1\u05D0 ", "12"}));
    // The pieces' lists stay in drawing order, left to right.
    core::SpanGlyphs word = line.spans[0].glyphs.unpacked();
    core::SpanGlyphs number = line.spans[1].glyphs.unpacked();
    EXPECT_EQ(word.char_gids, (std::vector<std::uint16_t>{3, 4, 5}));
    EXPECT_EQ(number.char_gids, (std::vector<std::uint16_t>{1, 2}));
    EXPECT_FALSE(word.char_codes);
    EXPECT_FALSE(number.char_codes);
}

}  // namespace bidi_lines_test
}  // namespace zarn::pdf
