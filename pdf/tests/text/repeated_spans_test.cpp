/*
 * Checks two filters that edit a span list in place: one drops a later copy of text painted over
 * itself, the other drops spans that lie wholly outside the page box. Both are run directly on
 * small tables of cases, where the surviving texts or the remaining count show the outcome. The
 * first is also exercised through the full reading order, to show that overprinted text yields one
 * line there too.
 */
#include "pdf/src/text/off_page_spans.h"
#include "pdf/src/text/order.h"
#include "pdf/src/text/repeated_spans.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace repeated_spans_test {

using testing::line_texts;
using testing::span;
using testing::span_texts;

TEST(RepeatedSpans, OnlyCopiesAtOnePlaceGo) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        std::vector<std::string> kept;
    };
    // Converted to a plain span first, because the builder has no setter for invisibility. At 0.2
    // from the visible word it is near enough to count as a copy, so only the flag keeps it.
    PdfTextSpan hidden = span("Bold").at(100.2, 700).width(20);
    hidden.is_invisible = true;
    // Distance is judged against the font size: at size 10 the limit is 0.15 x 10 = 1.5, so copies
    // 0.3 apart merge, while 1.6 apart or the 2.8 step of a double "l" stay.
    const Case cases[] = {
        {"overprinted 0.3 to the right",
         {span("Bold").at(100, 700).width(20), span("Bold").at(100.3, 700).width(20)},
         {"Bold"}},
        {"painted twice at one point, other text between",
         {span("Footer").at(72, 60).width(30), span("Body").at(72, 600).width(20), span("Footer").at(72, 60).width(30)},
         {"Footer", "Body"}},
        {"three copies", {span("x").at(10, 10), span("x").at(10.2, 10.1), span("x").at(10.4, 10)}, {"x"}},
        {"the same letter twice in a row", {span("l").at(10, 10).width(2.8), span("l").at(12.8, 10).width(2.8)},
         {"l", "l"}},
        {"one word down a column", {span("12").at(10, 100), span("12").at(10, 88), span("12").at(10, 76)},
         {"12", "12", "12"}},
        {"different text at one place", {span("a").at(10, 10), span("b").at(10, 10)}, {"a", "b"}},
        {"different sizes", {span("a").at(10, 10), span("a").at(10, 10).size(12)}, {"a", "a"}},
        {"an invisible copy under visible text", {span("Bold").at(100, 700).width(20), hidden}, {"Bold", "Bold"}},
        {"white space", {span(" ").at(10, 10), span(" ").at(10, 10)}, {" ", " "}},
        {"further than 0.15 of the size", {span("ab").at(10, 10), span("ab").at(11.6, 10)}, {"ab", "ab"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and the filter edits its argument, so each case works on a copy.
        std::vector<PdfTextSpan> spans = c.spans;
        drop_repeated_spans(spans);
        EXPECT_EQ(span_texts(spans), c.kept);
    }
}

TEST(RepeatedSpans, ReadingOrderReadsOverprintedTextOnce) {
    std::vector<PdfTextSpan> spans = {span("Heading").at(72, 700).width(40), span("Heading").at(72.3, 700).width(40),
                                      span("body").at(72, 680).width(20)};
    EXPECT_EQ(line_texts(compute_reading_order(std::move(spans), {}, nullptr)),
              (std::vector<std::string>{"Heading", "body"}));
}

TEST(OffPageSpans, OnlySpansWhollyOutsideTheBoxGo) {
    const PageRect box{0, 0, 612, 792};
    struct Case {
        const char* name;
        PdfTextSpan span;
        bool kept;
    };
    // Size 10 glyphs rise from the baseline, so y = -8 still reaches the page and y = -11 does
    // not. Turned 90 degrees they rise leftwards, from 620 to about 610, inside 612; turned -90
    // they rise away from the page. A NaN origin proves nothing, so the span stays.
    const Case cases[] = {
        {"inside", span("in").at(72, 700), true},
        {"running off the right edge", span("edge").at(600, 700).width(40), true},
        {"above the top", span("up").at(72, 800), false},
        {"glyphs reaching down into the top", span("top").at(72, 785), true},
        {"glyphs reaching up into the bottom", span("low").at(72, -8), true},
        {"below the bottom", span("low").at(72, -11), false},
        {"far to the left", span("left").at(-400, 500).width(100), false},
        {"past the right edge", span("right").at(613, 500), false},
        {"turned a quarter left, its glyphs reaching into the right edge", span("up").at(620, 500).rotation(90), true},
        {"turned a quarter right, past the right edge", span("down").at(620, 500).rotation(-90), false},
        {"a NaN origin", span("nan").at(std::nan(""), 900), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTextSpan> spans = {c.span};
        drop_spans_off_page(spans, box);
        EXPECT_EQ(spans.size(), c.kept ? 1u : 0u);
    }
}

}  // namespace repeated_spans_test
}  // namespace zarn::pdf
