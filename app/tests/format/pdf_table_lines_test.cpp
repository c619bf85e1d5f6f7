#include "app/src/format/pdf/table_lines.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace zarn::app {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

core::TextSpan span_at(std::string text, double x, double y, double width = 20) {
    core::TextSpan span;
    span.text = std::move(text);
    span.x = x;
    span.y = y;
    span.width = width;
    span.font_size = 10;
    return span;
}

// One row of cells 100 units wide from x = 100, 100 to 120 high.
core::PageTable one_row(std::vector<std::string> texts) {
    core::PageTable table;
    core::PageTableRow row;
    double x = 100;
    for (std::string& text : texts) {
        row.cells.push_back(core::PageTableCell{core::BoundingBox{x, 100, x + 100, 120}, std::move(text), 1, 1});
        x += 100;
    }
    table.bbox = core::BoundingBox{100, 100, x, 120};
    table.rows.push_back(std::move(row));
    table.num_columns = texts.size();
    return table;
}

std::vector<std::string> texts_of(const std::vector<core::TextLine>& lines) {
    std::vector<std::string> texts;
    for (const core::TextLine& line : lines) {
        std::string text;
        for (const core::TextSpan& span : line.spans)
            text += span.text;
        texts.push_back(text);
    }
    return texts;
}

// A line goes only when a cell holds every non-blank span of it, by position
// and by text; anything else keeps the whole line, so no word is lost.
TEST(DropLinesInsideTables, OnlyLinesTheTablesShowInFull) {
    struct Case {
        const char* name;
        std::vector<core::TextSpan> spans;
        bool dropped;
    };
    const Case cases[] = {
        {"every span in its cell", {span_at("Bolts", 110, 105), span_at(" ", 140, 105), span_at("120", 210, 105)},
         true},
        {"pieces of one cell word", {span_at("Bol", 110, 105, 10), span_at("ts", 120, 105, 10)}, true},
        {"a word the cell missed", {span_at("Bolts", 110, 105), span_at("extra", 210, 105)}, false},
        {"centre outside every cell", {span_at("Bolts", 60, 105)}, false},
        {"baseline above the row", {span_at("Bolts", 110, 121)}, false},
        {"baseline on the cell's edge", {span_at("Bolts", 110, 120)}, true},
        {"blank line", {span_at("  ", 110, 105)}, false},
        {"no spans", {}, false},
        {"NaN position", {span_at("Bolts", nan, 105)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<core::TextLine> lines{core::TextLine{c.spans, 105, false},
                                          core::TextLine{{span_at("Prose below", 100, 50)}, 50, false}};
        std::vector<core::PageTable> tables{one_row({"Bolts", "120"})};
        drop_lines_inside_tables(lines, tables);
        EXPECT_EQ(lines.size(), c.dropped ? 1u : 2u);
        EXPECT_EQ(texts_of(lines).back(), "Prose below");
    }
}

// Cells of any table count; a table without cells of text drops nothing.
TEST(DropLinesInsideTables, EveryTableOfThePage) {
    std::vector<core::TextLine> lines{core::TextLine{{span_at("Nuts", 310, 105)}, 105, false},
                                      core::TextLine{{span_at("Bolts", 110, 105)}, 105, false}};
    std::vector<core::PageTable> tables{one_row({"", "", "Nuts"}), one_row({"Bolts"})};
    drop_lines_inside_tables(lines, tables);
    EXPECT_TRUE(lines.empty());

    lines = {core::TextLine{{span_at("Bolts", 110, 105)}, 105, false}};
    tables = {one_row({"  "})};
    drop_lines_inside_tables(lines, tables);
    EXPECT_EQ(lines.size(), 1u);
}

// A page of very many cells over one band stops checking once its work is
// spent and keeps the lines it has not decided.
TEST(DropLinesInsideTables, KeepsLinesPastTheWorkLimit) {
    core::PageTable wide;
    core::PageTableRow row;
    for (int c = 0; c < 20000; ++c)
        row.cells.push_back(core::PageTableCell{core::BoundingBox{1e6, 100, 1e6 + 1, 120}, std::string(100, 'w'), 1, 1});
    row.cells.push_back(core::PageTableCell{core::BoundingBox{100, 100, 200, 120}, "Bolts", 1, 1});
    wide.rows.push_back(std::move(row));
    std::vector<core::TextLine> lines(20, core::TextLine{{span_at("Bolts", 110, 105)}, 105, false});
    drop_lines_inside_tables(lines, std::vector<core::PageTable>{wide});
    EXPECT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 20u);
}

}  // namespace
}  // namespace zarn::app
