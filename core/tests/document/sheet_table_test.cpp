/*
 * Tests of the compact table form. A SheetCellsBuilder fills a sheet with cells and closes each
 * row with end_row, and the result is compared with TableRow values written out by hand.
 * mixed_table builds both forms side by side; the reading and expanding tests share it, so a
 * change to one half needs the same change in the other. The remaining tests build small sheets of
 * their own for very wide spans, for cutting row spans to the kept rows, and for packing styles
 * into bits.
 */
#include "core/src/document/sheet_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::core {
namespace sheet_table_test {

// The paragraph and text ids are separate arguments because their order depends on the shape:
// ParagraphText from id 10 gives paragraph 11 and text 12, while TextParagraph from id 14 gives
// text 15 and paragraph 16.
TableCell text_cell(NodeId id, NodeId paragraph_id, NodeId text_id, std::string text, std::uint64_t col_span = 1,
                    std::uint64_t row_span = 1, TextStyle style = {}) {
    ParagraphBlock paragraph{paragraph_id, {}};
    paragraph.content.push_back(Inline{TextInline{text_id, std::move(text), style}});
    TableCell cell{id, {}, col_span, row_span, std::nullopt};
    cell.content.push_back(Block{std::move(paragraph)});
    return cell;
}

// A compact table of three rows whose cells take every shape, a wide row
// between narrower ones and a row without cells, with the ordinary table
// it stands for.
struct Fixture {
    // The fixture fills the sheet of this table and adds nothing to its rows.
    Table compact;
    // Holds just the rows, so tests compare the rows of the two tables and not the tables as a
    // whole.
    Table expected;
};

Fixture mixed_table() {
    Fixture f;
    SheetCellsBuilder builder(f.compact.sheet.edit());
    // The two styles set different flags, the first here and the second and sixth below, so a
    // style read back for the wrong cell shows up.
    const TextStyle bold{true, false, false, false, false, false};
    const TextStyle italic_sub{false, true, false, false, false, true};
    // Row 1: text (paragraph first), empty, text (text first) styled.
    builder.add_text(10, SheetCellShape::ParagraphText, "alpha", 1, 2);
    // An empty cell uses up one id and a text cell three, which is why the next cell starts at 14.
    builder.add_empty(13, 1, 1);
    builder.add_text(14, SheetCellShape::TextParagraph, "beta", 2, 1, bold);
    builder.end_row(17, 1);
    // Row 2: a wider row, with an empty text and a whole cell (a link).
    builder.add_text(20, SheetCellShape::ParagraphText, "", 1, 1);
    // Ids 23 to 26 belong to this cell and its content, so the builder goes on at 27.
    TableCell linked{23, {}, 1, 1, std::nullopt};
    {
        ParagraphBlock paragraph{24, {}};
        LinkInline link{25, "https://example.org", {}};
        link.content.push_back(Inline{TextInline{26, "site", {}}});
        paragraph.content.push_back(Inline{std::move(link)});
        linked.content.push_back(Block{std::move(paragraph)});
    }
    // Passed without a move, because the expected row below uses the same cell again.
    builder.add_whole(linked);
    builder.add_empty(27, 1, 1);
    builder.add_text(28, SheetCellShape::TextParagraph, "gamma", 1, 1, italic_sub);
    // The third argument matches the flag that is true in the expected row 31; the other rows
    // leave it out and expect false.
    builder.end_row(31, 2, true);
    // Row 3: no cells, no source row.
    builder.end_row(32, std::nullopt);
    // Row 4: an empty cell where row 2 had text, then text where it was empty.
    builder.add_empty(33, 1, 1);
    builder.add_text(34, SheetCellShape::ParagraphText, "delta", 1, 1);
    builder.end_row(37, 9);

    f.expected.rows.push_back(TableRow{17,
                                       {text_cell(10, 11, 12, "alpha", 1, 2), TableCell{13, {}, 1, 1, std::nullopt},
                                        text_cell(14, 16, 15, "beta", 2, 1, bold)},
                                       false,
                                       1});
    f.expected.rows.push_back(TableRow{31,
                                       {text_cell(20, 21, 22, ""), linked, TableCell{27, {}, 1, 1, std::nullopt},
                                        text_cell(28, 30, 29, "gamma", 1, 1, italic_sub)},
                                       true,
                                       2});
    f.expected.rows.push_back(TableRow{32, {}, false, std::nullopt});
    f.expected.rows.push_back(
        TableRow{37, {TableCell{33, {}, 1, 1, std::nullopt}, text_cell(34, 35, 36, "delta")}, false, 9});
    return f;
}

TEST(SheetTable, RowsReadBackAsTheOrdinaryRowsTheyStandFor) {
    Fixture f = mixed_table();
    TableRowReader reader(f.compact);
    // Asserted, because the loop below indexes the expected rows up to this size.
    ASSERT_EQ(reader.size(), f.expected.rows.size());
    ASSERT_EQ(table_row_count(f.compact), 4u);
    // Reading twice catches a reused row keeping a previous row's cells.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t r = 0; r < reader.size(); ++r)
            EXPECT_EQ(reader.row(r), f.expected.rows[r]) << "pass " << pass << " row " << r;
}

TEST(SheetTable, ExpandingGivesTheOrdinaryTableAndLeavesRowsAlone) {
    Fixture f = mixed_table();
    expand_sheet_table(f.compact);
    // The sheet can still be dereferenced after expanding, but its rows are gone, so the table
    // does not hold them twice.
    EXPECT_TRUE(f.compact.sheet->rows.empty());
    EXPECT_EQ(f.compact.rows, f.expected.rows);
    // An ordinary table is read as it is and not changed by expanding.
    Table ordinary = f.expected;
    expand_sheet_table(ordinary);
    EXPECT_EQ(ordinary, f.expected);
    int seen = 0;
    // The counter ties each visited row to its place, so a wrong order fails as well as a wrong
    // row.
    for_each_table_row(ordinary, [&](const TableRow& row) { EXPECT_EQ(row, f.expected.rows[seen++]); });
    // Catches a visit that stops early, which the comparisons in the callback would miss.
    EXPECT_EQ(seen, 4);
}

TEST(SheetTable, ExpandingReachesTablesNestedInSections) {
    Fixture f = mixed_table();
    std::vector<Block> blocks;
    SectionBlock section{1, std::nullopt, {}};
    // The block gets its own copy of the compact table, and the expansion has to find it by
    // walking from the section to its children.
    section.children.push_back(Block{TableBlock{2, f.compact}});
    blocks.push_back(Block{std::move(section)});
    expand_sheet_tables(blocks);
    const auto& nested = std::get<TableBlock>(std::get<SectionBlock>(blocks[0].value).children[0].value);
    EXPECT_EQ(nested.table.rows, f.expected.rows);
}

TEST(SheetTable, SpansPastThirtyTwoBitsKeepTheCellWhole) {
    // 2^33 has its low 32 bits all zero, so a span cut to 32 bits would read back as 0.
    const std::uint64_t wide = std::uint64_t{1} << 33;
    Table table;
    SheetCellsBuilder builder(table.sheet.edit());
    builder.add_text(1, SheetCellShape::ParagraphText, "wide", wide, 1);
    builder.add_empty(4, 1, wide);
    builder.end_row(5, 1);
    // Both cells are stored whole, one for its column span and one for its row span, though they
    // were added as text and empty.
    ASSERT_EQ(table.sheet->whole.size(), 2u);
    TableRowReader reader(table);
    const TableRow& row = reader.row(0);
    ASSERT_EQ(row.cells.size(), 2u);
    EXPECT_EQ(row.cells[0], text_cell(1, 2, 3, "wide", wide, 1));
    EXPECT_EQ(row.cells[1], (TableCell{4, {}, 1, wide, std::nullopt}));
}

TEST(SheetTable, RowSpansAreCutToTheRowsTheTableKeeps) {
    struct Case {
        const char* name;
        std::uint64_t span;
        std::vector<std::uint64_t> later_rows;  // source rows after row 1, ascending
        // The span counted in kept rows. A span of 5 from source row 1 reaches rows 1 to 5; with
        // rows 2 and 40 kept after it, just rows 1 and 2 lie inside, which gives 2.
        std::uint64_t fitted;
    };
    const Case cases[] = {
        {"reaches every row", 3, {2, 3}, 3},
        {"past the last row", 10, {2, 3}, 3},
        {"over a gap of left-out rows", 5, {2, 40}, 2},
        {"a single row is left alone", 1, {2}, 1},
        {"a whole cell is cut too", std::uint64_t{1} << 40, {2}, 2},
    };
    for (const Case& c : cases) {
        SheetCells sheet;
        SheetCellsBuilder builder(sheet);
        builder.add_text(1, SheetCellShape::ParagraphText, "x", 1, c.span);
        builder.end_row(4, 1);
        // The text cell takes ids 1 to 3 and its row takes 4.
        NodeId id = 5;
        // These rows have no cells; they matter through their source row numbers alone.
        for (std::uint64_t row : c.later_rows)
            builder.end_row(id++, row);
        // Runs after the last end_row, since a span can be cut only once the later rows are known.
        fit_sheet_row_spans(sheet);
        const SheetCell& cell = sheet.cells[0];
        // A whole cell keeps its spans in sheet.whole, at the index held in text_offset. The case
        // with a span of 2^40 takes this path.
        const std::uint64_t span =
            cell.shape == SheetCellShape::Whole ? sheet.whole[cell.text_offset].row_span : cell.row_span;
        EXPECT_EQ(span, c.fitted) << c.name;
    }
}

// Six flags give 64 values. The round trip finds a lost flag or two flags sharing a bit, but not
// two flags exchanged the same way in both directions.
TEST(SheetTable, StyleBitsRoundTrip) {
    for (int bits = 0; bits < 64; ++bits)
        EXPECT_EQ(sheet_style_bits(sheet_style_of(static_cast<std::uint8_t>(bits))), bits);
}

}  // namespace sheet_table_test
}  // namespace zarn::core
