/*
 * Checks how join_wrapped_rows folds the further lines of wrapped cells into the row of their
 * record, editing the table in place. Tables are built from baselines and two texts a row; the
 * first test compares only the texts, the others also the boxes, the header flag and a table that
 * must stay unchanged.
 */
#include "pdf/src/table/wrapped_rows.h"

#include "pdf/tests/table/table_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace wrapped_rows_test {

using testing::table_cell;
using testing::table_of;

// A borderless table of two columns, one row per entry: {baseline, first
// cell, second cell}, each row 10 high round its baseline.
struct Line {
    double y;
    std::string first;
    std::string second;
};

PdfTable table_of_lines(const std::vector<Line>& lines) {
    std::vector<PdfTableRow> rows;
    for (const Line& line : lines)
        rows.push_back(PdfTableRow{{table_cell(100, line.y - 5, 200, line.y + 5, line.first),
                                    table_cell(200, line.y - 5, 300, line.y + 5, line.second)},
                                   false});
    return table_of(rows, PdfTableKind::TextAlignment);
}

std::vector<std::vector<std::string>> texts_of(const PdfTable& table) {
    std::vector<std::vector<std::string>> texts;
    for (const PdfTableRow& row : table.rows) {
        // The entry is added before its cells are read, so a row without cells would still show up
        // in the comparison.
        texts.emplace_back();
        for (const PdfTableCell& cell : row.cells)
            texts.back().push_back(cell.text);
    }
    return texts;
}

TEST(JoinWrappedRows, FurtherLinesJoinTheirRecord) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        std::vector<std::vector<std::string>> rows;
    };
    // Where a line goes depends on the gaps between rows. With even gaps of 12 it joins the record
    // above; in the second case "galvanised steel" lies 14 below "Id" but only 11 above "1", so it
    // joins "1". Joined texts keep their order down the page, parted by a line end.
    const Case cases[] = {
        {"cells set at the top: lines join the record above",
         {{700, "Hammer", "drives nails"}, {688, "", "into timber"}, {676, "Plane", "trims"}, {664, "", "edges"}},
         {{"Hammer", "drives nails\ninto timber"}, {"Plane", "trims\nedges"}}},
        {"cells set at the foot: the wider gap above parts the records",
         {{700, "Id", "Description"}, {686, "", "galvanised steel"}, {675, "1", "bolt"}, {661, "", "stainless"},
          {650, "2", "hinge"}},
         {{"Id", "Description"}, {"1", "galvanised steel\nbolt"}, {"2", "stainless\nhinge"}}},
        {"lines before the first record join it",
         {{700, "", "a heading line"}, {688, "Key", "value"}}, {{"Key", "a heading line\nvalue"}}},
        {"a row of numbers is a record of its own",
         {{700, "Group A", "12"}, {688, "", "15"}, {676, "Group B", "9"}},
         {{"Group A", "12"}, {"", "15"}, {"Group B", "9"}}},
        {"every row a record", {{700, "a", "1"}, {688, "b", "2"}}, {{"a", "1"}, {"b", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTable table = table_of_lines(c.lines);
        join_wrapped_rows(table);
        EXPECT_EQ(texts_of(table), c.rows);
    }
}

// The record is the middle row, so its flag must survive a join from either side. The joined box
// runs from 676 - 5 = 671 up to 700 + 5 = 705.
TEST(JoinWrappedRows, JoinedCellsHoldBothBoxesAndTheRecordKeepsItsHeaderFlag) {
    PdfTable table = table_of_lines({{700, "", "above"}, {688, "Key", "value"}, {676, "", "below"}});
    table.rows[1].is_header = true;
    join_wrapped_rows(table);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_TRUE(table.rows[0].is_header);
    EXPECT_EQ(table.rows[0].cells[1].bbox, (TableBox{200, 671, 300, 705}));
}

TEST(JoinWrappedRows, RowsOfDifferentWidthsAreLeftAlone) {
    PdfTable table = table_of_lines({{700, "a", "1"}, {688, "", "2"}});
    table.rows[1].cells.pop_back();
    // Copied after the cell is removed, so the comparison is with the uneven table. Its second row
    // has an empty first cell, as a wrapped line would, yet must stay a row.
    const PdfTable before = table;
    join_wrapped_rows(table);
    EXPECT_EQ(table, before);
}

}  // namespace wrapped_rows_test
}  // namespace zarn::pdf
