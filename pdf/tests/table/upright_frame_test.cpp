/*
 * Checks that text and tables drawn a quarter turn round are brought upright: choosing the turn
 * from a list of spans, mapping a box into the turned frame and back, then whole extraction. The
 * extraction test runs extract_tables on an upright table and on the same rules and spans turned
 * by its own lambda, so the turned input does not rest on TurnedFrame.
 */
#include "pdf/src/table/upright_frame.h"

#include "pdf/src/table/extract_tables.h"
#include "pdf/tests/support/recording_sink.h"
#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace upright_frame_test {

using testing::grid_items;
using testing::RecordingSink;
using testing::span;

TEST(DominantQuarterTurn, MostOfTheTextsCharacters) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        // Degrees counted from 0 up, so a rotation of -90 is expected as 270. A span at 90.4 still
        // counts towards 90, while 45 gives 0.
        double turn;
    };
    // Three fifths of the counted characters are enough: "abc" against "de" is 3 of 5 and gives
    // 90, "ab" against "cde" is 2 of 5 and gives 0.
    const Case cases[] = {
        {"upright", {span("upright text"), span("more")}, 0},
        {"a quarter turn", {span("turned text").rotation(90), span("more").rotation(90.4)}, 90},
        {"the other way", {span("turned text").rotation(-90)}, 270},
        {"upside down", {span("turned text").rotation(180)}, 180},
        {"three in five turned", {span("abc").rotation(90), span("de")}, 90},
        {"less than three in five", {span("ab").rotation(90), span("cde")}, 0},
        {"at an angle", {span("diagonal text").rotation(45)}, 0},
        {"blanks and vertical writing do not count",
         {span("   ").rotation(90), span("\xe7\xb8\xa6").rotation(90).vertical(), span("upright")},
         0},
        {"no text", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dominant_quarter_turn(c.spans), c.turn);
    }
}

// At 90 a point (x, y) goes to (y, -x), so x from 100 to 300 becomes y from -300 to -100, with the
// lower edge still first.
TEST(TurnedBox, GoesThereAndBack) {
    const TableBox box{100, 200, 300, 250};
    for (double turn : {90.0, 180.0, 270.0}) {
        SCOPED_TRACE(turn);
        const TurnedFrame frame = TurnedFrame::for_angle(turn);
        std::vector<PdfTable> tables(1);
        tables[0].bbox = turned_box(box, frame);
        turn_tables_back(tables, frame);
        EXPECT_EQ(tables[0].bbox, box);
    }
    // A quarter turn stands the box on its side.
    EXPECT_EQ(turned_box(box, TurnedFrame::for_angle(90)), (TableBox{200, -300, 250, -100}));
}

// A ruled table of a landscape sheet drawn a quarter turn round is found
// as it is found upright: the same cells, rows across, and its box in page
// space.
TEST(ExtractTables, ATurnedPageReadsLikeItsUprightSelf) {
    const std::vector<double> xs{102, 201, 300};
    const std::vector<double> ys{510, 540, 570, 600};
    const std::vector<std::vector<std::string>> texts{{"Item", "Qty"}, {"Bolts", "120"}, {"Nuts", "80"}};
    std::vector<PdfTextSpan> upright;
    // ys rises up the page while texts runs from the top row down: row 0 has its baseline at 570 +
    // 10, row 2 at 510 + 10.
    for (std::size_t r = 0; r < texts.size(); ++r)
        for (std::size_t c = 0; c < texts[r].size(); ++c)
            upright.push_back(span(texts[r][c]).at(xs[c] + 10, ys[ys.size() - 2 - r] + 10).width(30));
    RecordingSink sink;
    const TableBox page{0, 0, 612, 792};
    const std::vector<PdfTable> expected = extract_tables(grid_items(xs, ys), upright, page, sink);
    ASSERT_EQ(expected.size(), 1u);

    // Turned a quarter the other way round onto a landscape page: (x, y)
    // goes to (792 - y, x), and the text runs up the page.
    auto turn = [](double x, double y) { return std::pair<double, double>{792 - y, x}; };
    std::vector<PdfTextSpan> turned;
    // A width is measured along the baseline, so it stays the same under the turn; only the start
    // point and the rotation change.
    for (const PdfTextSpan& s : upright) {
        auto [x, y] = turn(s.x, s.y);
        turned.push_back(span(s.text).at(x, y).width(s.width).rotation(90));
    }
    std::vector<PathItem> paths;
    for (double y : ys) {
        auto [ax, ay] = turn(xs.front(), y);
        auto [bx, by] = turn(xs.back(), y);
        paths.push_back(testing::line_item(ax, ay, bx, by));
    }
    for (double x : xs) {
        auto [ax, ay] = turn(x, ys.front());
        auto [bx, by] = turn(x, ys.back());
        paths.push_back(testing::line_item(ax, ay, bx, by));
    }
    const std::vector<PdfTable> found = extract_tables(paths, turned, TableBox{0, 0, 792, 612}, sink);
    ASSERT_EQ(found.size(), 1u);
    // The sizes are asserted first because the loops index both tables by the found one's counts.
    ASSERT_EQ(found[0].rows.size(), expected[0].rows.size());
    for (std::size_t r = 0; r < found[0].rows.size(); ++r) {
        ASSERT_EQ(found[0].rows[r].cells.size(), expected[0].rows[r].cells.size());
        for (std::size_t c = 0; c < found[0].rows[r].cells.size(); ++c)
            EXPECT_EQ(found[0].rows[r].cells[c].text, expected[0].rows[r].cells[c].text);
    }
    // The rules' y from 510 to 600 becomes x from 792 - 600 = 192 to 792 - 510 = 282, and their x
    // from 102 to 300 becomes y.
    EXPECT_EQ(found[0].bbox, (TableBox{192, 102, 282, 300}));
}

}  // namespace upright_frame_test
}  // namespace zarn::pdf
