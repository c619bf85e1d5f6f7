/*
 * Checks docx_row_spans, which works in place on a table's rows and turns vertical merge marks
 * into row spans. Most tests write rows as short strings: rows_of builds the cells, the pass runs
 * over them, and spans_of or states_of renders the outcome as strings to compare. A restart cell
 * ends up with the number of rows its merge covers, the other cells have 1, and a continue with
 * nothing to continue loses its mark.
 */
#include "docx/src/table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zarn::docx {
namespace table_row_spans_test {

// Rows written as lines of cells: N (no merge), R (restart) or C (continue),
// each followed by an optional column span, as "R N2 C".
std::vector<DocxTableRow> rows_of(const std::vector<std::string>& lines) {
    std::vector<DocxTableRow> rows;
    for (const auto& line : lines) {
        DocxTableRow row;
        std::istringstream cells(line);
        std::string word;
        while (cells >> word) {
            DocxTableCell cell;
            // The first letter alone picks the state, and a letter other than R or C silently
            // counts as a plain cell.
            cell.v_merge = word[0] == 'R' ? DocxVMerge::Restart : word[0] == 'C' ? DocxVMerge::Continue
                                                                                 : DocxVMerge::NoMerge;
            // The digits after the letter are the span, so N2 gives 2 while a lone N keeps the
            // cell's default. std::stoull throws if the rest does not start with a number.
            if (word.size() > 1)
                cell.grid_span = std::stoull(word.substr(1));
            row.cells.push_back(cell);
        }
        rows.push_back(row);
    }
    return rows;
}

// The row spans, one line per row.
std::vector<std::string> spans_of(const std::vector<DocxTableRow>& rows) {
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        for (const auto& cell : row.cells)
            line += (line.empty() ? "" : " ") + std::to_string(cell.row_span);
        lines.push_back(line);
    }
    return lines;
}

TEST(DocxRowSpans, MergesRunDownTheirGridColumn) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> spans;
    };
    // Worked example for the spans before a cell: in "N2 R", "N N C", "N2 C" the marked cell is
    // the second, third and second of its row, yet it starts at grid column 2, counted from 0,
    // each time. The three rows therefore form one merge of 3.
    const Case cases[] = {
        {"a restart and two continues", {"R N", "C N", "C N"}, {"3 1", "1 1", "1 1"}},
        {"continues without a restart start nothing", {"C N", "N N", "C N"}, {"1 1", "1 1", "1 1"}},
        {"two restarts above each other", {"R", "R"}, {"1", "1"}},
        {"a restart then a plain cell", {"R", "C", "N", "C"}, {"2", "1", "1", "1"}},
        {"a wider cell covering the column interrupts the merge", {"N R", "N2", "N C"}, {"1 1", "1", "1 1"}},
        {"a shorter row interrupts the merge", {"N R", "N", "N C"}, {"1 1", "1", "1 1"}},
        {"columns are found by the spans before them", {"N2 R", "N N C", "N2 C"}, {"1 3", "1 1 1", "1 1"}},
        {"merges open at the end are closed", {"R R", "C C"}, {"2 2", "1 1"}},
        {"two merges in one column one after the other", {"R", "C", "R", "C", "C"}, {"2", "1", "3", "1", "1"}},
        {"an empty table", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = rows_of(c.rows);
        docx_row_spans(rows);
        EXPECT_EQ(spans_of(rows), c.spans);
    }
}

// The merge states after the pass, one letter per cell as in rows_of.
std::vector<std::string> states_of(const std::vector<DocxTableRow>& rows) {
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        std::string line;
        // Each state is one letter, so no separator is needed. Column spans are not shown: N2
        // reads as N.
        for (const auto& cell : row.cells)
            line += cell.v_merge == DocxVMerge::Restart ? 'R' : cell.v_merge == DocxVMerge::Continue ? 'C' : 'N';
        lines.push_back(line);
    }
    return lines;
}

// A continue that continues nothing would be dropped with the covered cells
// and pull the cells after it to the left; it stays as a plain cell.
TEST(DocxRowSpans, ContinuesWithNothingAboveBecomePlainCells) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> states;
    };
    // In the interrupted case R opens column 1, the N2 cell of the next row covers columns 0 and 1
    // and ends that merge, so the C in row three has nothing open above it and turns into N.
    const Case cases[] = {
        {"a continue in the first row", {"C N", "C N"}, {"NN", "NN"}},
        {"a continue under a plain cell", {"N N", "C N"}, {"NN", "NN"}},
        {"a continue after a merge was interrupted", {"N R", "N2", "N C"}, {"NR", "N", "NN"}},
        {"continues under a restart stay", {"R N", "C N", "C N"}, {"RN", "CN", "CN"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = rows_of(c.rows);
        docx_row_spans(rows);
        EXPECT_EQ(states_of(rows), c.states);
    }
}

TEST(DocxRowSpans, ColumnsPastTheCapAreNotMerged) {
    // The first cell fills columns 0 to 9999, which puts R and C at column 10000. They line up,
    // yet no merge is made there and both spans stay 1.
    auto rows = rows_of({"N10000 R", "N10000 C"});
    docx_row_spans(rows);
    EXPECT_EQ(spans_of(rows), (std::vector<std::string>{"1 1", "1 1"}));
}

TEST(DocxRowSpans, EveryColumnMergedOverTheWholeTable) {
    // 300 merges stay open side by side down to the last row, so each is closed by the end of the
    // table and not by a later cell.
    std::vector<DocxTableRow> rows(1'000);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r].cells.resize(300);
        for (auto& cell : rows[r].cells)
            cell.v_merge = r == 0 ? DocxVMerge::Restart : DocxVMerge::Continue;
    }
    docx_row_spans(rows);
    EXPECT_EQ(rows[0].cells[0].row_span, 1'000u);
    EXPECT_EQ(rows[0].cells[299].row_span, 1'000u);
    EXPECT_EQ(rows[1].cells[150].row_span, 1u);
}

}  // namespace table_row_spans_test
}  // namespace zarn::docx
