/*
 * Checks how records read from a PDF page are converted into the core page types: text spans and
 * lines, tables, and images. The tests build reader records by hand, move them into the convert
 * functions and compare the results with expected values written out in full. Fields that are
 * derived rather than copied, such as the bold flag, the table column count, the ordered box
 * corners and the image format, get tables of cases. A conversion consumes its argument, so
 * whatever a test compares with later is copied out or kept separately first.
 */
#include "pdf/src/convert/page_records.h"

#include "pdf/tests/table/table_builders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf {
namespace page_records_test {

// Matching ignores ASCII case, as "BOLD" and "DIGITAL-IT" show, and accepts short style marks as
// well as whole words. The short italic mark needs its hyphen: "Digital-It" is italic, while
// "Editor" is not, although it contains the letters "it".
TEST(PageRecords, BoldAndItalicFromTheFontName) {
    struct Case {
        std::string_view name;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"Helvetica-BoldOblique", true, true},
        {"ArialMT", false, false},
        {"TimesNewRomanPS-ItalicMT", false, true},
        {"Arial Black", true, false},
        {"Foo-Bd", true, false},
        {"Editor", false, false},
        {"Digital-It", false, true},
        {"DIGITAL-IT", false, true},
        {"BOLD", true, false},
        {"-b", false, false},  // shorter than every pattern
        {"", false, false},
        {"Caf\xC3\xA9-Oblique", false, true},  // other bytes compare exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(font_name_is_bold(c.name), c.bold);
        EXPECT_EQ(font_name_is_italic(c.name), c.italic);
    }
}

// Gives the fields values that differ from one another, so that a mix-up between two of them makes
// a comparison fail. Each call allocates new name strings, so two sample spans have equal names
// but do not share them; the sharing test has to assign its own pointers.
PdfTextSpan sample_span() {
    PdfTextSpan span;
    span.text = "Word";
    span.font_name = std::make_shared<const std::string>("Times-Bold");
    span.font_id = std::make_shared<const std::string>("ABCDEF+Times-Bold");
    span.font_resolution =
        core::SharedValue(core::FontResolution{core::SubstitutedFont{"Times-Bold", "serif", {core::NotEmbedded{}}}});
    span.x = 10;
    span.y = 20;
    span.width = 30;
    span.font_size = 12;
    span.advance_scale = 0.5;
    span.rotation = 90;
    span.space_width = 3;
    span.letter_spacing = 0.25;
    span.color = core::Color{1, 2, 3};
    span.z_index = 7;
    span.mcid = 4;
    span.is_vertical = true;
    span.is_invisible = true;
    span.is_superscript = true;
    // Each list has four entries, one for each letter of "Word"; the character codes 87, 111, 114
    // and 100 are the ASCII values of W, o, r and d.
    span.glyphs = core::GlyphLists(
        core::SpanGlyphs{.char_advances = std::vector<double>{1, 2, 3, 4},
                         .char_codes = std::vector<std::uint8_t>{87, 111, 114, 100},
                         .char_gids = std::vector<std::uint16_t>{5, 6, 7, 8},
                         .glyph_bboxes = std::vector<core::BoundingBox>(4, core::BoundingBox{0, 0, 1, 1})});
    return span;
}

// The expected span is bold although the sample sets no such flag: the conversion works it out
// from the font name "Times-Bold". The sample's mcid and is_vertical have no entry in the expected
// span.
TEST(PageRecords, SpanFieldsCarryOver) {
    PdfTextSpan span = sample_span();
    core::TextSpan expected;
    expected.text = "Word";
    expected.font_name = core::SharedName("Times-Bold");
    expected.font_id = core::SharedName("ABCDEF+Times-Bold");
    // Copied from the source span, as the glyphs are below, and this has to happen before the span
    // is moved into the conversion.
    expected.font_resolution = span.font_resolution;
    expected.x = 10;
    expected.y = 20;
    expected.width = 30;
    expected.font_size = 12;
    expected.advance_scale = 0.5;
    expected.rotation = 90;
    expected.space_width = 3;
    expected.letter_spacing = 0.25;
    expected.color = core::Color{1, 2, 3};
    expected.z_index = 7;
    expected.is_bold = true;
    expected.is_invisible = true;
    expected.is_superscript = true;
    expected.glyphs = span.glyphs;
    EXPECT_EQ(convert_pdf_span(std::move(span)), expected);

    PdfTextSpan unnamed;  // a span whose font had no name record
    // Without a font name the converted name and id compare equal to nullopt, and with no name to
    // inspect both style flags stay false.
    core::TextSpan converted = convert_pdf_span(std::move(unnamed));
    EXPECT_EQ(converted.font_name, std::nullopt);
    EXPECT_EQ(converted.font_id, std::nullopt);
    EXPECT_FALSE(converted.is_bold || converted.is_italic);
}

// The set_apart flag comes from the line's own is_vertical, not from its spans. The first line
// shows this: its sample spans are vertical, the line is not, and set_apart stays false.
TEST(PageRecords, LinesKeepOrderBaselineAndColumnFlag) {
    std::vector<PdfTextLine> lines(2);
    lines[0].spans = {sample_span(), sample_span()};
    lines[0].spans[1].text = "Next";
    lines[0].baseline = 700.5;
    lines[1].spans = {sample_span()};
    lines[1].baseline = 42;
    lines[1].is_vertical = true;
    auto converted = convert_pdf_lines(std::move(lines));
    // The size checks are ASSERTs because the lines below index into the vectors; going on after a
    // wrong size would read out of bounds.
    ASSERT_EQ(converted.size(), 2u);
    ASSERT_EQ(converted[0].spans.size(), 2u);
    EXPECT_EQ(converted[0].spans[0].text, "Word");
    EXPECT_EQ(converted[0].spans[1].text, "Next");
    EXPECT_EQ(converted[0].baseline, 700.5);
    EXPECT_FALSE(converted[0].set_apart);
    EXPECT_EQ(converted[1].baseline, 42);
    EXPECT_TRUE(converted[1].set_apart);
    EXPECT_TRUE(convert_pdf_lines({}).empty());
}

// Spans of one font share its name string in the reader; the converted spans
// of a page share one name holder per font, across lines, and a font with
// the same name but another string still gets its own holder.
TEST(PageRecords, SpansOfOneFontShareOneNameAcrossLines) {
    // Two separate allocations with the same text, so sharing by pointer can be told apart from
    // equality of the text.
    auto times = std::make_shared<const std::string>("Times-Roman");
    auto other = std::make_shared<const std::string>("Times-Roman");
    std::vector<PdfTextLine> lines(2);
    lines[0].spans = {sample_span(), sample_span(), sample_span()};
    lines[0].spans[0].font_name = times;
    lines[0].spans[1].font_name = other;
    lines[0].spans[2].font_name = times;
    lines[1].spans = {sample_span()};
    lines[1].spans[0].font_name = times;
    auto converted = convert_pdf_lines(std::move(lines));
    // Dereferencing the holder gives the optional string stored inside it. Its address identifies
    // the holder, so equal addresses below prove sharing and not just equal text.
    const std::optional<std::string>* first = &*converted[0].spans[0].font_name;
    EXPECT_EQ(&*converted[0].spans[2].font_name, first);
    EXPECT_EQ(&*converted[1].spans[0].font_name, first);
    EXPECT_NE(&*converted[0].spans[1].font_name, first);
    // Holders compare by their contents: the spans from the two allocations have equal names even
    // though the line above finds different addresses.
    EXPECT_EQ(converted[0].spans[1].font_name, converted[0].spans[0].font_name);
    EXPECT_EQ(*converted[1].spans[0].font_name, std::optional<std::string>("Times-Roman"));
}

using testing::table_cell;
using testing::table_of;
using testing::table_row;

// Only the spans matter to the counting test, so the box and the text are the same for every cell.
PdfTableCell spanning_cell(std::uint64_t col_span, std::uint64_t row_span) {
    PdfTableCell cell = table_cell(0, 0, 1, 1, "x");
    cell.col_span = col_span;
    cell.row_span = row_span;
    return cell;
}

// The column count is the widest row counted in column spans, whatever the
// detector stored; the header count stops at the first row that is not one.
TEST(PageRecords, TableCountsColumnsBySpansAndLeadingHeaderRows) {
    struct Case {
        const char* name;
        std::vector<PdfTableRow> rows;
        std::uint64_t num_columns;
        std::uint64_t header_rows;
    };
    const PdfTableCell one = spanning_cell(1, 1);
    const PdfTableCell two = spanning_cell(2, 1);
    const PdfTableCell tall = spanning_cell(1, 3);
    // In the first two-row case the rows count 1+2 and 1+1+1, both 3. In the next, 2+2 = 4 beats
    // the single column of the row before. A cell three rows tall still adds one column. With
    // header, header, body, header the count stops at 2, because the last header comes after a
    // body row.
    const Case cases[] = {
        {"no rows", {}, 0, 0},
        {"spans 1+2 and 1+1+1", {table_row({one, two}), table_row({one, one, one})}, 3, 0},
        {"wider second row", {table_row({one}), table_row({two, two})}, 4, 0},
        {"row spans do not widen", {table_row({tall, one})}, 2, 0},
        {"row without cells", {PdfTableRow{}}, 0, 0},
        {"header, header, body, header",
         {table_row({one}, true), table_row({one}, true), table_row({one}), table_row({one}, true)},
         1,
         2},
        {"body first", {table_row({one}), table_row({one}, true)}, 1, 0},
        {"all headers", {table_row({one}, true), table_row({one}, true)}, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTable table = table_of(c.rows);
        table.num_columns = 99;  // not carried: recounted from the cells
        core::PageTable converted = convert_pdf_table(std::move(table));
        EXPECT_EQ(converted.num_columns, c.num_columns);
        EXPECT_EQ(converted.header_row_count, c.header_rows);
        // Rows are kept even when they add no columns: the row without cells gives 0 columns but
        // still one row.
        EXPECT_EQ(converted.rows.size(), c.rows.size());
    }
}

// Each axis is ordered on its own, and a NaN coordinate is replaced by the opposite one. For {nan,
// 650, 300, nan}, x0 becomes 300 and y1 becomes 650, so the box shrinks to the point (300, 650)
// and no NaN is passed on.
TEST(PageRecords, TableBoxesGetOrderedCorners) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        TableBox box;
        core::BoundingBox expected;
    };
    const Case cases[] = {
        {"corners swapped", {300, 700, 100, 650}, {100, 650, 300, 700}},
        {"already ordered", {100, 650, 300, 700}, {100, 650, 300, 700}},
        {"NaN takes the other corner", {nan, 650, 300, nan}, {300, 650, 300, 650}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same box goes to the only cell and, below, to the table itself, so one case checks
        // the corner order at both levels.
        PdfTable table = table_of({table_row({table_cell(c.box.x0, c.box.y0, c.box.x1, c.box.y1, "a")})});
        table.bbox = c.box;
        core::PageTable converted = convert_pdf_table(std::move(table));
        EXPECT_EQ(converted.bbox, c.expected);
        EXPECT_EQ(converted.rows[0].cells[0].bbox, c.expected);
    }
}

// The two continuation flags are set on different tables, which shows that neither leaks into the
// other flag or into the neighbouring table. The second row of the first table has no cells and
// must still come out as a row.
TEST(PageRecords, TableCellsFlagsAndOrderCarryOver) {
    PdfTableCell wide = table_cell(10, 20, 50, 40, "line one\nline two");
    wide.col_span = 2;
    wide.row_span = 3;
    PdfTable first = table_of({table_row({wide, table_cell(50, 20, 60, 40)}, true), table_row({})});
    first.may_continue_from_previous = true;
    first.kind = PdfTableKind::TextAlignment;
    first.column_boundaries = {10, 50};
    PdfTable second = table_of({table_row({table_cell(0, 0, 5, 5, "b")})});
    second.may_continue_to_next = true;

    std::vector<core::PageTable> converted = convert_pdf_tables({first, second});
    ASSERT_EQ(converted.size(), 2u);
    const core::PageTable& a = converted[0];
    EXPECT_TRUE(a.may_continue_from_previous);
    EXPECT_FALSE(a.may_continue_to_next);
    ASSERT_EQ(a.rows.size(), 2u);
    EXPECT_TRUE(a.rows[0].is_header);
    EXPECT_FALSE(a.rows[1].is_header);
    EXPECT_TRUE(a.rows[1].cells.empty());
    // The line break inside the cell text survives. The second cell was built without text or
    // spans and is expected with an empty string and spans of 1 by 1.
    const core::PageTableRow expected_row{
        {core::PageTableCell{core::BoundingBox{10, 20, 50, 40}, "line one\nline two", 2, 3},
         core::PageTableCell{core::BoundingBox{50, 20, 60, 40}, "", 1, 1}},
        true};
    EXPECT_EQ(a.rows[0], expected_row);

    const core::PageTable& b = converted[1];
    EXPECT_FALSE(b.may_continue_from_previous);
    EXPECT_TRUE(b.may_continue_to_next);
    EXPECT_EQ(b.rows[0].cells[0].text, "b");
    EXPECT_TRUE(convert_pdf_tables({}).empty());
}

// Decoded and Indirect both end up as Raw; the other four filters each keep a format of their own.
TEST(PageRecords, ImageFormatFollowsTheFilterKind) {
    struct Case {
        ImageFilterKind filter;
        core::ImageFormat format;
    };
    const Case cases[] = {
        {ImageFilterKind::Dct, core::ImageFormat::Jpeg},       {ImageFilterKind::Jpx, core::ImageFormat::Jpeg2000},
        {ImageFilterKind::Jbig2, core::ImageFormat::Jbig2},    {ImageFilterKind::Ccitt, core::ImageFormat::Ccitt},
        {ImageFilterKind::Decoded, core::ImageFormat::Raw},    {ImageFilterKind::Indirect, core::ImageFormat::Raw},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.filter));
        PdfImage image;
        image.filter = c.filter;
        EXPECT_EQ(convert_pdf_image(std::move(image)).format, c.format);
    }
}

// The image gives an origin and a size, and the box is made from the origin and origin plus size.
// The mirrored case starts at (110, 70) with size (-100, -50), so its far corner is (10, 20) and
// the corners must be swapped. With a NaN width the far x is NaN too and falls back to the
// origin's 10, while y still runs from 20 to 70.
TEST(PageRecords, ImageBoxesGetOrderedCorners) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double x, y, w, h;
        core::BoundingBox expected;
    };
    const Case cases[] = {
        {"upright", 10, 20, 100, 50, {10, 20, 110, 70}},
        {"mirrored by the matrix", 110, 70, -100, -50, {10, 20, 110, 70}},
        {"NaN width takes the origin", 10, 20, nan, 50, {10, 20, 10, 70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfImage image;
        image.x = c.x;
        image.y = c.y;
        image.w = c.w;
        image.h = c.h;
        EXPECT_EQ(convert_pdf_image(std::move(image)).bbox, c.expected);
    }
}

// The sample sizes agree with each other: 2 by 1 pixels of three 8-bit components take 6 bytes,
// and the soft mask has one byte for each pixel. The stencil is a single 1-bit pixel, held in the
// top bit of 0x80.
TEST(PageRecords, ImageFieldsCarryOverAndAltTextFollowsItsImage) {
    PdfImage masked;
    masked.data = {1, 2, 3, 4, 5, 6};
    masked.width = 2;
    masked.height = 1;
    masked.bits_per_component = 8;
    masked.color_space = "DeviceRGB";
    masked.soft_mask = std::vector<std::uint8_t>{0, 255};
    masked.soft_mask_width = 2;
    masked.soft_mask_height = 1;
    masked.ctm = core::Transform{2, 0, 0, 1, 5, 6};
    masked.z_index = 7;
    masked.mcid = 3;
    masked.is_inline = true;
    PdfImage stencil;
    stencil.data = {0x80};
    stencil.width = 1;
    stencil.height = 1;
    stencil.bits_per_component = 1;
    stencil.is_mask = true;
    stencil.mask_color = core::Color{255, 0, 0};
    stencil.alpha = 51;

    std::vector<PdfImageWithAlt> images;
    // The images are copied into the list, so masked and stencil stay intact for the comparisons
    // after the list has been moved away.
    images.push_back(PdfImageWithAlt{masked, std::string("A chart")});
    images.push_back(PdfImageWithAlt{stencil, std::nullopt});
    std::vector<core::PageImage> converted = convert_pdf_images_with_alt(std::move(images));
    ASSERT_EQ(converted.size(), 2u);
    const core::PageImage& a = converted[0];
    EXPECT_EQ(a.data, masked.data);
    EXPECT_EQ(a.width, 2u);
    EXPECT_EQ(a.height, 1u);
    EXPECT_EQ(a.color_space, "DeviceRGB");
    EXPECT_EQ(a.soft_mask, masked.soft_mask);
    EXPECT_EQ(a.soft_mask_width, 2u);
    EXPECT_EQ(a.soft_mask_height, 1u);
    EXPECT_EQ(a.ctm, masked.ctm);
    EXPECT_EQ(a.z_index, 7u);
    EXPECT_FALSE(a.is_mask);
    EXPECT_EQ(a.alt_text, std::optional<std::string>("A chart"));
    const core::PageImage& b = converted[1];
    EXPECT_TRUE(b.is_mask);
    EXPECT_EQ(b.bits_per_component, 1);
    EXPECT_EQ(b.mask_color, (core::Color{255, 0, 0}));
    EXPECT_EQ(b.alpha, 51);
    // The first image never sets alpha, so 255 is the value an image has by default; the stencil's
    // 51 must not spill over to it.
    EXPECT_EQ(a.alpha, 255);
    EXPECT_FALSE(b.alt_text.has_value());
    EXPECT_EQ(convert_pdf_images({stencil}).size(), 1u);
}

}  // namespace page_records_test
}  // namespace zarn::pdf
