/*
 * Runs the page operations on slide records built in memory and compares what they give: slide
 * text, positioned spans, lines, tables, images and speaker notes. The records come from the
 * builders in pptx_records.h, so no ZIP or XML is read on the way. The text and notes tests walk a
 * table of cases; the span test uses one expected list twice, first for the flat spans and then
 * for the spans held by the first line. The same table content is joined differently by different
 * operations, so the separators expected in one test do not carry over to another.
 */
#include "pptx/src/page.h"
#include "pptx/tests/pptx_records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pptx {
namespace page_test {

using testing::cell;
using testing::merged_cell;
using testing::paragraph;
using testing::slide;
using testing::table_shape;
using testing::text_shape;

TEST(PptxSlideText, ParagraphsCellsAndTablesJoined) {
    struct Case {
        const char* name;
        PptxSlide slide;
        std::string expected;
    };
    // The picture carries the description "a photo", yet its case expects just "A": alt text must
    // not leak into the slide text.
    PptxShape picture;
    picture.content = PptxPicture{"rId1", "a photo"};
    const Case cases[] = {
        {"empty slide", slide({}), ""},
        {"shapes in order, no newline at the end",
         slide({text_shape({paragraph({"A"})}), text_shape({paragraph({"B"}), paragraph({"C"})})}), "A\nB\nC"},
        {"runs are never separated", slide({text_shape({paragraph({"Hel", "lo"})})}), "Hello"},
        {"paragraphs without text give no line",
         slide({text_shape({paragraph({"A"}), paragraph({""}), paragraph({}), paragraph({"B"})})}), "A\nB"},
        {"a line break stays inside its paragraph", slide({text_shape({paragraph({"a", "\n", "b"})})}), "a\nb"},
        {"pictures give nothing", slide({picture, text_shape({paragraph({"A"})})}), "A"},
        {"2 x 2 table", slide({table_shape({{cell({"a"}), cell({"b"})}, {cell({"c"}), cell({"d"})}})}),
         "a\tb\nc\td"},
        {"merged continuation cells leave no tab",
         slide({table_shape({{cell({"a"}), merged_cell(true)}, {cell({"c"}), merged_cell(false)}})}), "a\nc"},
        {"empty cells keep their tab", slide({table_shape({{cell({}), cell({"b"}), cell({""})}})}), "\tb\t"},
        {"paragraphs of a cell joined with a space", slide({table_shape({{cell({"x", "", "y"})}})}), "x y"},
        {"a table without rows is an empty part",
         slide({text_shape({paragraph({"A"})}), table_shape({}), text_shape({paragraph({"B"})})}), "A\n\nB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pptx_slide_text(c.slide), c.expected) << c.name;
}

// The fields of a span the page operations fill, side by side.
struct SpanView {
    std::string text;
    // Empty when the run names no typeface, which is distinct from an empty name.
    std::optional<std::string> font;
    double size;
    double x;
    // For text shapes this equals the shape's top offset in points, so all paragraphs of one shape
    // share it.
    double y;
    double width;
    bool bold;
    bool italic;
    // Compares the doubles exactly. That works here because the EMU values divide evenly: 914,400
    // / 12,700 is 72 with no remainder.
    bool operator==(const SpanView&) const = default;
};

// Copies the compared fields out of the spans, in order, so that two whole lists can be checked
// with one EXPECT_EQ. Other fields of a span are not covered by that check.
std::vector<SpanView> views(const std::vector<core::TextSpan>& spans) {
    std::vector<SpanView> out;
    for (const core::TextSpan& span : spans)
        out.push_back(
            {span.text, span.font_name.get(), span.font_size, span.x, span.y, span.width, span.is_bold,
             span.is_italic});
    return out;
}

// Spans are not laid out within their shape: "Big", "plain" and "next" all report the shape's own
// corner and full width, 72, 100 and 200, although they follow each other on the slide. Text from
// a table has no position of its own and reports zeros.
TEST(PptxSlideSpans, TextShapesAtTheirCornerTableTextAtTheOrigin) {
    PptxParagraph styled = paragraph({"Big", "", "plain"});
    // Run 1 is empty and must give no span, so the three runs of this paragraph become two spans.
    // The styles sit on runs 0 and 2 to show that dropping the middle run does not shift them.
    styled.runs[0].font_size = 18.0;
    styled.runs[0].typeface = "Serif";
    styled.runs[0].bold = true;
    styled.runs[2].italic = true;
    // 914,400 EMU is an inch, 72 points; 1,270,000 EMU is 100 points.
    const PptxSlide page = slide({text_shape({styled, paragraph({""}), paragraph({"next"})}, 914'400, 1'270'000,
                                             2'540'000),
                                  table_shape({{merged_cell(true), cell({"cell", "two"})}})});
    // The width is 2,540,000 / 12,700 = 200 points. Runs without a size come out as 12 points. The
    // text "hidden" of the merged cell is absent, and the two paragraphs of the other cell stay
    // separate spans.
    const std::vector<SpanView> expected = {
        {"Big", "Serif", 18.0, 72.0, 100.0, 200.0, true, false},
        {"plain", std::nullopt, 12.0, 72.0, 100.0, 200.0, false, true},
        {"next", std::nullopt, 12.0, 72.0, 100.0, 200.0, false, false},
        {"cell", std::nullopt, 12.0, 0, 0, 0, false, false},
        {"two", std::nullopt, 12.0, 0, 0, 0, false, false},
    };
    EXPECT_EQ(views(pptx_slide_spans(page)), expected);

    // One line per paragraph with text, holding that paragraph's spans.
    const std::vector<core::TextLine> lines = pptx_slide_lines(page);
    // Must stop the test on a mismatch, because the loop below indexes two vectors of four
    // elements by line number. The paragraph holding one empty run gives no line, which leaves
    // "Big"/"plain", "next", "cell" and "two".
    ASSERT_EQ(lines.size(), 4u);
    const std::vector<std::size_t> spans_per_line = {2, 1, 1, 1};
    const std::vector<double> baselines = {100.0, 100.0, 0, 0};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].spans.size(), spans_per_line[i]) << i;
        EXPECT_EQ(lines[i].baseline, baselines[i]) << i;
        EXPECT_FALSE(lines[i].set_apart) << i;
    }
    // The first line must hold the first two entries of the flat list, so lines and spans agree on
    // content and order.
    EXPECT_EQ(views(lines[0].spans), std::vector<SpanView>(expected.begin(), expected.begin() + 2));
}

TEST(PptxSlideTables, CellsSpansAndColumnCount) {
    // In a page table the paragraphs of a cell are joined by a newline and empty ones are dropped,
    // giving "first\nsecond". The slide text joins them with a space instead.
    PptxTableCell wide = cell({"first", "", "second"});
    wide.col_span = 2;
    wide.row_span = 3;
    PptxShape picture;
    picture.content = PptxPicture{"rId1", std::nullopt};
    // The text shape and the picture come first and must not take up a table index. In the second
    // row the vertically merged cell disappears, while the empty cell stays as an empty string.
    const PptxSlide page = slide({text_shape({paragraph({"text"})}), picture,
                                  table_shape({{wide}, {cell({"a"}), merged_cell(false), cell({})}}),
                                  table_shape({})});
    const std::vector<core::PageTable> tables = pptx_slide_tables(page);
    ASSERT_EQ(tables.size(), 2u);

    core::PageTable expected;
    expected.rows = {
        {{core::PageTableCell{std::nullopt, "first\nsecond", 2, 3}}, false},
        {{core::PageTableCell{std::nullopt, "a", 1, 1}, core::PageTableCell{std::nullopt, "", 1, 1}}, false},
    };
    // Both rows lead to 2: the first through one cell spanning two columns, the second through two
    // cells of one column.
    expected.num_columns = 2;
    EXPECT_EQ(tables[0], expected);
    // A table without rows is still reported, as a default page table, so the number of tables
    // matches the number of table shapes.
    EXPECT_EQ(tables[1], core::PageTable{});
}

TEST(PptxSlideImages, BytesWithFormatAndSize) {
    // A PNG signature and its IHDR chunk: 3 x 2 pixels.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                           0,    0,   0,   3,   0,    0,    0,    2,    8, 2, 0, 0,  0,   0,   0,   0,
                                           0};
    // Matches no known image signature. Such data is passed on unchanged as Raw with a width of 0,
    // rather than being dropped or failing.
    const std::vector<std::uint8_t> unknown = {1, 2, 3};
    PptxSlide page;
    page.images = {PptxImage{png, "a chart"}, PptxImage{unknown, std::nullopt}};
    const std::vector<core::PageImage> images = pptx_slide_images(page);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].data, png);
    EXPECT_EQ(images[0].format, core::ImageFormat::Png);
    EXPECT_EQ(images[0].width, 3u);
    EXPECT_EQ(images[0].height, 2u);
    EXPECT_EQ(images[0].bits_per_component, 8);
    // The description "a chart" stays on the slide record; the page image comes back without alt
    // text.
    EXPECT_FALSE(images[0].alt_text);
    EXPECT_EQ(images[1].data, unknown);
    EXPECT_EQ(images[1].format, core::ImageFormat::Raw);
    EXPECT_EQ(images[1].width, 0u);
    // The unrecognised bytes also report 8 bits, so this value alone does not show that a header
    // was read.
    EXPECT_EQ(images[1].bits_per_component, 8);
}

// A slide without notes, a slide whose notes hold no text and an index with no slide all give
// nullopt, never an empty string.
TEST(PptxSlideNotesText, ParagraphsWithTextJoinedByNewlines) {
    PptxDocument document;
    document.slides.push_back(slide({}));
    document.slides.push_back(slide({}, {paragraph({""}), paragraph({})}));
    document.slides.push_back(slide({}, {paragraph({"Say ", "this"}), paragraph({""}), paragraph({"then that"})}));
    struct Case {
        std::uint64_t index;
        std::optional<std::string> expected;
    };
    // The document has three slides, so index 3 is the first one past the end. UINT64_MAX covers a
    // bounds check that adds one to the index: the sum would wrap to 0 and pass.
    const Case cases[] = {
        {0, std::nullopt},
        {1, std::nullopt},
        {2, "Say this\nthen that"},
        {3, std::nullopt},
        {UINT64_MAX, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pptx_slide_notes_text(document, c.index), c.expected) << c.index;
}

}  // namespace page_test
}  // namespace zarn::pptx
