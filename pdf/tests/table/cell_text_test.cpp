#include "pdf/src/table/cell_text.h"

#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace cell_text_test {

using testing::span;
using testing::table_cell;
using testing::table_of;
using testing::table_row;

const double nan = std::numeric_limits<double>::quiet_NaN();

std::vector<std::string> cell_texts(const PdfTable& table) {
    std::vector<std::string> texts;
    for (const PdfTableRow& row : table.rows)
        for (const PdfTableCell& cell : row.cells)
            texts.push_back(cell.text);
    return texts;
}

// Two cells side by side sharing the edge x = 200, from y 600 to 720.
PdfTable two_cells() {
    return table_of({table_row({table_cell(100, 600, 200, 720), table_cell(200, 600, 300, 720)})});
}

// `count` one-letter spans from "a", each 5 wide and touching the one
// before, from x = 100 on the baseline y; shown last letter first when
// `reversed`, else all at x = 120 with no width.
std::vector<PdfTextSpan> letter_run(std::size_t count, double y, bool reversed) {
    std::vector<PdfTextSpan> spans;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string letter(1, char('a' + i));
        spans.push_back(reversed ? span(letter).at(100 + 5.0 * double(i), y).width(5) : span(letter).at(120, y).width(0));
    }
    if (reversed)
        std::reverse(spans.begin(), spans.end());
    return spans;
}

std::vector<PdfTextSpan> joined(std::vector<PdfTextSpan> first, const std::vector<PdfTextSpan>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(FillCellText, AssemblesLinesAndWordsOfEachCell) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        std::vector<std::string> texts;  // left cell, right cell
    };
    const Case cases[] = {
        {"gap 1 is not above 0.15 em", {span("12").at(100, 700).width(10), span("34").at(111, 700).width(10)},
         {"1234", ""}},
        {"gap 2 is", {span("12").at(100, 700).width(10), span("34").at(112, 700).width(10)}, {"12 34", ""}},
        {"gap exactly 1.5 is not", {span("12").at(100, 700).width(10), span("34").at(111.5, 700).width(10)},
         {"1234", ""}},
        {"the gap is measured against the later span's size",
         {span("12").at(100, 700).width(10).size(100), span("34").at(112, 700).width(10).size(10)},
         {"12 34", ""}},
        {"12 below is a new line, top first",
         {span("low").at(120, 688).width(10), span("high").at(150, 700).width(10)}, {"high\nlow", ""}},
        {"4 below is the same line, left to right",
         {span("b").at(150, 696).width(10), span("a").at(120, 700).width(10)}, {"a b", ""}},
        {"exactly the tolerance below opens a line",
         {span("a").at(120, 700).width(10), span("b").at(150, 695).width(10)}, {"a\nb", ""}},
        {"tolerance from the top span's size",
         {span("a").at(120, 700).width(10).size(30), span("b").at(150, 690).width(10).size(2)}, {"a b", ""}},
        {"font size 0: tolerance 1",
         {span("a").at(120, 700).width(10).size(0), span("b").at(130, 699.5).width(10).size(0),
          span("c").at(120, 699).width(10).size(0)},
         {"ab\nc", ""}},
        {"NaN font size: tolerance 1",
         {span("a").at(120, 700).width(10).size(nan), span("c").at(120, 699.5).width(10)}, {"ac", ""}},
        {"lines are compared with their first span, not the last",
         {span("a").at(110, 700).width(5), span("b").at(130, 697).width(5), span("c").at(150, 694).width(5)},
         {"a b\nc", ""}},
        {"centre on the shared edge goes left", {span("edge").at(190, 700).width(20)}, {"edge", ""}},
        {"centre just right of it goes right", {span("edge").at(190.5, 700).width(20)}, {"", "edge"}},
        {"baseline on the top and bottom edges is inside",
         {span("top").at(120, 720).width(10), span("bottom").at(220, 600).width(10)}, {"top", "bottom"}},
        {"outside the cells", {span("out").at(120, 720.5).width(10), span("out").at(400, 700)}, {"", ""}},
        {"empty text never reaches a cell, a blank leaves it blank",
         {span("").at(120, 700).width(10), span(" ").at(220, 700).width(10)}, {"", ""}},
        {"NaN position is never matched", {span("n").at(nan, 700).width(10), span("m").at(220, nan)}, {"", ""}},
        {"spans at one position keep their stream order",
         {span("b").at(120, 700).width(0), span("c").at(110, 700).width(20), span("a").at(120, 700).width(0)},
         {"cba", ""}},
        {"a cell keeps no white space at its ends", {span(" a ").at(120, 700).width(10)}, {"a", ""}},
        {"a span's own space is the only one",
         {span("12").at(100, 700).width(10), span(" 34").at(112, 700).width(10)}, {"12 34", ""}},
        {"a span's own space where the gap is narrow",
         {span("12").at(100, 700).width(10), span(" 34").at(110, 700).width(10)}, {"12 34", ""}},
        {"nor do its lines", {span("a ").at(120, 700).width(10), span(" b").at(120, 688).width(10)}, {"a\nb", ""}},
        {"a raised index stays on its letter's line",
         {span("2").at(130, 704).width(3).size(6), span("x").at(120, 700).width(10),
          span("1").at(130, 697).width(3).size(6)},
         {"x21", ""}},
        // A cell of many spans sorts them another way than one of a few:
        // both keep the order the stream gave equal positions.
        {"sixteen pieces shown last first read left to right", letter_run(16, 700, true),
         {"abcdefghijklmnop", ""}},
        {"seventeen too", letter_run(17, 700, true), {"abcdefghijklmnopq", ""}},
        {"sixteen at one position keep their stream order", letter_run(16, 700, false), {"abcdefghijklmnop", ""}},
        {"seventeen at one position too", letter_run(17, 700, false), {"abcdefghijklmnopq", ""}},
        {"a line below seventeen pieces shown first comes after them",
         joined({span("z").at(120, 688).width(5)}, letter_run(17, 700, true)), {"abcdefghijklmnopq\nz", ""}},
        {"and below three", joined({span("z").at(120, 688).width(5)}, letter_run(3, 700, true)), {"abc\nz", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTable> tables = {two_cells()};
        fill_cell_text(tables, c.spans);
        EXPECT_EQ(cell_texts(tables[0]), c.texts);
    }
}

// Hebrew is drawn left to right in display order: a cell reads it from the
// right, each word in writing order, numbers and Latin words as written.
TEST(FillCellText, RightToLeftCellsReadInWritingOrder) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        std::string text;
    };
    const Case cases[] = {
        // "shalom olam" as two displayed words.
        {"two hebrew words",
         {span("\u05DD\u05DC\u05D5\u05E2").at(120, 700).width(20),
          span("\u05DD\u05D5\u05DC\u05E9").at(150, 700).width(20)},
         "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"},
        {"a year among hebrew words",
         {span("\u05D5\u05D1\u05EA\u05DB\u05E0").at(110, 700).width(25), span("2024").at(140, 700).width(20),
          span("\u05EA\u05E0\u05E9\u05D1").at(165, 700).width(20)},
         "\u05D1\u05E9\u05E0\u05EA 2024 \u05E0\u05DB\u05EA\u05D1\u05D5"},
        {"one displayed word", {span("\u05DD\u05D5\u05DC\u05E9").at(150, 700).width(20)},
         "\u05E9\u05DC\u05D5\u05DD"},
        {"two lines, each from the right",
         {span("\u05D0\u05D1").at(150, 700).width(10), span("\u05D2\u05D3").at(130, 700).width(10),
          span("\u05D4\u05D5").at(150, 680).width(10)},
         "\u05D1\u05D0 \u05D3\u05D2\n\u05D5\u05D4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PdfTable> tables = {two_cells()};
        fill_cell_text(tables, c.spans);
        EXPECT_EQ(cell_texts(tables[0]), (std::vector<std::string>{c.text, ""}));
    }
}

TEST(FillCellText, ClaimsASpanOncePerTableButAgainInAnotherTable) {
    // The second row repeats the first row's box: its cells find nothing
    // left. The second table overlaps the first and shows the span again.
    PdfTable first = table_of({table_row({table_cell(100, 600, 300, 720)}), table_row({table_cell(100, 600, 300, 720)})});
    PdfTable second = table_of({table_row({table_cell(150, 650, 400, 800)})});
    std::vector<PdfTable> tables = {first, PdfTable{}, second};
    fill_cell_text(tables, std::vector<PdfTextSpan>{span("shared").at(180, 700).width(20)});
    EXPECT_EQ(cell_texts(tables[0]), (std::vector<std::string>{"shared", ""}));
    EXPECT_TRUE(tables[1].rows.empty());
    EXPECT_EQ(cell_texts(tables[2]), (std::vector<std::string>{"shared"}));
}

TEST(FillCellText, KeepsTextOfCellsThatTakeNothing) {
    PdfTable table = table_of({table_row({table_cell(100, 600, 200, 720, "kept")})});
    std::vector<PdfTable> tables = {table};
    fill_cell_text(tables, std::vector<PdfTextSpan>{span("far").at(500, 100)});
    EXPECT_EQ(cell_texts(tables[0]), (std::vector<std::string>{"kept"}));
    fill_cell_text(tables, std::vector<PdfTextSpan>{});
    EXPECT_EQ(cell_texts(tables[0]), (std::vector<std::string>{"kept"}));
}

TEST(JoinLineSpans, JoinsWithOneSpaceOnlyOverWideGaps) {
    PdfTextSpan a = span("a").at(0, 0).width(10);
    PdfTextSpan b = span("b").at(12, 0).width(10);   // gap 2 > 1.5
    PdfTextSpan c = span("c").at(22, 0).width(10);   // gap 0
    PdfTextSpan d = span("d").at(20, 0).width(10);   // overlap
    PdfTextSpan e = span("e").at(nan, 0).width(10);  // NaN gap: no space
    EXPECT_EQ(join_line_spans({{&a, &b, &c, &d, &e}, {}, {&c}}), (std::vector<std::string>{"a bcde", "", "c"}));
    EXPECT_TRUE(join_line_spans({}).empty());
}

// The cells a plain scan of every span would give each span to: the first
// cell, in row and cell order, whose box holds the span's centre and
// baseline; -1 for none.
std::vector<int> plain_owners(const PdfTable& table, const std::vector<PdfTextSpan>& spans) {
    std::vector<int> owners(spans.size(), -1);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].text.empty())
            continue;
        int index = 0;
        for (const PdfTableRow& row : table.rows) {
            for (const PdfTableCell& cell : row.cells) {
                double cx = spans[i].x + 0.5 * spans[i].width;
                if (owners[i] < 0 && cx >= cell.bbox.x0 && cx <= cell.bbox.x1 && spans[i].y >= cell.bbox.y0 &&
                    spans[i].y <= cell.bbox.y1)
                    owners[i] = index;
                ++index;
            }
        }
    }
    return owners;
}

TEST(FillCellText, BandLookupMatchesAScanOfEverySpan) {
    std::mt19937 random(30102);
    // Positions on a coarse lattice so that baselines and edges coincide
    // often, band edges (multiples of 50 from the lowest) included.
    auto coordinate = [&](int range) {
        std::uniform_int_distribution<int> pick(0, range);
        int v = pick(random);
        if (v == 0)
            return nan;
        return double(v) * 12.5;
    };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::vector<PdfTableRow> rows;
        int row_count = 1 + int(random() % 4);
        for (int r = 0; r < row_count; ++r) {
            PdfTableRow row;
            int cells = 1 + int(random() % 4);
            for (int k = 0; k < cells; ++k) {
                double x0 = coordinate(40);
                double y0 = coordinate(40);
                row.cells.push_back(table_cell(x0, y0, x0 + coordinate(8), y0 + coordinate(16)));
            }
            rows.push_back(row);
        }
        PdfTable table = table_of(rows);
        std::vector<PdfTextSpan> spans;
        int span_count = int(random() % 40);
        for (int i = 0; i < span_count; ++i) {
            // Each text names its span: <i>, so the cell texts tell which
            // spans every cell took, however they were joined.
            std::string text;
            if (random() % 10 != 0)
                text.append("<").append(std::to_string(i)).append(">");
            spans.push_back(span(text).at(coordinate(40), coordinate(40)).width(coordinate(4)));
        }
        std::vector<PdfTable> tables = {table};
        fill_cell_text(tables, spans);

        std::vector<int> owners(spans.size(), -1);
        int index = 0;
        for (const PdfTableRow& row : tables[0].rows) {
            for (const PdfTableCell& cell : row.cells) {
                for (std::size_t at = cell.text.find('<'); at != std::string::npos; at = cell.text.find('<', at + 1))
                    owners[std::stoul(cell.text.substr(at + 1))] = index;
                ++index;
            }
        }
        EXPECT_EQ(owners, plain_owners(table, spans));
    }
}

// Two rows of two cells: x 100-200 and 200-300, y 700-720 over 680-700.
PdfTable two_by_two() {
    return table_of({table_row({table_cell(100, 700, 200, 720), table_cell(200, 700, 300, 720)}),
                     table_row({table_cell(100, 680, 200, 700), table_cell(200, 680, 300, 700)})});
}

// Claiming first and putting the text together later fills a table as
// one fill does: every span once, to the first cell around it in row and
// cell order, listed by span.
TEST(ClaimCellSpans, ListsEachSpanOnceWithTheFirstCellAroundIt) {
    const std::vector<PdfTextSpan> spans = {
        span("a").at(120, 690).width(10),  // row 1, cell 0
        span("b").at(220, 710).width(10),  // row 0, cell 1
        span("out").at(320, 710).width(10),
        span("edge").at(195, 700).width(10),  // centre and baseline on edges shared by all four
        span("c").at(135, 689).width(10),  // beside "a"
    };
    const PdfTable table = two_by_two();
    const CellSpanIndex index = index_cell_spans(spans);
    const std::vector<TakenSpan> taken = claim_cell_spans(table, spans, index);
    const std::vector<TakenSpan> expected = {{0, 1, 0}, {1, 0, 1}, {3, 0, 0}, {4, 1, 0}};
    EXPECT_EQ(taken, expected);

    PdfTable assembled = table;
    assembled.rows[1].cells[1].text = "kept";  // takes nothing
    assemble_cell_texts(assembled, taken, spans);
    EXPECT_EQ(cell_texts(assembled), (std::vector<std::string>{"edge", "b", "a c", "kept"}));

    std::vector<PdfTable> filled = {table};
    filled[0].rows[1].cells[1].text = "kept";
    std::vector<std::vector<TakenSpan>> filled_taken;
    fill_cell_text(filled, spans, index, &filled_taken);
    EXPECT_EQ(cell_texts(filled[0]), cell_texts(assembled));
    EXPECT_EQ(filled_taken, (std::vector<std::vector<TakenSpan>>{expected}));
}

std::size_t rows_of_two_filled_cells(const PdfTable& table) {
    std::size_t rows = 0;
    for (const PdfTableRow& row : table.rows) {
        std::size_t filled = 0;
        for (const PdfTableCell& cell : row.cells)
            filled += cell.text.find_first_not_of(' ') != std::string::npos ? 1 : 0;
        rows += filled >= 2 ? 1 : 0;
    }
    return rows;
}

// A row's spans go to the first of its cells around them whatever the
// order of the cells' edges: a row listed right to left, cells that
// overlap, a cell without edges, cells of unequal heights.
TEST(ClaimCellSpans, GivesEachSpanToTheFirstCellOfItsRowAroundIt) {
    struct Case {
        const char* name;
        std::vector<PdfTableCell> cells;
        std::vector<TakenSpan> taken;
    };
    // Spans: 0 centred at x 150, 1 at x 250, 2 at x 200 (on shared edges),
    // 3 at x 150 but on a baseline of 640, all others on 700.
    const std::vector<PdfTextSpan> spans = {
        span("a").at(145, 700).width(10),
        span("b").at(245, 700).width(10),
        span("c").at(195, 700).width(10),
        span("d").at(145, 640).width(10),
    };
    const Case cases[] = {
        {"ascending cells sharing an edge",
         {table_cell(100, 690, 200, 710), table_cell(200, 690, 300, 710)},
         {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}},
        {"cells listed right to left",
         {table_cell(200, 690, 300, 710), table_cell(100, 690, 200, 710)},
         {{0, 0, 1}, {1, 0, 0}, {2, 0, 0}}},
        {"a wide cell after a narrow one inside it",
         {table_cell(190, 690, 210, 710), table_cell(100, 690, 300, 710)},
         {{0, 0, 1}, {1, 0, 1}, {2, 0, 0}}},
        {"a narrow cell after a wide one around it",
         {table_cell(100, 690, 300, 710), table_cell(190, 690, 210, 710)},
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        {"a cell without a left edge is skipped",
         {table_cell(nan, 690, 200, 710), table_cell(100, 690, 300, 710)},
         {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}},
        {"a tall cell beside a short one",
         {table_cell(100, 600, 200, 710), table_cell(200, 690, 300, 710)},
         {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {3, 0, 0}}},
        {"ascending cells, the first too low for the span on its edge",
         {table_cell(100, 600, 200, 650), table_cell(200, 690, 300, 710)},
         {{1, 0, 1}, {2, 0, 1}, {3, 0, 0}}},
        {"a cell without a height takes nothing", {table_cell(100, nan, 300, 710)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfTable table = table_of({PdfTableRow{c.cells, false}});
        EXPECT_EQ(claim_cell_spans(table, spans, index_cell_spans(spans)), c.taken);
    }
}

// An index ordered only over the bands a page's tables reach claims for
// their cells what a whole index claims, with spans far above and below.
TEST(IndexCellSpans, OrderedForTheTablesClaimsAsAWholeIndex) {
    const std::vector<PdfTextSpan> spans = {
        span("top").at(150, 1000).width(10),    span("a").at(120, 690).width(10),
        span("b").at(220, 710).width(10),       span("edge").at(195, 700).width(10),
        span("bottom").at(150, 100).width(10),  span("c").at(135, 689).width(10),
    };
    const std::vector<PdfTable> tables = {two_by_two()};
    const CellSpanIndex whole = index_cell_spans(spans);
    const CellSpanIndex reached = index_cell_spans(spans, bucket_spans_by_y(spans), tables);
    EXPECT_EQ(claim_cell_spans(tables[0], spans, reached), claim_cell_spans(tables[0], spans, whole));
    EXPECT_EQ(may_fill_two_rows_of_two(tables[0], spans, reached),
              may_fill_two_rows_of_two(tables[0], spans, whole));
    // The bands of the spans far off are left out.
    EXPECT_LT(reached.by_baseline.entries.size(), whole.by_baseline.entries.size());
}

TEST(MayFillTwoRowsOfTwo, AnswersForTheSpansAroundEachCell) {
    struct Case {
        const char* name;
        std::vector<PdfTextSpan> spans;
        bool may;
    };
    const Case cases[] = {
        {"a word in every cell",
         {span("a").at(140, 710).width(10), span("b").at(240, 710).width(10), span("c").at(140, 690).width(10),
          span("d").at(240, 690).width(10)},
         true},
        {"one row of one cell",
         {span("a").at(140, 710).width(10), span("b").at(240, 710).width(10), span("c").at(140, 690).width(10)},
         false},
        {"a blank span fills nothing",
         {span("a").at(140, 710).width(10), span("b").at(240, 710).width(10), span("c").at(140, 690).width(10),
          span("   ").at(240, 690).width(10)},
         false},
        {"a baseline below the table is in no cell",
         {span("a").at(140, 710).width(10), span("b").at(240, 710).width(10), span("c").at(140, 690).width(10),
          span("d").at(240, 660).width(10)},
         false},
        {"a centre past the right edge is in no cell",
         {span("a").at(140, 710).width(10), span("b").at(240, 710).width(10), span("c").at(140, 690).width(10),
          span("d").at(301, 690).width(10)},
         false},
        {"a centre on the shared edge counts for both cells",
         {span("a").at(140, 710).width(10), span("b").at(240, 710).width(10), span("cd").at(195, 690).width(10)},
         true},
        {"no spans", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CellSpanIndex index = index_cell_spans(c.spans);
        EXPECT_EQ(may_fill_two_rows_of_two(two_by_two(), c.spans, index), c.may);
        // A "no" holds for the filled table.
        if (!c.may) {
            std::vector<PdfTable> tables{two_by_two()};
            fill_cell_text(tables, c.spans, index);
            EXPECT_LT(rows_of_two_filled_cells(tables.front()), 2u);
        }
    }
}

}  // namespace cell_text_test
}  // namespace zarn::pdf
