#include "pdf/src/text/order.h"
#include "pdf/src/text/turned_frame.h"

#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace zarn::pdf {
namespace turned_frame_test {

using testing::line_texts;
using testing::span;

TEST(TurnedFrame, QuarterTurnsOnlySwapAndNegate) {
    struct Case {
        double degrees;
        double x, y;  // in the frame of (3, 7)
    };
    const Case cases[] = {
        {0, 3, 7}, {90, 7, -3}, {90.0000000001, 7, -3}, {-90, -7, 3}, {270, -7, 3}, {180, -3, -7}, {-180, -3, -7},
        {450, 7, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        TurnedFrame frame = TurnedFrame::for_angle(c.degrees);
        EXPECT_EQ(frame.frame_x(3, 7), c.x);
        EXPECT_EQ(frame.frame_y(3, 7), c.y);
    }
    // Other angles turn by their sine and cosine; a NaN angle leaves the
    // frame upright.
    TurnedFrame thirty = TurnedFrame::for_angle(30);
    EXPECT_NEAR(thirty.frame_x(std::cos(std::numbers::pi / 6), std::sin(std::numbers::pi / 6)), 1.0, 1e-12);
    EXPECT_NEAR(thirty.frame_y(std::cos(std::numbers::pi / 6), std::sin(std::numbers::pi / 6)), 0.0, 1e-12);
    TurnedFrame none = TurnedFrame::for_angle(std::nan(""));
    EXPECT_EQ(none.frame_x(3, 7), 3);
    EXPECT_EQ(none.frame_y(3, 7), 7);
}

// A small table laid out upright, then turned about the origin by `degrees`
// the way a sideways table or a rotated box is painted: every origin turned
// and every span running along the turned baseline. Pieces of a word come
// one glyph at a time, as kerned TeX output paints them.
std::vector<PdfTextSpan> turned_table(double degrees) {
    struct Piece {
        const char* text;
        double x, y, width;
    };
    const Piece upright[] = {
        {"Name", 100, 500, 20}, {"Size", 160, 500, 20},  {"A", 100, 486, 5},  {"lpha", 105, 486, 20},
        {"12", 160, 486, 10},   {"Beta", 100, 472, 20},  {"7", 160, 472, 5},
    };
    const double radians = degrees * std::numbers::pi / 180;
    std::vector<PdfTextSpan> spans;
    for (const auto& piece : upright) {
        const double x = piece.x * std::cos(radians) - piece.y * std::sin(radians);
        const double y = piece.x * std::sin(radians) + piece.y * std::cos(radians);
        spans.push_back(span(piece.text).at(x, y).width(piece.width).rotation(degrees));
    }
    return spans;
}

TEST(RotatedGroups, ReadInTheFrameOfTheirBaseline) {
    const std::vector<std::string> rows = {"Name Size", "Alpha 12", "Beta 7"};
    for (double degrees : {90.0, -90.0, 180.0, 30.0, -150.0}) {
        SCOPED_TRACE(degrees);
        std::vector<PdfTextSpan> spans = turned_table(degrees);
        // The page's upright text comes first, the turned table after it.
        spans.push_back(span("Upright").at(300, 700).width(35));
        const std::vector<PdfTextSpan> painted = spans;
        auto lines = compute_reading_order(std::move(spans), {}, nullptr);
        std::vector<std::string> expected = {"Upright"};
        expected.insert(expected.end(), rows.begin(), rows.end());
        EXPECT_EQ(line_texts(lines), expected);
        // The spans keep their page-space origins, bit for bit.
        for (const auto& line : lines) {
            for (const auto& out : line.spans) {
                bool found = false;
                for (const auto& in : painted)
                    found = found || (in.x == out.x && in.y == out.y);
                EXPECT_TRUE(found) << out.text << " at " << out.x << ", " << out.y;
            }
        }
    }
}

TEST(RotatedGroups, AWholePageTurnedReadsLikeAnUprightOne) {
    // A page of nothing but quarter-turned text (a landscape page), painted
    // in no useful order, reads as the upright page would.
    std::vector<PdfTextSpan> turned = turned_table(90);
    std::vector<PdfTextSpan> upright = turned_table(0);
    std::swap(turned[0], turned[6]);
    std::swap(upright[0], upright[6]);
    EXPECT_EQ(line_texts(compute_reading_order(std::move(turned), {}, nullptr)),
              line_texts(compute_reading_order(std::move(upright), {}, nullptr)));
}

}  // namespace turned_frame_test
}  // namespace zarn::pdf
