/*
 * Checks the verdict on whether text that lines up in columns is a table, or else a list, prose,
 * contents page, definition list, code, page columns or title page. judge_table decides from a
 * table and a TableFacts record, so most cases set the one fact they are about and leave the
 * others at their defaults. judge_page_table is given the page's spans and box instead and has to
 * find the gutter there. table_facts derives the record from the spans that the cells took. A
 * ruled grid is judged by its shape alone.
 */
#include "pdf/src/table/table_evidence.h"

#include "pdf/tests/table/table_builders.h"
#include "pdf/tests/text/span_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace table_evidence_test {

using testing::span;
using testing::table_cell;
using testing::table_of;
using testing::table_row;

// A borderless table of these cell texts: columns 100 wide from x = 100,
// rows 20 high from y = 700 down.
PdfTable text_table(const std::vector<std::vector<std::string>>& texts,
                    PdfTableKind kind = PdfTableKind::TextAlignment) {
    // Rows are built top first, as y falls with r: row 0 lies between 680 and 700, row 1 between
    // 660 and 680. The boundary between the first two columns is at x = 200, which the gutter
    // cases rely on.
    std::vector<PdfTableRow> rows;
    for (std::size_t r = 0; r < texts.size(); ++r) {
        PdfTableRow row;
        for (std::size_t c = 0; c < texts[r].size(); ++c) {
            const double x = 100 + 100 * double(c);
            const double y = 700 - 20 * double(r);
            row.cells.push_back(table_cell(x, y - 20, x + 100, y, texts[r][c]));
        }
        rows.push_back(row);
    }
    // The column count is taken from the first row, so the inner lists have to be equally long for
    // the table to be regular.
    return table_of(rows, kind);
}

// When no facts are passed, cases differ only in their cell texts and kind, so these alone explain
// a difference in verdict.
TableVerdict verdict_of(const std::vector<std::vector<std::string>>& texts, TableFacts facts = {},
                        PdfTableKind kind = PdfTableKind::TextAlignment) {
    return judge_table(text_table(texts, kind), facts);
}

// Each thing that lines up in columns without being a table, in its
// smallest form, beside a table that it must not catch.
TEST(JudgeTable, NamesWhatLinesUpWithoutBeingATable) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> texts;
        TableVerdict verdict;
    };
    // Several cases come in pairs that differ in one trait. Markers "1." make a list, but a bare
    // "1" is an id. Last cells 1, 2, 5 rise as page numbers do, while 9, 2, 5 fall and so are
    // figures. A short term beside long text is a definition list, but beside short text it is a
    // table. In "one row of two cells" the second row has an empty cell, which leaves just one row
    // with two filled cells.
    const Case cases[] = {
        {"figures", {{"Region", "Q1", "Q2"}, {"North", "12", "15"}, {"South", "9", "11"}}, TableVerdict::Table},
        {"one column", {{"a"}, {"b"}, {"c"}}, TableVerdict::TooFewCells},
        {"one row of two cells", {{"a", "b"}, {"c", ""}}, TableVerdict::TooFewCells},
        {"two page columns of prose",
         {{"the quick brown fox jumps over", "and the lazy dog sleeps on"},
          {"a line of text with many words", "another line set in the other"}},
         TableVerdict::Prose},
        {"prose beside a few hanging numbers",
         {{"2", "the quick brown fox jumps over"}, {"", "a line of text with many words"},
          {"", "another line set in the column"}, {"3", "the next section starts here"},
          {"", "and goes on for a while longer"}},
         TableVerdict::Prose},
        {"a bulleted list", {{"\u2022", "Tent and poles"}, {"\u2022", "Sleeping bag"}, {"\u2022", "Stove"}},
         TableVerdict::List},
        {"a numbered list", {{"1.", "Check the weather"}, {"2.", "Leave the route"}, {"3.", "Start early"}},
         TableVerdict::List},
        {"a reference list in the second page column",
         {{"Lindqvist, Counting birds", "[15]", "Lund, The cost"}, {"from the shore", "[16]", "Ortega, Ice"}},
         TableVerdict::List},
        {"ids are not list markers", {{"1", "Anchor bolt"}, {"2", "Hinge"}, {"3", "Bracket"}}, TableVerdict::Table},
        {"a contents page with leaders",
         {{"1 Introduction", ". . . . .", "1"}, {"2 Methods", ". . . . .", "3"}, {"3 Results", ". . . .", "7"}},
         TableVerdict::Contents},
        {"a contents page with section numbers",
         {{"1", "Introduction", "1"}, {"1.1", "Scope", "2"}, {"2", "Methods", "5"}}, TableVerdict::Contents},
        {"page numbers out of order are figures",
         {{"1", "Introduction", "9"}, {"1.1", "Scope", "2"}, {"2", "Methods", "5"}}, TableVerdict::Table},
        {"an index", {{"alarm, 4, 17", "rain, 5, 18"}, {"altitude, 2, 9-11", "ridge, 2, 11"},
                      {"boots, 3, 5", "rope, 13"}},
         TableVerdict::Contents},
        {"a list of arguments",
         {{"x", "a numeric vector of observations, from which\nmissing values are removed first"},
          {"trim", "the fraction of observations to be trimmed\nfrom each end before the mean"}},
         TableVerdict::DefinitionList},
        {"terms beside long lines",
         {{"\\file_size:n", "Searches for the file name using the current search path"},
          {"New: 2019-09-03", "and the additional paths it controls, then expands to"}},
         TableVerdict::DefinitionList},
        {"two short columns are a table",
         {{"x", "a numeric vector"}, {"trim", "the fraction trimmed"}, {"na.rm", "drop missing values"}},
         TableVerdict::Table},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verdict_of(c.texts), c.verdict);
    }
}

// A ruled grid needs only the shape of a table: its rules are the evidence.
TEST(JudgeTable, RuledGridsNeedOnlyTheShape) {
    // The same bulleted cells are judged under two kinds. Horizontal rules alone do not count as a
    // grid, so there the text is still read and the bullets make it a list.
    const std::vector<std::vector<std::string>> list{{"\u2022", "Tent"}, {"\u2022", "Stove"}};
    EXPECT_EQ(verdict_of(list, {}, PdfTableKind::Ruled), TableVerdict::Table);
    EXPECT_EQ(verdict_of(list, {}, PdfTableKind::HorizontalRules), TableVerdict::List);
    // Rules do not excuse the shape: a frame round a code listing has several rows but a single
    // column, so it fails before its text could matter.
    EXPECT_EQ(verdict_of({{"framed code"}, {"listing"}, {"lines"}}, {}, PdfTableKind::Ruled),
              TableVerdict::TooFewCells);
}

// On a page a ruled grid is judged as judge_table judges it, on its shape
// alone, however its cells read.
TEST(JudgePageTable, RuledGridsByTheirShape) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> texts;
        TableVerdict verdict;
    };
    // The shape needs two rows with at least two filled cells in each. These cells need not share
    // columns: a, b in the first two and c, d in the last two are enough. A cell holding just a
    // space or a line break counts as empty, so "c" beside " " is a row of one.
    const Case cases[] = {
        {"a list in a grid", {{"\u2022", "Tent"}, {"\u2022", "Stove"}}, TableVerdict::Table},
        {"prose in a grid",
         {{"the quick brown fox jumps over", "and the lazy dog sleeps on"},
          {"a line of text with many words", "another line set in the other"}},
         TableVerdict::Table},
        {"one column", {{"framed code"}, {"listing"}, {"lines"}}, TableVerdict::TooFewCells},
        {"one row of two cells", {{"a", "b"}, {"c", " "}}, TableVerdict::TooFewCells},
        {"two rows of two in different columns", {{"a", "b", ""}, {"", "c", "d"}}, TableVerdict::Table},
        {"blank cells only", {{" ", ""}, {"", "\n"}}, TableVerdict::TooFewCells},
    };
    const TableBox page{0, 0, 612, 792};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfTable table = text_table(c.texts, PdfTableKind::Ruled);
        // No taken spans and no page spans are passed, so a ruled grid has to get its verdict from
        // the cells alone. The two functions are held to the same answer for each case.
        EXPECT_EQ(judge_page_table(table, {}, {}, page), c.verdict);
        EXPECT_EQ(judge_table(table, {}), c.verdict);
    }
}

TEST(JudgeTable, CodeByItsTypewriterFace) {
    const std::vector<std::vector<std::string>> numbered{
        {"1", "#include <ctype.h>"}, {"2", "size_t count(const char *t)"}, {"3", "{"}, {"4", "return 0;"}};
    const std::vector<std::vector<std::string>> figures{{"1", "Anchor bolt"}, {"2", "Hinge"}, {"3", "Bracket"}};
    struct Case {
        const char* name;
        std::vector<std::vector<std::string>> texts;
        double monospace_share;
        TableVerdict verdict;
    };
    // A share of 0.5 is enough when a column counts lines, and 0.1 is not. The numbers may stand
    // in a middle column, and a cell may hold two of them: 2901, then 2902 and 2903, then 2904
    // still go up by one. At the same share of 0.6, the numbers 12, 3, 40 do not, and the table
    // stays a table.
    const Case cases[] = {
        {"numbered lines of typewriter text", numbered, 0.5, TableVerdict::Code},
        {"numbered lines of ordinary text", numbered, 0.1, TableVerdict::Table},
        {"mostly typewriter", figures, 0.9, TableVerdict::Code},
        {"numbered lines beside notes in the margin",
         {{"\\s__cs_mark", "2901", "\\cs_new_eq:NN \\s__cs_mark"}, {"\\s__cs_stop", "2902\n2903", "x\ny"},
          {"", "2904", "\\scan_stop:"}},
         0.6, TableVerdict::Code},
        {"numbers out of step are figures", {{"a", "12", "x y"}, {"b", "3", "z w"}, {"c", "40", "v u"}}, 0.6,
         TableVerdict::Table},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableFacts facts;
        facts.monospace_share = c.monospace_share;
        EXPECT_EQ(verdict_of(c.texts, facts), c.verdict);
    }
}

// A boundary inside a gutter that the page's text keeps above and below
// the table: the columns are the page's.
TEST(JudgeTable, ColumnsPartingAtThePageGutter) {
    const std::vector<std::vector<std::string>> figures{{"North", "12"}, {"South", "9"}, {"East", "4"}};
    struct Case {
        const char* name;
        std::vector<PageGutter> gutters;
        TableVerdict verdict;
    };
    // The columns meet at x = 200. The gutter from 195 to 210 contains that boundary; the one from
    // 250 to 270 lies inside the second column and says nothing about where the columns part.
    const Case cases[] = {
        {"no gutter", {}, TableVerdict::Table},
        {"a gutter round the boundary at 200", {{195, 210}}, TableVerdict::PageColumns},
        {"a gutter elsewhere", {{250, 270}}, TableVerdict::Table},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableFacts facts;
        facts.page_gutters = c.gutters;
        EXPECT_EQ(verdict_of(figures, facts), c.verdict);
    }
}

// On a page set in two columns, a table whose columns part at the page's
// gutter is the page's columns; the gutter is looked for only above and
// below the table, and never for a ruled table.
TEST(JudgePageTable, LooksForThePagesGutterAboveAndBelow) {
    std::vector<PdfTextSpan> spans;
    for (int i = 0; i < 30; ++i) {
        // Thirty lines run from 700 down to 352. On each the left text covers 110 to 190 and the
        // right one 210 to 290, which leaves a gutter from 190 to 210 round the boundary at 200.
        const double y = 700 - 12.0 * i;
        spans.push_back(span("left").at(110, y).width(80));
        spans.push_back(span("right").at(210, y).width(80));
    }
    // Rows 10 to 12 of the page, 584 to 560, as a table of two columns.
    PdfTable table = text_table({{"left", "right"}, {"left", "right"}, {"left", "right"}});
    // Baselines 580, 568 and 556 fall within this box, while 592 above and 544 below stay outside,
    // so the page has text on both sides of the table. Only the box is moved; the cells keep the
    // heights text_table gave them.
    table.bbox.y0 = 555;
    table.bbox.y1 = 590;
    const TableBox letter{0, 0, 612, 792};
    EXPECT_EQ(judge_page_table(table, {}, spans, letter), TableVerdict::PageColumns);
    // Just the kind changes, on the same table and the same page, so the rules alone turn page
    // columns into a table.
    table.kind = PdfTableKind::Ruled;
    EXPECT_EQ(judge_page_table(table, {}, spans, letter), TableVerdict::Table);
    // Alone on its page, the same columns are a table.
    table.kind = PdfTableKind::TextAlignment;
    // Three lines of two spans each remain, all inside the table's box. With no text above or
    // below there is nothing to show that the gutter belongs to the page.
    std::erase_if(spans, [](const PdfTextSpan& s) { return s.y > 590 || s.y < 555; });
    EXPECT_EQ(judge_page_table(table, {}, spans, letter), TableVerdict::Table);
}

TEST(JudgeTable, CentredBlocksOfATitlePage) {
    using Extent = TableFacts::TextExtent;
    const std::vector<std::vector<std::string>> authors{
        {"Ann Lindqvist", "Mei Chen"}, {"University of Uppsala", "Institute of Zoology"}};
    // Centres at 150 and 250 in every row, left edges 20 and more apart.
    const std::vector<std::vector<Extent>> centred{{{120, 180}, {100, 200}}, {{230, 270}, {205, 295}}};
    // The outer list goes by column and the inner one by row. Here each column shares its left
    // edge, 100 or 200, while the centres differ: 130 and 150 in the first column, 220 and 245 in
    // the second.
    const std::vector<std::vector<Extent>> left_aligned{{{100, 160}, {100, 200}}, {{200, 240}, {200, 290}}};
    TableFacts facts;
    facts.column_text = centred;
    // Two things have to hold together: the rows share their centres, and the cells read as words.
    // The checks below take away one of these at a time.
    EXPECT_EQ(verdict_of(authors, facts), TableVerdict::CentredBlocks);
    facts.column_text = left_aligned;
    EXPECT_EQ(verdict_of(authors, facts), TableVerdict::Table);
    // Centred figures are a table set with centred columns.
    facts.column_text = centred;
    EXPECT_EQ(verdict_of({{"1,200", "35"}, {"12", "4,500"}}, facts), TableVerdict::Table);
}

// What the cells' spans tell: the typewriter share by characters, each
// cell's text extent.
TEST(TableFacts, FromTheSpansTheCellsTook) {
    const PdfTable table = text_table({{"North", "12"}, {"South", "9"}});
    const std::vector<PdfTextSpan> spans{span("North").at(110, 685).width(40).font("CMTT10"),
                                         span("12").at(250, 685).width(10), span("South").at(120, 665).width(40),
                                         span("9").at(255, 665).width(5)};
    // Each entry gives a span's index, then the row and the column of the cell that took it: {2,
    // 1, 0} puts "South" in the second row, first column.
    const std::vector<TakenSpan> taken{{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}};
    const TableFacts facts = table_facts(table, taken, spans);
    // The share is weighted by characters, not spans: "North" is 5 of the 5 + 2 + 5 + 1 = 13
    // characters. By spans it would be 1 of 4.
    EXPECT_DOUBLE_EQ(facts.monospace_share, 5.0 / 13.0);
    ASSERT_EQ(facts.column_text.size(), 2u);
    EXPECT_EQ(facts.column_text[0].size(), 2u);
    // Extents are indexed by column and then row, the reverse of the taken entries. They come from
    // the spans, not the cell boxes: "South" starts at 120 though its cell starts at 100, and "12"
    // ends at 250 + 10 = 260.
    EXPECT_EQ(facts.column_text[0][1].x0, 120);
    EXPECT_EQ(facts.column_text[1][0].x1, 260);
}

}  // namespace table_evidence_test
}  // namespace zarn::pdf
