#include "pdf/src/table/page_gutters.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn::pdf {
namespace page_gutters_test {

using testing::span;

const TableBox letter{0, 0, 612, 792};

// Lines of text top to bottom from y = 700, 12 apart: on the left from 72
// to 290, on the right from 320 to 540 (the page is looked at in steps of
// one unit, so the gutter found runs from 291 to 320) (offset by `right_drop`, so the two
// columns need not share baselines), and `spanning` lines across both.
std::vector<PdfTextSpan> page(std::size_t lines, double right_drop, std::size_t spanning = 0) {
    std::vector<PdfTextSpan> spans;
    for (std::size_t i = 0; i < lines; ++i) {
        const double y = 700 - 12.0 * double(i);
        if (i < spanning) {
            spans.push_back(span("a line across the page").at(72, y).width(468));
            continue;
        }
        spans.push_back(span("left").at(72, y).width(218));
        spans.push_back(span("right").at(320, y - right_drop).width(220));
    }
    return spans;
}

TEST(FindPageGutters, TheStripBetweenThePagesColumns) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        std::vector<PageGutter> gutters;
    };
    const Case cases[] = {
        {"two columns", page(30, 0), {{291, 320}}},
        {"two columns whose baselines differ", page(30, 5), {{291, 320}}},
        {"a heading across both columns", page(30, 0, 2), {{291, 320}}},
        {"too few lines", page(4, 0), {}},
        {"one column", {span("a").at(72, 700).width(400), span("b").at(72, 688).width(400),
                        span("c").at(72, 676).width(400), span("d").at(72, 664).width(400),
                        span("e").at(72, 652).width(400), span("f").at(72, 640).width(400)},
         {}},
        {"many lines across", page(30, 0, 10), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_page_gutters(c.spans, letter, 1, 0), c.gutters);
    }
}

// The rows of a table take no part: its own columns are no gutter of the
// page unless the page's text keeps the gap above or below it.
TEST(FindPageGutters, LeavesOutTheTablesRows) {
    const std::vector<PdfTextSpan> spans = page(30, 0);
    EXPECT_TRUE(find_page_gutters(spans, letter, 0, 800).empty());
    EXPECT_EQ(find_page_gutters(spans, letter, 600, 800), (std::vector<PageGutter>{{291, 320}}));
}

}  // namespace page_gutters_test
}  // namespace zarn::pdf
