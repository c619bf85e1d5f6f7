#include "pdf/src/table/extract_tables.h"

#include "pdf/tests/support/recording_sink.h"
#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace extract_tables_test {

using testing::grid_items;
using testing::rect_item;
using testing::RecordingSink;
using testing::span;

const TableBox letter{0, 0, 612, 792};

// A 3 x 3 grid 297 wide and 90 high whose top edge lies at `top`. Rules are
// snapped to multiples of 3, so the grid lies on them already.
struct Grid {
    std::vector<double> xs{102, 201, 300, 399};
    std::vector<double> ys;
    explicit Grid(double top) : ys{top - 90, top - 60, top - 30, top} {}
};

// One span per cell, in content order top row first, each centred in its
// cell and set 10 units above the cell's bottom rule.
std::vector<PdfTextSpan> cell_spans(const Grid& grid, const std::vector<std::vector<std::string>>& texts,
                                    const std::vector<std::string>& row_fonts) {
    std::vector<PdfTextSpan> spans;
    for (std::size_t r = 0; r < texts.size(); ++r) {
        const double bottom = grid.ys[grid.ys.size() - 2 - r];
        for (std::size_t c = 0; c < texts[r].size(); ++c) {
            const double centre = (grid.xs[c] + grid.xs[c + 1]) / 2;
            const double width = 5.0 * double(texts[r][c].size());
            spans.push_back(span(texts[r][c]).at(centre - width / 2, bottom + 10).font(row_fonts[r]));
        }
    }
    return spans;
}

const std::vector<std::vector<std::string>> figures{
    {"Region", "Q1", "Q2"}, {"North", "12", "15"}, {"South", "9", "11"}};

std::vector<std::vector<std::string>> cell_texts(const PdfTable& table) {
    std::vector<std::vector<std::string>> texts;
    for (const auto& row : table.rows) {
        texts.emplace_back();
        for (const auto& cell : row.cells)
            texts.back().push_back(cell.text);
    }
    return texts;
}

// Without text every cell stays empty, so every row is dropped and no table
// is left, whatever rules and shading the page has.
TEST(ExtractTables, PageWithoutTextHasNoTables) {
    const Grid grid(600);
    std::vector<PathItem> paths = grid_items(grid.xs, grid.ys);
    paths.push_back(rect_item(102, 570, 297, 30, false, true));
    RecordingSink sink;
    EXPECT_TRUE(extract_tables(paths, {}, letter, sink).empty());
    EXPECT_TRUE(extract_tables({}, {}, letter, sink).empty());
    EXPECT_TRUE(sink.records.empty());
}

TEST(ExtractTables, RuledGridGivesOneTableWithItsCellTexts) {
    const Grid grid(600);
    const std::vector<std::string> fonts(3, "Helvetica");
    RecordingSink sink;
    std::vector<PdfTable> tables =
        extract_tables(grid_items(grid.xs, grid.ys), cell_spans(grid, figures, fonts), letter, sink);
    ASSERT_EQ(tables.size(), 1u);
    const PdfTable& table = tables[0];
    EXPECT_EQ(table.kind, PdfTableKind::Ruled);
    EXPECT_EQ(cell_texts(table), figures);
    EXPECT_EQ(table.num_columns, 3u);
    EXPECT_EQ(table.bbox, (TableBox{102, 510, 399, 600}));
    EXPECT_FALSE(table.rows[0].is_header);
    EXPECT_FALSE(table.may_continue_from_previous);
    EXPECT_FALSE(table.may_continue_to_next);
    EXPECT_TRUE(sink.records.empty());
}

// A bold face's name says so in any case, or is a TeX bold face.
TEST(ExtractTables, BoldFirstRowBecomesTheHeader) {
    struct Case {
        const char* name;
        std::vector<std::string> fonts;  // per row
        bool header;
    };
    const Case cases[] = {
        {"bold first row", {"Helvetica-Bold", "Helvetica", "Helvetica"}, true},
        {"lower-case bold", {"Times-bold", "Times", "Times"}, true},
        {"capitals", {"Helvetica-BOLD", "Helvetica", "Helvetica"}, true},
        {"TeX's bold extended", {"CMBX10", "CMR10", "CMR10"}, true},
        {"semibold", {"SourceSansPro-Semibold", "SourceSansPro-Regular", "SourceSansPro-Regular"}, true},
        {"regular first row", {"Helvetica", "Helvetica-Bold", "Helvetica-Bold"}, false},
        {"a medium face", {"Helvetica-Medium", "Helvetica", "Helvetica"}, false},
    };
    const Grid grid(600);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        std::vector<PdfTable> tables =
            extract_tables(grid_items(grid.xs, grid.ys), cell_spans(grid, figures, c.fonts), letter, sink);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].rows[0].is_header, c.header);
        for (std::size_t r = 1; r < tables[0].rows.size(); ++r)
            EXPECT_FALSE(tables[0].rows[r].is_header);
    }
}

// A table must cover half a percent of the page: the 297 x 90 grid (26,730)
// stays on a page of 2000 x 2646 (share 26,460) and goes on one of 2000 x
// 2700 (share 27,000).
TEST(ExtractTables, TablesBelowHalfAPercentOfThePageAreDropped) {
    struct Case {
        double page_height;
        bool kept;
    };
    const Case cases[] = {{2646, true}, {2700, false}};
    const Grid grid(600);
    const std::vector<std::string> fonts(3, "Helvetica");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page_height);
        RecordingSink sink;
        std::vector<PdfTable> tables = extract_tables(grid_items(grid.xs, grid.ys), cell_spans(grid, figures, fonts),
                                                      TableBox{0, 0, 2000, c.page_height}, sink);
        EXPECT_EQ(tables.size(), c.kept ? 1u : 0u);
    }
}

// A table within 36 units of the page's top or bottom edge may go on across
// it.
TEST(ExtractTables, TablesNearThePageEdgesMayContinue) {
    struct Case {
        const char* name;
        double top;
        bool from_previous;
        bool to_next;
    };
    const Case cases[] = {
        {"middle of the page", 600, false, false},
        {"33 below the top", 759, true, false},
        {"36 below the top", 756, false, false},
        {"33 above the bottom", 123, false, true},
        {"36 above the bottom", 126, false, false},
    };
    const std::vector<std::string> fonts(3, "Helvetica");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Grid grid(c.top);
        RecordingSink sink;
        std::vector<PdfTable> tables =
            extract_tables(grid_items(grid.xs, grid.ys), cell_spans(grid, figures, fonts), letter, sink);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].may_continue_from_previous, c.from_previous);
        EXPECT_EQ(tables[0].may_continue_to_next, c.to_next);
    }
}

}  // namespace extract_tables_test
}  // namespace zarn::pdf
