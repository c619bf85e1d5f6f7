#include "pdf/src/table/table_spans.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace {

using testing::span;
using testing::span_texts;

TEST(PrepareTableSpans, EmptyAndSingle) {
    EXPECT_TRUE(prepare_table_spans({}).empty());
    std::vector<PdfTextSpan> one = {span("word").at(72, 700).space_width(2.5)};
    EXPECT_EQ(prepare_table_spans(one), one);
}

// A prepared span keeps what tables read and nothing of how it was painted.
TEST(PrepareTableSpans, KeepsOnlyWhatTablesRead) {
    PdfTextSpan drawn = span("word").at(72, 700).width(21).size(9).space_width(2.5).rotation(0.5).mcid(4);
    drawn.ordinal = 7;
    drawn.font_id = std::make_shared<const std::string>("ABCDEF+F1");
    drawn.font_key = std::make_shared<const std::string>("key");
    drawn.color = core::Color{255, 0, 0};
    drawn.letter_spacing = 0.25;
    drawn.z_index = 12;
    drawn.is_invisible = true;
    const std::vector<PdfTextSpan> input = {drawn};
    const std::vector<PdfTextSpan> prepared = prepare_table_spans(input);
    ASSERT_EQ(prepared.size(), 1u);
    const PdfTextSpan& kept = prepared.front();
    EXPECT_EQ(kept.text, "word");
    EXPECT_EQ(kept.x, 72);
    EXPECT_EQ(kept.y, 700);
    EXPECT_EQ(kept.width, 21);
    EXPECT_EQ(kept.font_size, 9);
    EXPECT_EQ(kept.space_width, 2.5);
    EXPECT_EQ(kept.rotation, 0.5);
    EXPECT_EQ(kept.ordinal, 7u);
    ASSERT_TRUE(kept.font_name);
    EXPECT_EQ(*kept.font_name, "F1");
    EXPECT_FALSE(kept.mcid);
    EXPECT_FALSE(kept.font_id);
    EXPECT_FALSE(kept.font_key);
    EXPECT_FALSE(kept.color);
    EXPECT_FALSE(kept.letter_spacing);
    EXPECT_EQ(kept.z_index, 0u);
    EXPECT_FALSE(kept.is_invisible);

    PdfTextSpan upright_vertical = span("v").at(10, 10).vertical();
    const std::vector<PdfTextSpan> vertical_input = {upright_vertical};
    EXPECT_TRUE(prepare_table_spans(vertical_input).front().is_vertical);
}

// Two spans, the first to the left (or above); whether they become one word.
TEST(PrepareTableSpans, JoinsPiecesOfOneWord) {
    struct Case {
        const char* name;
        PdfTextSpan first;
        PdfTextSpan second;
        std::vector<std::string> texts;
        double first_width;  // of the first output span
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PdfTextSpan unnamed = span("cd").at(20, 700).width(10);
    unnamed.font_name = nullptr;
    PdfTextSpan unnamed_left = span("ab").at(10, 700).width(10);
    unnamed_left.font_name = nullptr;
    PdfTextSpan shared_left = span("ab").at(10, 700).width(10);
    PdfTextSpan shared_right = span("cd").at(20, 700).width(10);
    shared_right.font_name = shared_left.font_name;
    const Case cases[] = {
        {"touching", span("ab").at(10, 700).width(10), span("cd").at(20, 700).width(10), {"abcd"}, 20},
        {"word space", span("ab").at(10, 700).width(10), span("cd").at(25, 700).width(10), {"ab", "cd"}, 10},
        // 10 characters over 20 units: a glyph is 2.0 wide, half a glyph 1.0.
        {"overlap under half a glyph", span("abcdefghij").at(0, 700).width(20), span("k").at(19.125, 700).width(2),
         {"abcdefghijk"}, 21.125},
        {"overlap of half a glyph", span("abcdefghij").at(0, 700).width(20), span("k").at(19, 700).width(2),
         {"abcdefghij", "k"}, 20},
        // No text or no width: the font size (10) is the glyph.
        {"empty text", span("").at(0, 700).width(20), span("k").at(15.5, 700).width(2), {"k"}, 20},
        {"empty text, half the size", span("").at(0, 700).width(20), span("k").at(15, 700).width(2), {"", "k"}, 20},
        {"no width", span("ab").at(0, 700).width(0), span("k").at(-4.5, 699.5).width(2), {"abk"}, 0},
        {"different font", span("ab").at(10, 700).width(10), span("cd").at(20, 700).width(10).font("F2"),
         {"ab", "cd"}, 10},
        {"no font names", unnamed_left, unnamed, {"abcd"}, 20},
        {"one font name string shared", shared_left, shared_right, {"abcd"}, 20},
        {"one font name missing", span("ab").at(10, 700).width(10), unnamed, {"ab", "cd"}, 10},
        {"sizes 0.1 apart", span("ab").at(10, 700).width(10).size(0.1), span("cd").at(20, 700).width(10).size(0),
         {"ab", "cd"}, 10},
        {"sizes under 0.1 apart", span("ab").at(10, 700).width(10).size(10),
         span("cd").at(20, 700).width(10).size(10.0625), {"abcd"}, 20},
        {"NaN size", span("ab").at(10, 700).width(10).size(nan), span("cd").at(20, 700).width(10).size(nan),
         {"ab", "cd"}, 10},
        // The baseline reach is 0.3 of the mean size, at least 1.0.
        {"size 2, baselines 1.0 apart", span("ab").at(10, 701).width(10).size(2), span("cd").at(20, 700).width(10).size(2),
         {"abcd"}, 20},
        {"size 2, baselines further", span("ab").at(10, 701.0625).width(10).size(2),
         span("cd").at(20, 700).width(10).size(2), {"ab", "cd"}, 10},
        {"size 20, baselines 6.0 apart", span("ab").at(10, 706).width(10).size(20),
         span("cd").at(20, 700).width(10).size(20), {"abcd"}, 20},
        {"size 20, baselines further", span("ab").at(10, 706.0625).width(10).size(20),
         span("cd").at(20, 700).width(10).size(20), {"ab", "cd"}, 10},
        {"piece inside the word", span("abcd").at(0, 700).width(20), span("'").at(18, 700).width(1), {"abcd'"}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> input = {c.first, c.second};
        auto prepared = prepare_table_spans(input);
        EXPECT_EQ(span_texts(prepared), c.texts);
        ASSERT_FALSE(prepared.empty());
        EXPECT_EQ(prepared[0].width, c.first_width);
        // A joined span keeps its first piece's position.
        EXPECT_EQ(prepared[0].x, c.first.x);
        EXPECT_EQ(prepared[0].y, c.first.y);
    }
}

// A run of pieces collapses into one span; each test sees the grown width,
// never the previous piece's.
TEST(PrepareTableSpans, RunOfPiecesBecomesOneWord) {
    std::vector<PdfTextSpan> input;
    std::string word;
    const std::size_t pieces = 20000;
    for (std::size_t i = 0; i < pieces; ++i) {
        input.push_back(span("x").at(double(i) * 5, 700).width(5));
        word += "x";
    }
    // A piece overlapping the grown word by under half a glyph, then one
    // after a word space.
    input.push_back(span("y").at(double(pieces) * 5 - 2, 700).width(5));
    input.push_back(span("z").at(double(pieces) * 5 + 20, 700).width(5));
    auto prepared = prepare_table_spans(input);
    ASSERT_EQ(prepared.size(), 2u);
    EXPECT_EQ(prepared[0].text, word + "y");
    EXPECT_EQ(prepared[0].width, double(pieces) * 5 + 3);
    EXPECT_EQ(prepared[1].text, "z");
}

// An overlap is measured by the glyphs of the whole word joined so far: its
// width over the characters of all its pieces, however the word began (here
// after a span in another font, whose pieces are never compared).
TEST(PrepareTableSpans, OverlapMeasuredByTheJoinedWord) {
    struct Case {
        const char* name;
        double overlap;
        std::vector<std::string> texts;
    };
    // "ab" and "cdefghij" join into 10 characters over 20 units: a glyph is
    // 2.0 wide, half a glyph 1.0. Counting only the first piece would make
    // it 10.0, counting a piece twice 1.0.
    const Case cases[] = {
        {"under half a glyph", 0.875, {"(", "abcdefghijk"}},
        {"over half a glyph", 1.5, {"(", "abcdefghij", "k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> input = {span("(").at(-10, 700).width(5).font("F2"), span("ab").at(0, 700).width(4),
                                          span("cdefghij").at(4, 700).width(16),
                                          span("k").at(20 - c.overlap, 700).width(2)};
        EXPECT_EQ(span_texts(prepare_table_spans(input)), c.texts);
    }
}

TEST(PrepareTableSpans, OrdersTopToBottomThenLeftToRight) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fonts differ, so nothing joins.
    std::vector<PdfTextSpan> input = {
        span("low").at(10, 600).font("A"),
        span("right").at(300, 700).font("B"),
        span("left").at(10, 700).font("C"),
        span("tie1").at(100, 700).font("D"),
        span("tie2").at(100, 700).font("E"),
        span("nan").at(10, nan).font("F"),
        span("high").at(500, 800).font("G"),
    };
    auto prepared = prepare_table_spans(input);
    EXPECT_EQ(span_texts(prepared), (std::vector<std::string>{"nan", "high", "left", "tie1", "tie2", "right", "low"}));
    // The input keeps its order.
    EXPECT_EQ(span_texts(input), (std::vector<std::string>{"low", "right", "left", "tie1", "tie2", "nan", "high"}));
}

}  // namespace
}  // namespace zarn::pdf
