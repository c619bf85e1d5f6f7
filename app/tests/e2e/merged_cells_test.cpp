// Tables with merged cells and empty rows end to end: the same small grid
// (app/tests/data/grid, made by make_grid.py) from every maker and format.
// Every row of a table has all its columns, a value stays under its header
// whatever merges stand above or beside it, short runs of empty rows stay
// and the JSON tells each row's sheet row.
#include "app/tests/e2e/run_zarn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::app::testing {
namespace merged_cells_test {

std::string grid(const std::string& name) { return source_file("app/tests/data/grid/" + name); }

// The rows of sheet "Grid" as TSV: the 2x2 block and the 1x3 merge leave
// empty fields beside and below their anchors, the rows under "Tall" are
// empty and the row after them is not pulled under its span, and the three
// empty rows before "below gap" stay.
const std::string grid_rows =
    "Name\tQ1\tQ2\tQ3\tTotal\n"
    "Merged 2x2 block\t\tc2\td2\te2\n"
    "\t\tc3\td3\te3\n"
    "wide\tSpan three\t\t\tafter\n"
    "Tall\tx\t\ty\t\n"
    "\t\t\t\t\n"
    "\t\t\t\t\n"
    "after tall\t\t\t\te8\n"
    "\t\t\t\t\n"
    "\t\t\t\t\n"
    "\t\t\t\t\n"
    "below gap\t\tc12\t\t\n";

TEST(MergedCellsE2e, SheetRowsKeepTheirColumnsInEveryFormat) {
    for (const char* name : {"grid.xlsx", "grid_openpyxl.xlsx", "grid.xls", "grid.ods"}) {
        SCOPED_TRACE(name);
        RunOutput run = run_zarn({"-t", grid(name)});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        expect_in_order(run.out, {"5 columns, 12 rows", "\n" + grid_rows + "\n",
                                  // More than a thousand empty rows between two rows collapse.
                                  "1 columns, 2 rows", "\ntop\nbottom\n"});
    }
}

TEST(MergedCellsE2e, JsonRowsCarryTheirSheetRows) {
    for (const char* name : {"grid.xlsx", "grid_openpyxl.xlsx", "grid.xls", "grid.ods"}) {
        SCOPED_TRACE(name);
        RunOutput run = run_zarn({"-j", grid(name)});
        EXPECT_EQ(run.exit_status, 0) << run.err;
        expect_in_order(run.out, {"\"text\":\"Name\"", "\"is_header\":false,\"source_row\":1}",
                                  "\"text\":\"Merged 2x2 block\"", "\"col_span\":2,\"row_span\":2",
                                  "\"text\":\"Span three\"", "\"col_span\":3,\"row_span\":1",
                                  "\"text\":\"Tall\"", "\"col_span\":1,\"row_span\":3",
                                  "\"is_header\":false,\"source_row\":6}", "\"is_header\":false,\"source_row\":7}",
                                  "\"text\":\"after tall\"",
                                  "\"source_row\":8}", "\"source_row\":11}", "\"text\":\"below gap\"",
                                  "\"source_row\":12}", "\"text\":\"top\"", "\"source_row\":1}",
                                  "\"text\":\"bottom\"", "\"source_row\":1201}"});
    }
}

TEST(MergedCellsE2e, OtherWritersAndFormatsLayOutTheGrid) {
    const OutputCase cases[] = {
        {{"-m", grid("grid.xlsx")},
         {"| Name | Q1 | Q2 | Q3 | Total |\n| --- | --- | --- | --- | --- |\n| Merged 2x2 block |  | c2 | d2 | e2 |\n"
          "|  |  | c3 | d3 | e3 |\n| wide | Span three |  |  | after |\n| Tall | x |  | y |  |\n"}},
        {{"--out", "text", grid("grid.ods")}, {"Merged 2x2 block\t\tc2\td2\te2\n\t\tc3\td3\te3\n"}},
        // A Word table's horizontal and vertical merges: four fields in every
        // row, the covered positions empty.
        {{"-t", grid("grid.docx")},
         {"4 columns, 6 rows", "\nName\tQ1\tQ2\tQ3\nWide name\t\tq2\tq3\nr3a\tr3b\tr3c\tTall\nr4a\tr4b\tr4c\t\n"
          "Block\t\tr5c\tr5d\n\t\tr6c\tr6d\n"}},
        {{"-j", grid("grid.docx")},
         {"\"text\":\"Wide name\"", "\"col_span\":2,\"row_span\":1", "\"text\":\"Tall\"", "\"col_span\":1,\"row_span\":2",
          "\"text\":\"Block\"", "\"col_span\":2,\"row_span\":2"},
         {"source_row"}},
        // Stored cells of a sheet too wide to walk column by column keep
        // their columns; the columns empty in every row are left out.
        {{"-t", grid("grid_openpyxl.xlsx")}, {"3 columns, 300 rows", "\n1\t\t\n2\t\tfar right\n3\tb3\t\n4\t\t\n"}},
    };
    expect_outputs(cases);
}

}  // namespace merged_cells_test
}  // namespace zarn::app::testing
