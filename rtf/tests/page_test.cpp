/*
 * Checks how a parsed document is turned into page data: text, lines, spans, tables, images and
 * metadata. Each test parses a small RTF string with the shared helper and hands the resulting
 * document to the rtf_page functions or rtf_metadata. The table tests carry most of the weight,
 * since cell edges, merge marks and header marks in the source have to become column spans, row
 * spans and a header count.
 */
#include "rtf/src/page.h"

#include "rtf/tests/parse_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::rtf {
namespace page_test {

using testing::parse;

// Body text, lines and spans are three views of the same paragraphs and must agree. The paragraph
// holding just hidden text stays as an empty line, which gives the doubled line break in
// "Ax\n\nB", and the table's text appears in none of the three.
TEST(RtfPage, TextLinesAndSpans) {
    RtfDocument document =
        parse("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 A{\\b\\i x}\\par{\\v hidden}\\par \\fs20 B\\par"
              "\\trowd cell\\cell\\row}");
    EXPECT_EQ(rtf_page_text(document), "Ax\n\nB");

    std::vector<core::TextLine> lines = rtf_page_lines(document);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].spans.size(), 2u);
    EXPECT_TRUE(lines[1].spans.empty());
    // Vertical positions count lines from zero, so B on the third line sits at 2.0 although the
    // line before it has no spans. Its span below has the same y.
    EXPECT_EQ(lines[2].baseline, 2.0);
    EXPECT_FALSE(lines[0].set_apart);

    std::vector<core::TextSpan> spans = rtf_page_spans(document);
    ASSERT_EQ(spans.size(), 3u);
    core::TextSpan bold;
    bold.text = "x";
    bold.font_name = core::SharedName("Arial");
    bold.font_size = 12;
    bold.is_bold = true;
    bold.is_italic = true;
    EXPECT_EQ(spans[1], bold);
    EXPECT_EQ(spans[2].y, 2.0);
    // \fs counts half points, so \fs20 is 10 points.
    EXPECT_EQ(spans[2].font_size, 10.0);
}

// In the first row \clmgf starts a merge and \clmrg continues it, so a and b become one cell "ab"
// over two columns and c stays alone. The column count of 3 comes from this widest row.
TEST(RtfPage, Tables) {
    RtfDocument document = parse(
        "{\\rtf1 \\trowd\\clmgf\\cellx1\\clmrg\\cellx2\\cellx3 a\\cell b\\cell c\\cell\\row"
        "\\trowd\\clmrg\\cellx1 d\\cell{\\v e}\\cell\\row\\trowd\\row\\pard\\par}");
    std::vector<core::PageTable> tables = rtf_page_tables(document);
    ASSERT_EQ(tables.size(), 1u);
    const core::PageTable& table = tables[0];
    EXPECT_EQ(table.num_columns, 3u);
    EXPECT_EQ(table.header_row_count, 0u);
    ASSERT_EQ(table.rows.size(), 3u);
    ASSERT_EQ(table.rows[0].cells.size(), 2u);
    EXPECT_EQ(table.rows[0].cells[0].text, "ab");
    EXPECT_EQ(table.rows[0].cells[0].col_span, 2u);
    EXPECT_EQ(table.rows[0].cells[1].text, "c");
    // A continuation mark on the first cell starts a cell; hidden text counts.
    ASSERT_EQ(table.rows[1].cells.size(), 2u);
    EXPECT_EQ(table.rows[1].cells[0].text, "d");
    EXPECT_EQ(table.rows[1].cells[1].text, "e");
    // A row without cells is kept as an empty row rather than dropped, which is why the table has
    // three rows.
    EXPECT_TRUE(table.rows[2].cells.empty());
}

// A cell covers the columns its edge passes; merges down a column become
// row spans, the covered cells leaving their rows (LibreOffice writes a
// 2x2 block as one wide cell per row, the second marked \\clvmrg).
TEST(RtfPage, CellsSitOnTheColumnsTheirEdgesName) {
    // The first row's edges 100, 200, 300 and 400 give four columns. A cell ending at 200 at the
    // start of a row passes two of them, so "block" spans 2 columns, and the \clvmrg cell below it
    // raises its row span to 2. In the last row "wide" runs from 100 to 400 and so covers 3
    // columns.
    RtfDocument document = parse(
        "{\\rtf1 \\trowd\\cellx100\\cellx200\\cellx300\\cellx400 h1\\cell h2\\cell h3\\cell h4\\cell\\row"
        "\\trowd\\clvmgf\\cellx200\\cellx300\\cellx400 block\\cell b1\\cell c1\\cell\\row"
        "\\trowd\\clvmrg\\cellx200\\cellx300\\cellx400 \\cell b2\\cell c2\\cell\\row"
        "\\trowd\\cellx100\\cellx400 x\\cell wide\\cell\\row\\pard\\par}");
    std::vector<core::PageTable> tables = rtf_page_tables(document);
    ASSERT_EQ(tables.size(), 1u);
    const core::PageTable& table = tables[0];
    EXPECT_EQ(table.num_columns, 4u);
    // Each cell is written as text/column span/row span, so one comparison covers the whole grid
    // and a failure prints it in readable form.
    std::vector<std::vector<std::string>> shape;
    for (const core::PageTableRow& row : table.rows) {
        auto& cells = shape.emplace_back();
        for (const core::PageTableCell& cell : row.cells)
            cells.push_back(cell.text + "/" + std::to_string(cell.col_span) + "/" + std::to_string(cell.row_span));
    }
    EXPECT_EQ(shape, (std::vector<std::vector<std::string>>{{"h1/1/1", "h2/1/1", "h3/1/1", "h4/1/1"},
                                                            {"block/2/2", "b1/1/1", "c1/1/1"},
                                                            {"b2/1/1", "c2/1/1"},
                                                            {"x/1/1", "wide/3/1"}}));
}

// Two results are checked apart: the mark on each row, and the count of marked rows at the top of
// the table. They differ in the "not leading" case, where the second row is marked but the count
// stays 0.
TEST(RtfPage, HeaderRowsAreTheLeadingRowsMarkedTrhdr) {
    struct Case {
        const char* name;
        const char* rtf;
        std::vector<bool> headers;  // per row
        std::uint64_t header_row_count;
    };
    const Case cases[] = {
        {"none", "\\trowd\\cellx1 a\\cell\\row\\trowd\\cellx1 b\\cell\\row", {false, false}, 0},
        {"first row", "\\trowd\\trhdr\\cellx1 a\\cell\\row\\trowd\\cellx1 b\\cell\\row", {true, false}, 1},
        {"two rows", "\\trowd\\trhdr\\cellx1 a\\cell\\row\\trowd\\trhdr\\cellx1 b\\cell\\row"
                     "\\trowd\\cellx1 c\\cell\\row",
         {true, true, false}, 2},
        // The definition repeated before \row, as Word writes it, keeps the mark.
        {"definition repeated", "\\trowd\\trhdr\\cellx1 a\\cell\\trowd\\trhdr\\cellx1\\row"
                                "\\trowd\\cellx1 b\\cell\\trowd\\cellx1\\row",
         {true, false}, 1},
        // Marked only after the cells, in the repeated definition.
        {"marked late", "\\trowd\\cellx1 a\\cell\\trowd\\trhdr\\cellx1\\row\\trowd\\cellx1 b\\cell\\row",
         {true, false}, 1},
        // A marked row after a plain one is no header of the table.
        {"not leading", "\\trowd\\cellx1 a\\cell\\row\\trowd\\trhdr\\cellx1 b\\cell\\row", {false, true}, 0},
        // A header inside a footer story leaves the body's rows alone.
        {"in a story", "{\\footer\\trowd\\trhdr\\cellx1 f\\cell\\row}\\trowd\\cellx1 a\\cell\\row", {false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trailing \pard\par puts an ordinary paragraph after the rows. Exactly one table is
        // expected in each case, so the table inside the footer must not show up beside the
        // body's.
        RtfDocument document = parse(std::string("{\\rtf1 ") + c.rtf + "\\pard\\par}");
        std::vector<core::PageTable> tables = rtf_page_tables(document);
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_EQ(tables[0].header_row_count, c.header_row_count);
        std::vector<bool> headers;
        for (const core::PageTableRow& row : tables[0].rows)
            headers.push_back(row.is_header);
        EXPECT_EQ(headers, c.headers);
    }
}

TEST(RtfPage, ImagesAndMetadata) {
    RtfDocument document = parse(
        "{\\rtf1{\\info{\\title T}{\\subject S}{\\keywords k}{\\creatim\\yr2024\\mo1\\dy31\\hr9\\min5}}{\\pict\\pngblip\\picw2\\pich3 0102}{\\pict 03}"
        "{\\pict\\jpegblip\\picwgoal150\\pichgoal300 04}}");
    std::vector<core::PageImage> images = rtf_page_images(document);
    // Three pictures are in the source but two come out: the one that names no format is left out,
    // so index 1 is the JPEG.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].format, core::ImageFormat::Png);
    // Picture data is written as hex digits, two to a byte, so "0102" is the bytes 1 and 2.
    EXPECT_EQ(images[0].data, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(images[1].format, core::ImageFormat::Jpeg);
    // This picture gives just its goal size, in twips. At 15 twips to a pixel, 150 by 300 becomes
    // 10 by 20.
    EXPECT_EQ(images[1].width, 10u);
    EXPECT_EQ(images[1].height, 20u);

    core::DocumentMetadata expected = core::metadata_with_page_count(1);
    expected.title = "T";
    expected.subject = "S";
    expected.creation_date = "2024-01-31T09:05";
    expected.properties = {{"keywords", "k"}};
    EXPECT_EQ(rtf_metadata(document), expected);
    // Empty input still parses and counts as one page with no other metadata.
    EXPECT_EQ(rtf_metadata(parse("")), core::metadata_with_page_count(1));
}

}  // namespace page_test
}  // namespace zarn::rtf
