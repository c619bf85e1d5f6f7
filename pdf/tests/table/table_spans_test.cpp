#include "pdf/src/table/table_spans.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace table_spans_test {

using testing::span;
using testing::span_texts;

// Spans come in reading order, in a few stretches of it, or in none; every
// way, the prepared spans run top to bottom, then left to right, ties in
// the order they came.
TEST(PrepareTableSpans, OrdersSpansTopToBottomThenLeftToRightFromAnyStart) {
    // Places on a grid of lines 20 apart and words 100 apart, so no two
    // spans join; the ordinal is the place in the input.
    struct Place {
        int line;
        int word;
    };
    auto places_in_runs = [](std::vector<std::vector<Place>> runs) {
        std::vector<Place> places;
        for (const auto& run : runs)
            places.insert(places.end(), run.begin(), run.end());
        return places;
    };
    std::vector<Place> scattered;
    for (int k = 0; k < 120; ++k)
        scattered.push_back({(k * 37) % 11, (k * 53) % 7});
    struct Case {
        const char* name;
        std::vector<Place> places;
    };
    const Case cases[] = {
        {"in order", places_in_runs({{{0, 0}, {0, 1}, {1, 0}, {2, 3}}})},
        {"a body, then its head", places_in_runs({{{1, 0}, {1, 1}, {2, 0}}, {{0, 0}, {0, 2}}})},
        {"three stretches", places_in_runs({{{2, 0}, {3, 1}}, {{0, 1}, {4, 0}}, {{1, 0}, {1, 1}, {5, 5}}})},
        {"ties keep their order across stretches", places_in_runs({{{1, 1}, {2, 0}}, {{1, 1}, {1, 1}}, {{0, 0}, {1, 1}}})},
        {"no order at all", scattered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> input;
        for (std::size_t i = 0; i < c.places.size(); ++i) {
            input.push_back(span("w").at(100.0 * c.places[i].word, 700.0 - 20.0 * c.places[i].line).width(10));
            input.back().ordinal = std::uint32_t(i);
        }
        std::vector<std::uint32_t> expected(input.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = std::uint32_t(i);
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            if (input[a].y != input[b].y)
                return input[a].y > input[b].y;
            return input[a].x < input[b].x;
        });
        const PreparedSpans prepared = prepare_table_spans_with_holders(input);
        std::vector<std::uint32_t> order;
        for (const PdfTextSpan& s : prepared.spans)
            order.push_back(s.ordinal);
        EXPECT_EQ(order, expected);
        for (std::size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(prepared.holder[order[k]], k);
    }
}

// The page's spans serve as they are exactly when they come in reading
// order and no two join; either way tables read what the prepared spans
// hold, with the same holders.
TEST(TableSpans, ThePageServesWhenInOrderWithoutPiecesToJoin) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> page;
        bool page_order;
    };
    const Case cases[] = {
        {"in reading order", {span("a").at(72, 700).width(10), span("b").at(150, 700).width(10),
                              span("c").at(72, 680).width(10)}, true},
        {"one span", {span("a").at(72, 700).width(10)}, true},
        {"out of order", {span("c").at(72, 680).width(10), span("a").at(72, 700).width(10)}, false},
        {"pieces of a word at the start",
         {span("wo").at(72, 700).width(10), span("rd").at(82, 700).width(10), span("c").at(72, 680).width(10)},
         false},
        {"pieces of a word at the end",
         {span("a").at(72, 700).width(10), span("c").at(72, 680).width(10), span("wo").at(150, 680).width(10),
          span("rd").at(160, 680).width(10)},
         false},
        {"no spans", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TableSpans read = table_spans(c.page);
        const PreparedSpans prepared = prepare_table_spans_with_holders(c.page);
        EXPECT_EQ(read.page_order, c.page_order);
        const std::span<const PdfTextSpan> spans = read.of(c.page);
        if (c.page_order) {
            EXPECT_EQ(spans.data(), c.page.data());
            EXPECT_TRUE(read.prepared.empty());
        }
        EXPECT_EQ(read.holder, prepared.holder);
        ASSERT_EQ(spans.size(), prepared.spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, prepared.spans[i].text);
            EXPECT_EQ(spans[i].x, prepared.spans[i].x);
            EXPECT_EQ(spans[i].y, prepared.spans[i].y);
            EXPECT_EQ(spans[i].width, prepared.spans[i].width);
        }
    }
}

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

}  // namespace table_spans_test
}  // namespace zarn::pdf
