/*
 * Checks how a DocxDocument is turned into page text, lines, spans, tables and images, and how
 * docx_open words its failures. Most documents are put together by hand, which keeps the expected
 * results independent of the XML parser; the image test opens a real package, because image data
 * comes from its parts. No layout is computed, so a line's position is simply its number among the
 * lines that have text. The text, line and table tests share the rule that a cell covered by a
 * vertical merge adds nothing of its own.
 */
#include "docx/src/page.h"

#include "docx/src/open.h"
#include "docx/tests/convert_fixtures.h"
#include "docx/tests/docx_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::docx {
namespace page_test {

using namespace testing;

// Makes an ordinary row; the false means that it is not a header row.
DocxTableRow row_of(std::vector<DocxTableCell> cells) { return DocxTableRow{std::move(cells), false}; }

// A cell that continues a vertical merge from the row above. It carries text on purpose, so that a
// test fails if that text ever reaches the output.
DocxTableCell covered() {
    DocxTableCell cell;
    cell.v_merge = DocxVMerge::Continue;
    cell.text = "covered";
    return cell;
}

// The move iterators let assign move each element into the document instead of copying it.
DocxDocument body_of(std::vector<DocxBodyElement> body) {
    DocxDocument document;
    document.body.assign(std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
    return document;
}

TEST(DocxPage, TextOfParagraphsAndRows) {
    // Row by row this gives "a\tb", nothing, "\tx", "y" and "two\nlines". The empty first cell in
    // the third row keeps its tab so that x stays in its column, while the covered cell after y
    // adds neither text nor tab.
    DocxTable table;
    table.rows = {row_of({cell_of("a"), cell_of("b")}), row_of({cell_of(""), cell_of("")}),
                  row_of({cell_of(""), cell_of("x")}), row_of({cell_of("y"), covered()}),
                  row_of({cell_of("two\nlines")})};
    struct Case {
        const char* name;
        DocxDocument document;
        std::string expected;
    };
    // Every part holds one distinct word, so the expected text shows the order of the parts:
    // footers come last, after both kinds of notes.
    DocxDocument everywhere = body_of({element(text_paragraph("Body"))});
    everywhere.headers = {{text_paragraph("Head")}};
    everywhere.footers = {{text_paragraph("Foot")}};
    everywhere.footnotes = {DocxNote{"1", {text_paragraph("Footnote")}}};
    everywhere.endnotes = {DocxNote{"1", {text_paragraph("Endnote")}}};
    Case cases[] = {
        {"empty document", DocxDocument{}, ""},
        {"rows: all-empty row dropped, empty cell keeps its tab, covered cell has no tab, cell lines kept",
         body_of({element(text_paragraph("Hello")), element(table)}), "Hello\na\tb\n\tx\ny\ntwo\nlines"},
        {"hidden runs and empty paragraphs give no line",
         body_of({element(paragraph_of({hidden_run("gone")})), element(paragraph_of({})),
                  element(paragraph_of({text_run("a"), hidden_run("-"), text_run("b")}))}),
         "ab"},
        {"headers, body, footnotes, endnotes, footers", std::move(everywhere), "Head\nBody\nFootnote\nEndnote\nFoot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(docx_page_text(c.document), c.expected);
    }
}

TEST(DocxPage, LinesAndSpansCountOnlyItemsWithText) {
    DocxRun bold = text_run("bold");
    bold.bold = DocxToggle::On;
    bold.font_size = 12;
    bold.font_name = "Serif";
    DocxParagraph styled = paragraph_of({bold, text_run("")});
    styled.style_id = "Heading1";
    DocxTable table;
    table.rows = {row_of({cell_of(""), cell_of("")}), row_of({cell_of("c"), covered(), cell_of("")})};
    // Of these, the hidden-only paragraph, the empty paragraph and the table's all-empty first row
    // give no line and use up no number, so the three remaining lines are numbered 0, 1 and 2
    // without gaps.
    DocxDocument document = body_of({element(text_paragraph("first")), element(paragraph_of({hidden_run("x")})),
                                     element(paragraph_of({})), element(styled), element(table)});

    std::vector<core::TextLine> lines = docx_page_lines(document);
    ASSERT_EQ(lines.size(), 3u);
    const double baselines[] = {0, 1, 2};
    // The styled paragraph has its bold run and an empty one. The table row has "c" and an empty
    // cell, its covered cell giving no span.
    const std::size_t span_counts[] = {1, 2, 2};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].baseline, baselines[i]);
        EXPECT_EQ(lines[i].spans.size(), span_counts[i]);
        EXPECT_FALSE(lines[i].set_apart);
        // Spans have no horizontal place or width, and their y repeats the baseline of their line.
        for (const core::TextSpan& span : lines[i].spans) {
            EXPECT_EQ(span.y, baselines[i]);
            EXPECT_EQ(span.x, 0);
            EXPECT_EQ(span.width, 0);
            EXPECT_EQ(span.advance_scale, 1);
        }
    }
    const core::TextSpan& bold_span = lines[1].spans[0];
    EXPECT_TRUE(bold_span.is_bold);
    EXPECT_FALSE(bold_span.is_italic);
    EXPECT_EQ(bold_span.font_size, 12);
    EXPECT_EQ(bold_span.font_name.get(), std::optional<std::string>("Serif"));
    EXPECT_EQ(lines[1].spans[1].text, "");  // an empty span stays in its line
    EXPECT_EQ(lines[2].spans[0].text, "c");
    EXPECT_EQ(lines[2].spans[1].text, "");

    // The same spans as above in one flat list, 1 + 2 + 2 = 5 with the empty ones included; the
    // last belongs to the table row, hence its y of 2.
    std::vector<core::TextSpan> spans = docx_page_spans(document);
    ASSERT_EQ(spans.size(), 5u);
    EXPECT_EQ(spans[0].text, "first");
    EXPECT_FALSE(spans[0].is_bold);  // an unset bold is not bold, whatever the style
    EXPECT_EQ(spans[4].y, 2);
}

TEST(DocxPage, TablesWithSpansAndHeaderRows) {
    DocxTable table;
    // The first row spans 2 + 1 = 3 columns with two cells. In the second row the place under the
    // tall cell is held by a covered cell.
    DocxTableCell wide = cell_of("wide");
    wide.grid_span = 2;
    DocxTableCell tall = cell_of("tall");
    tall.v_merge = DocxVMerge::Restart;
    tall.row_span = 2;
    table.rows = {DocxTableRow{{wide, tall}, true}, row_of({cell_of("a"), cell_of("b"), covered()})};
    DocxDocument document = body_of({element(table), element(text_paragraph("between")), element(DocxTable{})});
    document.headers = {{text_paragraph("not a table")}};

    std::vector<core::PageTable> tables = docx_page_tables(document);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].num_columns, 3u);
    EXPECT_EQ(tables[0].header_row_count, 1u);
    ASSERT_EQ(tables[0].rows.size(), 2u);
    // The last two numbers are columns and rows spanned: wide covers 2 by 1 and tall 1 by 2.
    EXPECT_EQ(tables[0].rows[0].cells,
              (std::vector<core::PageTableCell>{{std::nullopt, "wide", 2, 1}, {std::nullopt, "tall", 1, 2}}));
    // The covered cell is left out, since the tall cell's row span already accounts for it.
    EXPECT_EQ(tables[0].rows[1].cells.size(), 2u);
    // A table without rows still gives an entry, so the tables keep their count and order.
    EXPECT_EQ(tables[1], core::PageTable{});
}

// Builds only the start of a PNG file, up to the end of its IHDR chunk: 16 + 8 + 5 + 4 = 33 bytes.
// That is enough to read the size and bit depth, but there are no pixels to decode. The length 16
// is passed explicitly because the literal contains zero bytes, at which a plain C string would
// end.
std::string png_bytes(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores numbers with the highest byte first: a width of 4 is written as 00 00 00 04.
    for (std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            png.push_back(char((value >> shift) & 0xFF));
    // The first of the five bytes is the bit depth, 8, which the image test expects back as
    // bits_per_component. The four zero bytes fill the place of the chunk's checksum.
    png += std::string("\x08\x02\0\0\0", 5) + std::string(4, '\0');
    return png;
}

TEST(DocxPage, ImagesReadOnceWithTheirSizes) {
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    // Three image relationships but only two image parts: gone.png has none, and b.bin holds bytes
    // of no known image format.
    DocxSharedBytes bytes = MiniDocx::with_document(document_xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>"))
                                .main_relationships(office_relationship("rId1", "image", "media/a.png") +
                                                    office_relationship("rId2", "image", "media/gone.png") +
                                                    office_relationship("rId3", "image", "media/b.bin"))
                                .add("word/media/a.png", png_bytes(4, 3))
                                .add("word/media/b.bin", "not an image")
                                .bytes();
    auto document = docx_open(*bytes, sink);
    ASSERT_TRUE(document.ok()) << document.error().text();
    std::vector<core::PageImage> images = docx_page_images(document.value());
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].format, core::ImageFormat::Png);
    EXPECT_EQ(images[0].width, 4u);
    EXPECT_EQ(images[0].height, 3u);
    EXPECT_EQ(images[0].bits_per_component, 8);
    EXPECT_EQ(images[0].data.size(), png_bytes(4, 3).size());
    // Data of an unknown format is still returned, as Raw with a size of 0 by 0, and without a
    // warning; only a missing part is left out of the list.
    EXPECT_EQ(images[1].format, core::ImageFormat::Raw);
    EXPECT_EQ(images[1].width, 0u);
    EXPECT_EQ(images[1].height, 0u);
    EXPECT_EQ(warning_texts(*sink).size(), 1u);  // the missing part, once
    // The check above has emptied the sink, so a second warning about gone.png would show up
    // below. Asking again must give the same number of images and stay silent.
    EXPECT_EQ(docx_page_images(document.value()).size(), 2u);
    EXPECT_TRUE(warning_texts(*sink).empty());

    // A document made by hand, with no package behind it, gives an empty list.
    DocxDocument without;
    EXPECT_TRUE(docx_page_images(without).empty());
}

TEST(DocxOpen, FailuresComeUnderItsOwnMessage) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected_prefix;
    };
    // The package is copied into a string so that it fits the same table as the plain text input.
    // Its root relationships part exists but lists nothing.
    std::string no_main = [] {
        MiniDocx docx;
        docx.add("_rels/.rels", relationships(""));
        // Named so that begin and end below come from one buffer.
        DocxSharedBytes bytes = docx.bytes();
        return std::string(bytes->begin(), bytes->end());
    }();
    const Case cases[] = {
        {"not a package", "plain text", "parsing DOCX document: opening OPC package: "},
        {"no main part", no_main,
         "parsing DOCX document: invalid DOCX structure: no officeDocument relationship in package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> input(c.bytes.begin(), c.bytes.end());
        auto document = docx_open(input, std::make_shared<core::NullDiagnostics>());
        ASSERT_FALSE(document.ok());
        // message() is the outermost context alone, while text() joins the whole chain with ": ",
        // from docx_open's own message down to the cause.
        EXPECT_EQ(document.error().message(), "parsing DOCX document");
        EXPECT_EQ(document.error().text().substr(0, c.expected_prefix.size()), c.expected_prefix);
    }
}

}  // namespace page_test
}  // namespace zarn::docx
