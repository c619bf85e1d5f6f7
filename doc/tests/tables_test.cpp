/*
 * Checks how build_doc_tables sorts a story's pieces into tables and leftover paragraphs, going by
 * the runs that hold each piece's mark. The case tables describe pieces by text, mark and flag;
 * lay_out turns them into paragraphs and runs with matching positions, and rows_of and texts_of
 * reduce the result to strings that are compared whole. Later tests put cell definitions on the
 * row end runs, or write the runs by hand to pin down which one decides. The last test bounds the
 * running time on 200,000 overlapping runs.
 */
#include "doc/src/tables.h"

#include "doc/tests/doc_printers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zarn::doc {

namespace tables_test {

using Cells = std::vector<std::string>;
using Rows = std::vector<Cells>;

// How the paragraph run over a piece flags it; NoRun leaves the piece
// without any run while other pieces have one.
enum class Flag { Body, InTable, RowEnd, HeaderRowEnd, NoRun };

struct StoryPiece {
    std::string text;
    ParagraphMark mark;
    Flag flag;
};

// A NoRun piece adds a paragraph but no run, so the two lists can differ in length and are related
// by position, not by index.
struct Story {
    std::vector<DocParagraph> paragraphs;
    std::vector<DocParaRun> runs;
};

// Lays the pieces out one after another as the file would: the text, then
// its mark one CP past it; each piece gets a run over its text and mark.
Story lay_out(const std::vector<StoryPiece>& pieces) {
    Story story;
    std::uint32_t cp = 0;
    for (const StoryPiece& piece : pieces) {
        // The byte length stands in for the number of CPs, which holds only for ASCII text. With
        // pieces "A" and "B", A has its text at 0 and its mark at 1, and B starts at 2.
        std::uint32_t mark_cp = cp + std::uint32_t(piece.text.size());
        story.paragraphs.push_back({piece.text, cp, mark_cp, piece.mark, {}});
        // cp_end is exclusive, so the + 1 brings the mark into the run: "A" at 0 gets the run
        // 0..2. Without it the mark at 1 would lie in no run and the piece would count as loose
        // text.
        if (piece.flag != Flag::NoRun)
            story.runs.push_back({.cp_start = cp,
                                  .cp_end = mark_cp + 1,
                                  .istd = 0,
                                  .in_table = piece.flag != Flag::Body,
                                  .row_end = piece.flag == Flag::RowEnd || piece.flag == Flag::HeaderRowEnd,
                                  .format = {},
                                  .header_row = piece.flag == Flag::HeaderRowEnd});
        cp = mark_cp + 1;
    }
    return story;
}

// Keeps the text alone; tests that care about spans or header flags read the table itself.
Rows rows_of(const core::PageTable& table) {
    Rows rows;
    for (const core::PageTableRow& row : table.rows) {
        Cells cells;
        for (const core::PageTableCell& cell : row.cells)
            cells.push_back(cell.text);
        rows.push_back(cells);
    }
    return rows;
}

std::vector<std::string> texts_of(const std::vector<DocParagraph>& paragraphs) {
    std::vector<std::string> texts;
    for (const DocParagraph& paragraph : paragraphs)
        texts.push_back(paragraph.text);
    return texts;
}

// A mark says how a piece ends; whether the piece belongs to a table comes from its run, so a cell
// mark under a Body run stays a paragraph.
constexpr auto P = ParagraphMark::Paragraph;
constexpr auto C = ParagraphMark::Cell;
constexpr auto E = ParagraphMark::StoryEnd;

// The braces in tables nest as table, row, cell: {{{"A"}}, {{"B", "C"}}} is two tables of one row
// each, with 1 and 2 columns.
struct LayoutCase {
    const char* name;
    std::vector<StoryPiece> pieces;
    std::vector<Rows> tables;
    std::vector<std::uint64_t> num_columns;  // one per table
    std::vector<std::string> paragraphs;
};

TEST(BuildDocTables, MovesFlaggedPiecesIntoRowsAndCells) {
    // In the joined cell, "one" and "two" end in paragraph marks and stay pending until the cell
    // mark after "three" closes the cell. The row end closes the row, and a piece outside the
    // table or the end of the story closes the table. Each of these also closes whatever is still
    // open below it, so "A", then "B" with only a paragraph mark, then a row end still gives two
    // cells.
    const std::vector<LayoutCase> cases = {
        {"two cells and a row end, then a paragraph",
         {{"A", C, Flag::InTable}, {"B", C, Flag::InTable}, {"", C, Flag::RowEnd}, {"after", P, Flag::Body}},
         {{{"A", "B"}}},
         {2},
         {"after"}},
        {"two rows make one table",
         {{"A", C, Flag::InTable},
          {"B", C, Flag::InTable},
          {"", C, Flag::RowEnd},
          {"C", C, Flag::InTable},
          {"D", C, Flag::InTable},
          {"", C, Flag::RowEnd}},
         {{{"A", "B"}, {"C", "D"}}},
         {2},
         {}},
        {"the paragraphs of one cell are joined with a line feed",
         {{"one", P, Flag::InTable},
          {"two", P, Flag::InTable},
          {"three", C, Flag::InTable},
          {"x", C, Flag::InTable},
          {"", C, Flag::RowEnd}},
         {{{"one\ntwo\nthree", "x"}}},
         {2},
         {}},
        {"empty paragraphs in a cell add no blank lines",
         {{"", P, Flag::InTable}, {"one", P, Flag::InTable}, {"", P, Flag::InTable}, {"", C, Flag::InTable},
          {"", C, Flag::RowEnd}},
         {{{"one"}}},
         {1},
         {}},
        {"empty cells are kept",
         {{"", C, Flag::InTable}, {"B", C, Flag::InTable}, {"", C, Flag::InTable}, {"", C, Flag::RowEnd}},
         {{{"", "B", ""}}},
         {3},
         {}},
        {"two tables split by a paragraph",
         {{"A", C, Flag::InTable},
          {"", C, Flag::RowEnd},
          {"between", P, Flag::Body},
          {"B", C, Flag::InTable},
          {"C", C, Flag::InTable},
          {"", C, Flag::RowEnd}},
         {{{"A"}}, {{"B", "C"}}},
         {1, 2},
         {"between"}},
        {"rows of 2 and 4 cells give 4 columns",
         {{"a", C, Flag::InTable},
          {"b", C, Flag::InTable},
          {"", C, Flag::RowEnd},
          {"c", C, Flag::InTable},
          {"d", C, Flag::InTable},
          {"e", C, Flag::InTable},
          {"f", C, Flag::InTable},
          {"", C, Flag::RowEnd}},
         {{{"a", "b"}, {"c", "d", "e", "f"}}},
         {4},
         {}},
        {"a row end with no pending cells adds no row",
         {{"", C, Flag::RowEnd}, {"A", C, Flag::InTable}, {"", C, Flag::RowEnd}, {"", C, Flag::RowEnd}},
         {{{"A"}}},
         {1},
         {}},
        {"a lone row end makes no table",
         {{"before", P, Flag::Body}, {"", C, Flag::RowEnd}, {"after", P, Flag::Body}},
         {},
         {},
         {"before", "after"}},
        {"the row end's own text is dropped",
         {{"A", C, Flag::InTable}, {"junk", C, Flag::RowEnd}},
         {{{"A"}}},
         {1},
         {}},
        {"a row end closes a cell that had no cell mark",
         {{"A", C, Flag::InTable}, {"B", P, Flag::InTable}, {"", C, Flag::RowEnd}},
         {{{"A", "B"}}},
         {2},
         {}},
        {"a paragraph outside the table closes the open cell and row",
         {{"A", C, Flag::InTable}, {"B", P, Flag::InTable}, {"after", P, Flag::Body}},
         {{{"A", "B"}}},
         {2},
         {"after"}},
        {"a piece without a run closes the table and stays a paragraph",
         {{"A", C, Flag::InTable}, {"loose", P, Flag::NoRun}, {"B", C, Flag::InTable}},
         {{{"A"}}, {{"B"}}},
         {1, 1},
         {"loose"}},
        {"a table open at the story's end is flushed",
         {{"before", P, Flag::Body}, {"A", C, Flag::InTable}, {"B", E, Flag::InTable}},
         {{{"A", "B"}}},
         {2},
         {"before"}},
        {"outside tables, empty pieces are dropped and cell marks stay paragraphs",
         {{"one", P, Flag::Body}, {"", P, Flag::Body}, {"two", C, Flag::Body}, {"three", E, Flag::Body}},
         {},
         {},
         {"one", "two", "three"}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Story story = lay_out(c.pieces);
        DocTables out = build_doc_tables(story.paragraphs, story.runs);
        std::vector<Rows> tables;
        std::vector<std::uint64_t> num_columns;
        for (const core::PageTable& table : out.tables) {
            tables.push_back(rows_of(table));
            num_columns.push_back(table.num_columns);
            // The runs from lay_out carry no cell definitions and no case uses HeaderRowEnd, so no
            // cell may be merged or widened and no row may be a header.
            EXPECT_FALSE(table.bbox);
            EXPECT_EQ(table.header_row_count, 0u);
            EXPECT_FALSE(table.may_continue_from_previous);
            EXPECT_FALSE(table.may_continue_to_next);
            for (const core::PageTableRow& row : table.rows) {
                EXPECT_FALSE(row.is_header);
                for (const core::PageTableCell& cell : row.cells) {
                    EXPECT_FALSE(cell.bbox);
                    EXPECT_EQ(cell.col_span, 1u);
                    EXPECT_EQ(cell.row_span, 1u);
                }
            }
        }
        EXPECT_EQ(tables, c.tables);
        EXPECT_EQ(num_columns, c.num_columns);
        EXPECT_EQ(texts_of(out.paragraphs), c.paragraphs);
    }
}

TEST(BuildDocTables, TablesKeepTheirPlaceAmongTheParagraphs) {
    Story story = lay_out({{"first", P, Flag::Body},
                           {"A", C, Flag::InTable},
                           {"", C, Flag::RowEnd},
                           {"", P, Flag::Body},
                           {"B", C, Flag::InTable},
                           {"", C, Flag::RowEnd},
                           {"between", P, Flag::Body},
                           {"C", E, Flag::InTable}});
    DocTables out = build_doc_tables(story.paragraphs, story.runs);
    // The empty paragraph parts A from B but is not kept itself; C is
    // flushed at the story's end.
    ASSERT_EQ(out.tables.size(), 3u);
    EXPECT_EQ(texts_of(out.paragraphs), (std::vector<std::string>{"first", "between"}));
    // A position is the number of kept paragraphs before the table. Only "first" precedes A and B,
    // as the dropped empty piece does not count, so both get 1; "between" raises it to 2 for C.
    // Tables that share a position are told apart by list order.
    EXPECT_EQ(out.table_positions, (std::vector<std::size_t>{1, 1, 2}));
}

TEST(BuildDocTables, RowsWhoseEndMarkRepeatsThemAreHeaderRows) {
    struct Case {
        const char* name;
        std::vector<StoryPiece> pieces;
        std::vector<bool> headers;  // per row
        // Counts the header rows at the top of the table only. A header row below a body row keeps
        // its is_header flag but adds nothing, so {false, true} goes with 0.
        std::uint64_t header_row_count;
    };
    // The header flag sits on the row end's run alone, so a row's cells have already been
    // collected by the time it is known to be a header.
    const Case cases[] = {
        {"first row",
         {{"H", C, Flag::InTable}, {"", C, Flag::HeaderRowEnd}, {"B", C, Flag::InTable}, {"", C, Flag::RowEnd}},
         {true, false},
         1},
        {"two rows",
         {{"H1", C, Flag::InTable}, {"", C, Flag::HeaderRowEnd}, {"H2", C, Flag::InTable},
          {"", C, Flag::HeaderRowEnd}, {"B", C, Flag::InTable}, {"", C, Flag::RowEnd}},
         {true, true, false},
         2},
        {"not leading",
         {{"B", C, Flag::InTable}, {"", C, Flag::RowEnd}, {"H", C, Flag::InTable}, {"", C, Flag::HeaderRowEnd}},
         {false, true},
         0},
        // A row end with no cells since the last adds no row, header or not.
        {"empty header row end",
         {{"", C, Flag::HeaderRowEnd}, {"B", C, Flag::InTable}, {"", C, Flag::RowEnd}},
         {false},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Story story = lay_out(c.pieces);
        DocTables out = build_doc_tables(story.paragraphs, story.runs);
        ASSERT_EQ(out.tables.size(), 1u);
        std::vector<bool> headers;
        for (const core::PageTableRow& row : out.tables[0].rows)
            headers.push_back(row.is_header);
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(out.tables[0].header_row_count, c.header_row_count);
    }
}

// The row end's definition places the cells: a wide cell covers the
// columns its right edge passes, a cell merged with the one before joins
// it, and a merge down a column becomes a row span.
TEST(BuildDocTables, RowDefinitionsPlaceCellsOnTheTableColumns) {
    // Four rows of 3, 2, 2 and 3 pieces, each with its row end. A cell that a merge absorbs still
    // has its own piece, with empty text, so pieces and definitions agree in number.
    Story story = lay_out({{"a", C, Flag::InTable},     {"b", C, Flag::InTable},  {"c", C, Flag::InTable},
                           {"", C, Flag::RowEnd},       {"block", C, Flag::InTable}, {"d", C, Flag::InTable},
                           {"", C, Flag::RowEnd},       {"", C, Flag::InTable},   {"e", C, Flag::InTable},
                           {"", C, Flag::RowEnd},       {"x", C, Flag::InTable},  {"", C, Flag::InTable},
                           {"y", C, Flag::InTable},     {"", C, Flag::RowEnd}});
    using V = core::VerticalMerge;
    // Each entry gives a cell's right edge, whether it joins the cell before it, and its vertical
    // merge. The edges 100, 200 and 300 make three columns. "block" starts its row and ends at
    // 200, so it covers two of them, and the Continue below it, ending at the same edge, raises
    // its row span to 2.
    const std::vector<std::vector<DocCellDefinition>> definitions = {
        {{100, false, V::None}, {200, false, V::None}, {300, false, V::None}},
        {{200, false, V::Start}, {300, false, V::None}},
        {{200, false, V::Continue}, {300, false, V::None}},
        {{100, false, V::None}, {200, true, V::None}, {300, false, V::None}},
    };
    std::size_t row = 0;
    // Definitions go on the run of the row end, not on the cells' runs. There must be one list for
    // each row end, here four, or the index would pass the end.
    for (DocParaRun& run : story.runs)
        if (run.row_end)
            run.cells = definitions[row++];
    DocTables out = build_doc_tables(story.paragraphs, story.runs);
    ASSERT_EQ(out.tables.size(), 1u);
    std::vector<std::vector<std::string>> shape;
    for (const core::PageTableRow& table_row : out.tables[0].rows) {
        auto& cells = shape.emplace_back();
        // Gives strings such as "block/2/2" for text, column span and row span. A cell merged away
        // leaves no entry, so the third row holds just "e/1/1".
        for (const core::PageTableCell& cell : table_row.cells)
            cells.push_back(cell.text + "/" + std::to_string(cell.col_span) + "/" + std::to_string(cell.row_span));
    }
    EXPECT_EQ(shape, (std::vector<std::vector<std::string>>{{"a/1/1", "b/1/1", "c/1/1"},
                                                            {"block/2/2", "d/1/1"},
                                                            {"e/1/1"},
                                                            {"x/2/1", "y/1/1"}}));
    EXPECT_EQ(out.tables[0].num_columns, 3u);
}

TEST(BuildDocTables, WithoutRunsEveryNonEmptyPieceStaysAParagraph) {
    Story story = lay_out({{"A", C, Flag::InTable},
                           {"", C, Flag::InTable},
                           {"B", C, Flag::InTable},
                           {"", C, Flag::RowEnd},
                           {"after", P, Flag::Body}});
    // With no runs there is nothing to flag a piece as part of a table, so cell marks alone build
    // none, and the two empty pieces are dropped.
    DocTables out = build_doc_tables(story.paragraphs, {});
    EXPECT_TRUE(out.tables.empty());
    // Whole records come through, positions and marks included.
    std::vector<DocParagraph> expected = {story.paragraphs[0], story.paragraphs[2], story.paragraphs[4]};
    EXPECT_EQ(out.paragraphs, expected);
}

// Where one piece lands under a given list of runs.
enum class Lands { Paragraph, Cell, Nowhere };

// Relies on the flush at the story's end: a lone cell piece gives a table even without a row end,
// while a lone row end gives neither table nor paragraph. The piece must have text, since an empty
// one outside a table is dropped too and would pass for Nowhere.
Lands where(const DocParagraph& piece, const std::vector<DocParaRun>& runs) {
    DocTables out = build_doc_tables({piece}, runs);
    if (!out.paragraphs.empty())
        return Lands::Paragraph;
    return out.tables.empty() ? Lands::Nowhere : Lands::Cell;
}

// The end is exclusive here and in the two helpers below, so plain(0, 11) does not hold position
// 11. A row end also counts as inside the table.
DocParaRun plain(std::uint32_t start, std::uint32_t end) {
    return {start, end, 0, false, false};
}
DocParaRun cell(std::uint32_t start, std::uint32_t end) {
    return {start, end, 0, true, false};
}
DocParaRun row_end(std::uint32_t start, std::uint32_t end) {
    return {start, end, 0, true, true};
}

TEST(BuildDocTables, TheFirstRunHoldingTheMarkDecides) {
    // Both pieces are looked up at position 11. The first has its mark there; the second has no
    // mark character, its cp_end of 12 being the story's end, so its last character is used.
    const DocParagraph marked = {"x", 10, 11, ParagraphMark::Cell, {}};  // text at 10, mark at 11
    const DocParagraph story_end = {"xy", 10, 12, ParagraphMark::StoryEnd, {}};  // last character at 11
    struct Case {
        const char* name;
        DocParagraph piece;
        std::vector<DocParaRun> runs;
        Lands expected;
    };
    // In the case of the run passed over, cell(0, 11) stops just short of 11, and row_end(3, 30)
    // is the next by start that holds it. The closer fit of plain(11, 12) counts for nothing, so
    // the piece is dropped.
    const std::vector<Case> cases = {
        {"a run over text and mark", marked, {cell(10, 12)}, Lands::Cell},
        {"a run over the mark only", marked, {plain(0, 11), cell(11, 12)}, Lands::Cell},
        {"a run over the text only", marked, {cell(10, 11), plain(11, 12)}, Lands::Paragraph},
        {"no run reaches the mark", marked, {cell(0, 11), cell(12, 20)}, Lands::Paragraph},
        {"of two overlapping runs the earlier one", marked, {plain(0, 20), cell(5, 12)}, Lands::Paragraph},
        {"the earlier one, flagged", marked, {cell(0, 20), plain(5, 12)}, Lands::Cell},
        {"a long early run past short ones", marked,
         {cell(0, 100), plain(2, 3), plain(5, 6), plain(11, 12)}, Lands::Cell},
        {"an early run ending before the mark is passed over", marked,
         {cell(0, 11), row_end(3, 30), plain(11, 12)}, Lands::Nowhere},
        {"runs given out of order count in start order", marked, {plain(5, 12), cell(0, 20)}, Lands::Cell},
        {"equal starts keep list order", marked, {plain(10, 12), cell(10, 12)}, Lands::Paragraph},
        {"a story end piece uses its last character", story_end, {plain(0, 11), cell(11, 12)}, Lands::Cell},
        {"not the story's end itself", story_end, {plain(11, 12), cell(12, 13)}, Lands::Paragraph},
        {"a row end run drops the piece", marked, {row_end(11, 12)}, Lands::Nowhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(where(c.piece, c.runs), c.expected);
    }
}

// Many pieces, each with its own run: a scan from the first run for every
// piece would take 200,000² steps (hours, where the search takes well under
// a second even on a loaded machine). Each run also reaches the next piece's
// mark, so that mark lies in two runs and the earlier one must decide.
TEST(BuildDocTables, FindsRunsByBinarySearchAndPicksTheFirst) {
    constexpr std::uint32_t count = 200'000;
    std::vector<DocParagraph> paragraphs;
    std::vector<DocParaRun> runs;
    paragraphs.reserve(count);
    runs.reserve(count);
    // Piece k has its mark at 2k + 1 and run k covers 2k up to, not including, 2k + 4. Piece 3's
    // mark at 7 lies in run 2 (4..8) and run 3 (6..10); run 2 starts first and is a row end, since
    // 2 % 3 == 2.
    for (std::uint32_t k = 0; k < count; ++k) {
        paragraphs.push_back({"p" + std::to_string(k), 2 * k, 2 * k + 1, ParagraphMark::Cell, {}});
        runs.push_back({2 * k, 2 * k + 4, 0, true, k % 3 == 2});
    }
    // A steady clock is not moved by changes to the system time, and building the input is left
    // out of the measurement.
    auto started = std::chrono::steady_clock::now();
    DocTables out = build_doc_tables(std::move(paragraphs), runs);
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_LT(elapsed, std::chrono::seconds(60));

    // Piece k > 0 is decided by run k - 1, so pieces 3, 6, 9 … end rows.
    ASSERT_EQ(out.tables.size(), 1u);
    const Rows rows = rows_of(out.tables[0]);
    // The row ends are the multiples of 3 from 3 to 199,998, which close 66,666 rows. Piece
    // 199,999 comes after the last of them, and the story's end closes its row as number 66,667.
    ASSERT_EQ(rows.size(), 66'667u);
    EXPECT_EQ(rows[0], (Cells{"p0", "p1", "p2"}));
    // Piece 3 served as a row end and lost its text, so this row starts at p4. Only the first row
    // has three cells, because run 0 alone holds piece 0's mark.
    EXPECT_EQ(rows[1], (Cells{"p4", "p5"}));
    EXPECT_EQ(rows.back(), (Cells{"p199999"}));
    EXPECT_EQ(out.tables[0].num_columns, 3u);
    EXPECT_TRUE(out.paragraphs.empty());
}

}  // namespace tables_test
}  // namespace zarn::doc
