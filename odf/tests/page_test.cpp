#include "odf/src/page.h"

#include "odf/src/limits.h"
#include "odf/tests/ods_sheets.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zarn::odf {
namespace page_test {

OdtRun run(std::string text, std::optional<bool> bold = std::nullopt) {
    OdtRun out;
    out.text = std::move(text);
    out.bold = bold;
    return out;
}

OdtParagraph paragraph(std::vector<OdtRun> runs) {
    OdtParagraph out;
    out.runs = std::move(runs);
    return out;
}

OdfCell cell(std::string text, std::uint64_t col_span = 1) {
    OdfCell out;
    out.text = std::move(text);
    out.col_span = col_span;
    return out;
}

testing::SheetCell sheet_cell(std::string text, std::uint64_t column, std::uint64_t repeat = 1,
                              std::uint64_t col_span = 1) {
    return testing::SheetCell{std::move(text), column, repeat, col_span};
}

OdfDocument with_body(OdfBody body) {
    OdfDocument document;
    document.body = std::move(body);
    return document;
}

struct SpanAt {
    std::string text;
    double x;
    double y;
    bool operator==(const SpanAt&) const = default;
};

std::vector<SpanAt> spans_at(const std::vector<core::TextSpan>& spans) {
    std::vector<SpanAt> out;
    for (const core::TextSpan& span : spans)
        out.push_back({span.text, span.x, span.y});
    return out;
}

std::vector<double> baselines(const std::vector<core::TextLine>& lines) {
    std::vector<double> out;
    for (const core::TextLine& line : lines)
        out.push_back(line.baseline);
    return out;
}

// The text document's units in page order: blocks, then footnotes, then
// endnotes; a table row without text takes no line number.
TEST(OdfPage, TextDocumentUnits) {
    OdtBody body;
    body.blocks.push_back(paragraph({run("Bold", true), run(" plain")}));
    body.blocks.push_back(OdtTable{{{cell(""), cell("x"), cell("")}, {cell(""), cell("")}, {cell("a"), cell("b")}}});
    body.blocks.push_back(OdtList{{{paragraph({run("item one")})}, {}, {paragraph({run("item two")})}}});
    body.notes.footnotes.push_back(paragraph({run("foot")}));
    body.notes.endnotes.push_back(paragraph({run("end")}));
    const OdfDocument document = with_body(std::move(body));

    EXPECT_EQ(odf_page_text(document, 0), "Bold plain\n\tx\na\tb\nitem one\nitem two\nfoot\nend");
    const auto lines = odf_page_lines(document, 0);
    EXPECT_EQ(baselines(lines), (std::vector<double>{0, 1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(lines[0].spans.size(), 2u);
    EXPECT_TRUE(lines[0].spans[0].is_bold);
    EXPECT_FALSE(lines[0].spans[1].is_bold);
    // The row keeps its empty cells as spans, all at x 0.
    EXPECT_EQ(spans_at(lines[1].spans), (std::vector<SpanAt>{{"", 0, 1}, {"x", 0, 1}, {"", 0, 1}}));
    EXPECT_EQ(odf_page_spans(document, 0).size(), 2u + 3u + 2u + 4u);
    EXPECT_EQ(odf_page_spans(document, 0)[5].y, 2);  // "a": the empty row took no number

    const auto tables = odf_page_tables(document, 0);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].rows.size(), 3u);
    EXPECT_EQ(tables[0].num_columns, 3u);
    EXPECT_EQ(tables[0].header_row_count, 0u);
}

// A value stays in its grid column: the columns before it and between cells
// are empty fields and empty table cells, from column A. A spanning cell
// owns the columns it covers. Lines and spans keep ordinals among the cells
// with text, and rows count their copies.
TEST(OdfPage, SheetCellsKeepTheirColumns) {
    OdsSheet sheet;
    testing::add_row(sheet, {sheet_cell("C", 2)}, 1, 0);
    testing::add_row(sheet, {sheet_cell("AB", 0, 1, 2), sheet_cell("C", 2), sheet_cell("E", 4)}, 1, 1);
    testing::add_row(sheet, {sheet_cell("r", 1, 2)}, 2, 2);
    const OdfDocument document = with_body(std::vector<OdsSheet>{sheet});

    EXPECT_EQ(odf_page_text(document, 0), "\t\tC\nAB\t\tC\t\tE\n\tr\tr\n\tr\tr");

    const auto lines = odf_page_lines(document, 0);
    EXPECT_EQ(baselines(lines), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(spans_at(odf_page_spans(document, 0)),
              (std::vector<SpanAt>{{"C", 0, 0},
                                   {"AB", 0, 1},
                                   {"C", 1, 1},
                                   {"E", 2, 1},
                                   {"r", 0, 2},
                                   {"r", 1, 2},
                                   {"r", 0, 3},
                                   {"r", 1, 3}}));

    const auto tables = odf_page_tables(document, 0);
    ASSERT_EQ(tables.size(), 1u);
    const auto& rows = tables[0].rows;
    ASSERT_EQ(rows.size(), 4u);
    auto texts = [](const core::PageTableRow& row) {
        std::vector<std::string> out;
        for (const auto& c : row.cells)
            out.push_back(c.text);
        return out;
    };
    EXPECT_EQ(texts(rows[0]), (std::vector<std::string>{"", "", "C"}));
    // No filler under the span: AB covers A and B, C is the next cell.
    EXPECT_EQ(texts(rows[1]), (std::vector<std::string>{"AB", "C", "", "E"}));
    EXPECT_EQ(rows[1].cells[0].col_span, 2u);
    EXPECT_EQ(texts(rows[2]), (std::vector<std::string>{"", "r", "r"}));
    EXPECT_EQ(rows[3].cells, rows[2].cells);
    std::vector<std::uint64_t> source_rows;
    for (const auto& row : rows)
        source_rows.push_back(row.source_row.value_or(0));
    EXPECT_EQ(source_rows, (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(tables[0].num_columns, 5u);
}

// A cell spanning rows owns its column in the rows below: they get no empty
// cell there, so a consumer that lays out cells by their spans finds C in
// column C. A repeated row below the span gets it in its first copies only.
TEST(OdfPage, SheetRowSpansOwnTheColumnsBelow) {
    OdsSheet sheet;
    testing::SheetCell down = sheet_cell("A", 0);
    down.row_span = 3;
    testing::add_row(sheet, {down, sheet_cell("B", 1)}, 1, 0);
    testing::add_row(sheet, {sheet_cell("C", 2)}, 3, 1);
    const auto tables = odf_page_tables(with_body(std::vector<OdsSheet>{sheet}), 0);
    ASSERT_EQ(tables.size(), 1u);
    std::vector<std::vector<std::string>> texts;
    for (const auto& row : tables[0].rows) {
        texts.emplace_back();
        for (const auto& cell : row.cells)
            texts.back().push_back(cell.text);
    }
    EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{{"A", "B"}, {"", "C"}, {"", "C"}, {"", "", "C"}}));
}

// Rows are placed by their sheet rows: a span from above covers the empty
// rows below it, which stay as rows without cells, and not the row after
// them, where x, y and z keep columns A, C and D. A long run of empty rows
// is left out, the row numbers telling the gap, and a span into it counts
// only the rows the table keeps.
TEST(OdfPage, SheetRowSpansOverEmptyRows) {
    struct Case {
        std::string_view name;
        std::uint64_t tall_rows;    // row span of "Tall" in row 1
        std::uint64_t next_row;     // zero-based sheet row of the next stored row
        std::vector<std::vector<std::string>> texts;
        std::vector<std::uint64_t> source_rows;
        std::uint64_t tall_span;    // in the table
    };
    const std::uint64_t far = limits::ods_max_kept_empty_rows + 2;
    const Case cases[] = {
        {"a span over two empty rows", 3, 3, {{"Tall", "B"}, {}, {}, {"x", "", "y", "z"}}, {1, 2, 3, 4}, 3},
        {"an empty row past the span", 2, 3, {{"Tall", "B"}, {}, {}, {"x", "", "y", "z"}}, {1, 2, 3, 4}, 2},
        {"a span into a run too long to keep", 5, far, {{"Tall", "B"}, {"x", "", "y", "z"}}, {1, far + 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OdsSheet sheet;
        testing::SheetCell tall = sheet_cell("Tall", 0);
        tall.row_span = c.tall_rows;
        testing::add_row(sheet, {tall, sheet_cell("B", 1)}, 1, 0);
        testing::add_row(sheet, {sheet_cell("x", 0), sheet_cell("y", 2), sheet_cell("z", 3)}, 1, c.next_row);
        const auto tables = odf_page_tables(with_body(std::vector<OdsSheet>{sheet}), 0);
        ASSERT_EQ(tables.size(), 1u);
        std::vector<std::vector<std::string>> texts;
        std::vector<std::uint64_t> source_rows;
        for (const auto& row : tables[0].rows) {
            texts.emplace_back();
            for (const auto& cell : row.cells)
                texts.back().push_back(cell.text);
            source_rows.push_back(row.source_row.value_or(0));
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(source_rows, c.source_rows);
        EXPECT_EQ(tables[0].rows[0].cells[0].row_span, c.tall_span);
    }
}

// A sheet without rows is still a page, with nothing on it.
// Comments stand apart from the page's text: a paragraph or cell gives only
// its own text, and a paragraph kept for its comment alone gives no line.
TEST(OdfPage, CommentsAreNotPageText) {
    OdtParagraph commented = paragraph({run("Text.")});
    commented.comments.push_back(OdfComment{"Ann", "2024-01-02", "remark"});
    OdtParagraph only_comment;
    only_comment.comments.push_back(OdfComment{"Ann", std::nullopt, "alone"});
    OdfCell commented_cell = cell("cell");
    commented_cell.comments.push_back(OdfComment{"Ann", std::nullopt, "on cell"});
    OdtBody body;
    body.blocks.push_back(commented);
    body.blocks.push_back(only_comment);
    body.blocks.push_back(OdtTable{{{commented_cell}}});
    const OdfDocument text = with_body(std::move(body));
    EXPECT_EQ(odf_page_text(text, 0), "Text.\ncell");
    EXPECT_EQ(baselines(odf_page_lines(text, 0)), (std::vector<double>{0, 1}));

    OdsSheet sheet = testing::one_row_sheet({testing::SheetCell{"cell", 0, 1, 1, 1, commented_cell.comments}});
    sheet.comments.push_back(OdfComment{"Ann", std::nullopt, "on an empty cell"});
    const OdfDocument sheets = with_body(std::vector<OdsSheet>{sheet});
    EXPECT_EQ(odf_page_text(sheets, 0), "cell");
    EXPECT_EQ(spans_at(odf_page_spans(sheets, 0)), (std::vector<SpanAt>{{"cell", 0, 0}}));
}

// The place of a commented cell in its sheet's table counts the cells that
// fill the gaps before it, and only the first copy of a repeated row or cell
// is placed.
TEST(OdfPage, SheetCommentPlaces) {
    testing::SheetCell commented = sheet_cell("x", 3, 2);
    commented.comments.push_back(OdfComment{"Ann", std::nullopt, "on x"});
    OdsSheet sheet;
    testing::add_row(sheet, {sheet_cell("a", 0)}, 1);
    testing::add_row(sheet, {sheet_cell("b", 1), commented}, 3);
    std::vector<OdsCommentPlace> places;
    const std::vector<core::PageTable> tables = odf_sheet_tables(sheet, places);
    ASSERT_EQ(tables.size(), 1u);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].comments, ods_cell_view(sheet, sheet.rows[1].cells[1]).comments);
    EXPECT_EQ(places[0].row, 1u);
    EXPECT_EQ(places[0].cell, 3u);  // empty A, "b", empty C, then "x"
    ASSERT_GT(tables[0].rows[1].cells.size(), 3u);
    EXPECT_EQ(tables[0].rows[1].cells[3].text, "x");
    std::vector<OdsCommentPlace> unused;
    EXPECT_EQ(odf_sheet_tables(sheet, unused), odf_page_tables(with_body(std::vector<OdsSheet>{sheet}), 0));
}

TEST(OdfPage, SheetWithoutRows) {
    const OdfDocument document = with_body(std::vector<OdsSheet>{OdsSheet{}, OdsSheet{}});
    EXPECT_EQ(odf_page_text(document, 1), "");
    EXPECT_TRUE(odf_page_lines(document, 1).empty());
    EXPECT_TRUE(odf_page_spans(document, 1).empty());
    EXPECT_TRUE(odf_page_tables(document, 1).empty());
    EXPECT_EQ(odf_metadata(document).page_count, 2u);
}

TEST(OdfPage, SlideParagraphsAndNotes) {
    struct Case {
        const char* name;
        OdpSlide slide;
        std::string text;
        std::vector<SpanAt> spans;
    };
    const Case cases[] = {
        {"paragraphs and notes", OdpSlide{{{"A", 1}, {"B", 0}}, "N"}, "A\nB\nN", {{"A", 0, 0}, {"B", 0, 1}, {"N", 0, 2}}},
        // An empty paragraph keeps its index, so the ones after it do too.
        {"empty paragraph between", OdpSlide{{{"A", 0}, {"", 0}, {"B", 0}}, std::nullopt}, "A\nB",
         {{"A", 0, 0}, {"B", 0, 2}}},
        {"notes alone", OdpSlide{{}, "N"}, "N", {{"N", 0, 0}}},
        {"empty notes", OdpSlide{{{"A", 0}}, ""}, "A", {{"A", 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OdfDocument document = with_body(std::vector<OdpSlide>{OdpSlide{}, c.slide});
        EXPECT_EQ(odf_page_text(document, 1), c.text);
        EXPECT_EQ(spans_at(odf_page_spans(document, 1)), c.spans);
        std::vector<double> expected_baselines;
        for (const SpanAt& span : c.spans)
            expected_baselines.push_back(span.y);
        EXPECT_EQ(baselines(odf_page_lines(document, 1)), expected_baselines);
        EXPECT_TRUE(odf_page_tables(document, 1).empty());
    }
}

// The page count replaces whatever meta.xml said; the rest is copied.
TEST(OdfPage, MetadataPageCount) {
    OdfDocument text{};
    text.metadata.title = "T";
    text.metadata.page_count = 7;
    EXPECT_EQ(odf_metadata(text).page_count, 1u);
    EXPECT_EQ(odf_metadata(text).title, "T");
    const OdfDocument slides = with_body(std::vector<OdpSlide>(3));
    EXPECT_EQ(odf_metadata(slides).page_count, 3u);
}

}  // namespace page_test
}  // namespace zarn::odf

namespace zarn::odf {
namespace page_test {

// Pictures "a" and "b" read at opening, with their href as their bytes.
void add_read_pictures(OdfDocument& document) {
    for (const char* href : {"a", "b"}) {
        core::PageImage image;
        image.data.assign(href, href + 1);
        document.image_of_href.emplace(href, document.images.size());
        document.images.push_back(std::move(image));
    }
}

std::string page_image_bytes(const OdfDocument& document, std::uint64_t index) {
    std::string bytes;
    for (const core::PageImage& image : odf_page_images(document, index))
        bytes.append(image.data.begin(), image.data.end());
    return bytes;
}

TEST(OdfPage, PicturesOfEachPage) {
    {
        SCOPED_TRACE("sheets: each sheet its drawings, each once, unread ones left out");
        OdsSheet first;
        first.image_refs = {"b", "gone", "b", "a"};
        OdfDocument document = with_body(std::vector<OdsSheet>{first, OdsSheet{}});
        add_read_pictures(document);
        EXPECT_EQ(page_image_bytes(document, 0), "ba");
        EXPECT_EQ(page_image_bytes(document, 1), "");
    }
    {
        SCOPED_TRACE("slides");
        OdpSlide first;
        first.images = {{"a", 0}};
        OdpSlide second;
        second.images = {{"b", 0}, {"a", 1}};
        OdfDocument document = with_body(std::vector<OdpSlide>{first, second});
        add_read_pictures(document);
        EXPECT_EQ(page_image_bytes(document, 0), "a");
        EXPECT_EQ(page_image_bytes(document, 1), "ba");
    }
    {
        SCOPED_TRACE("the text document: every picture");
        OdfDocument document = with_body(OdtBody{});
        add_read_pictures(document);
        EXPECT_EQ(page_image_bytes(document, 0), "ab");
    }
}

}  // namespace page_test
}  // namespace zarn::odf
