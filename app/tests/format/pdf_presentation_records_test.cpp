/*
 * Checks the conversion of one page's spans, painted items, paint paths and images into the
 * records a core::Presentation collects across pages. The append functions add to what earlier
 * pages left and stamp the given page index, which is why several tests start with a record
 * already in place. Shapes and paint paths divide the painted geometry between them:
 * append_paint_paths drops a path that a shape already describes fully and keeps the others. Most
 * expectations compare whole records, so a field that is lost or changed fails the test even if no
 * line names it.
 */
#include "app/src/format/pdf/presentation_records.h"
#include "app/src/limits.h"
#include "pdf/src/content/interpreter/span_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarn::app {
namespace pdf_presentation_records_test {

// Comparisons with NaN are false, so range and tolerance checks on it fall through to their other
// branch.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The fixed origin (100, 200) and size 10 make the expected boxes below easy to work out by hand.
core::TextSpan turned_span(std::string text, double width, double rotation) {
    core::TextSpan span;
    span.text = std::move(text);
    span.x = 100;
    span.y = 200;
    span.width = width;
    span.font_size = 10;
    span.rotation = rotation;
    return span;
}

TEST(RawSpanBox, VerticalBetween45And135DegreesEitherWay) {
    struct Case {
        const char* name;
        core::TextSpan span;
        core::BoundingBox box;
    };
    // A vertical box lies left of the origin, x 90 to 100, and rises from y 200. Without a usable
    // width its length is 0.6 * 10 per character: 18 for "abc", 12 for "ab". The multibyte string
    // has nine bytes but three characters, so it also gives 18. A horizontal negative width runs
    // left, 100 - 20 = 80, and the box still lists its smaller x first. With a NaN width both
    // sides end up at 100.
    const Case cases[] = {
        {"90 degrees without width: 0.6 of the size per character", turned_span("abc", 0, 90), {90, 200, 100, 218}},
        {"90 degrees with a width", turned_span("abc", 50, 90), {90, 200, 100, 250}},
        {"-100 degrees", turned_span("abc", 0, -100), {90, 200, 100, 218}},
        {"a negative width counts characters", turned_span("ab", -5, 90), {90, 200, 100, 212}},
        {"characters, not bytes", turned_span("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 0, 90), {90, 200, 100, 218}},
        {"exactly 45 degrees is horizontal", turned_span("abc", 30, 45), {100, 200, 130, 210}},
        {"exactly 135 degrees is horizontal", turned_span("abc", 30, 135), {100, 200, 130, 210}},
        {"horizontal with a negative width", turned_span("abc", -20, 0), {80, 200, 100, 210}},
        {"a NaN rotation is horizontal", turned_span("abc", 30, nan), {100, 200, 130, 210}},
        {"a NaN width yields the other side", turned_span("abc", nan, 0), {100, 200, 100, 210}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pdf::raw_span_box(c.span), c.box);
    }
}

TEST(AppendRawSpans, EverySpanVisibleOrNotWithItsGlyphData) {
    pdf::PdfTextSpan styled;
    // Assigning through the base reference fills the text and placement part and leaves the
    // PDF-specific members at their defaults, to be set one by one below.
    static_cast<core::PlacedTextRun&>(styled) = turned_span("Hi", 12, 0);
    styled.font_name = std::make_shared<const std::string>("Times-BoldItalic");
    styled.font_id = std::make_shared<const std::string>("F1");
    styled.font_resolution = core::SharedValue(
        core::FontResolution{core::SubstitutedFont{"Foo", "Times-BoldItalic", core::FallbackReason{}}});
    styled.letter_spacing = 0.25;
    const core::SpanGlyphs glyphs{.char_advances = std::vector<double>{6, 6},
                                  .char_codes = std::vector<std::uint8_t>{72, 105},
                                  .char_gids = std::vector<std::uint16_t>{43, 76},
                                  .glyph_bboxes = std::vector<core::BoundingBox>{{0, 0, 5, 7}, {0, 0, 3, 7}}};
    styled.glyphs = core::GlyphLists(glyphs);
    styled.advance_scale = 0.001;
    styled.space_width = 2.5;
    styled.color = core::Color{0, 0, 255};
    styled.z_index = 17;
    styled.mcid = 3;
    styled.is_superscript = true;
    pdf::PdfTextSpan hidden;
    static_cast<core::PlacedTextRun&>(hidden) = turned_span("ocr", 20, 0);
    hidden.is_invisible = true;
    hidden.is_subscript = true;
    hidden.alpha = 77;
    // Shares the reader's name strings with the span before it.
    pdf::PdfTextSpan same_font = styled;
    // Dropping the glyph lists shows that sharing a font with the previous span does not bring
    // that span's glyph data along.
    same_font.glyphs = {};

    core::Presentation presentation;
    presentation.raw_spans.emplace_back();  // from an earlier page
    append_raw_spans(presentation, {styled, same_font, hidden}, 5);

    ASSERT_EQ(presentation.raw_spans.size(), 4u);
    // Built field by field instead of copied from the input, because the two types differ. Nothing
    // here is set from the span's space_width or mcid.
    core::RawSpan expected;
    expected.text = "Hi";
    // The right edge is 100 + 12 and the top is 200 + 10, from the span's width and font size.
    expected.bbox = {100, 200, 112, 210};
    expected.page_index = 5;
    expected.font_name = core::SharedName("Times-BoldItalic");
    expected.font_size = 10;
    // The input span sets no bold or italic flag; both have to be derived from its font.
    expected.is_bold = true;
    expected.is_italic = true;
    expected.color = core::Color{0, 0, 255};
    expected.letter_spacing = 0.25;
    expected.is_superscript = true;
    expected.glyphs = core::GlyphLists(glyphs);
    expected.advance_scale = 0.001;
    expected.z_index = 17;
    expected.font_id = core::SharedName("F1");
    expected.font_resolution = styled.font_resolution;
    EXPECT_EQ(presentation.raw_spans[1], expected);

    // Spans of one font in a row share one copy of its names.
    const core::RawSpan& third = presentation.raw_spans[2];
    EXPECT_EQ(third.font_name, expected.font_name);
    // Comparing addresses proves that the string itself is shared, which equal text alone would
    // not show.
    EXPECT_EQ(&*third.font_name, &*presentation.raw_spans[1].font_name);
    EXPECT_EQ(&*third.font_id, &*presentation.raw_spans[1].font_id);
    EXPECT_TRUE(third.glyphs.empty());

    // Hidden text is kept and marked, not skipped. This span was given no font name or id, so
    // those fields stay at their defaults, and it must not inherit them from the spans before it.
    core::RawSpan invisible;
    invisible.text = "ocr";
    invisible.bbox = {100, 200, 120, 210};
    invisible.page_index = 5;
    invisible.font_size = 10;
    invisible.is_subscript = true;
    invisible.is_invisible = true;
    invisible.alpha = 77;
    EXPECT_EQ(presentation.raw_spans[3], invisible);
}

// One contour of three points. Two clips made here differ in the fill rule alone, which is enough
// to tell their order apart.
core::ClipPath triangle_clip(core::ClipFillRule rule) { return core::ClipPath{{{{0, 0}, {10, 0}, {5, 8}}}, rule}; }

// A painted item as the content run leaves it: its shape without a page or
// clip copies, and the clips it was painted under.
pdf::PathItem path_item(core::PathShape kind, std::uint32_t z_index, bool stroked, bool filled) {
    pdf::PathItem item;
    item.shape.kind = std::move(kind);
    item.shape.z_index = z_index;
    item.shape.stroked = stroked;
    item.shape.filled = filled;
    return item;
}

TEST(AppendShapes, ItemsMoveOntoThePageWithCopiesOfTheirClips) {
    pdf::PathItem line = path_item(core::PathShape{core::LineShape{1, 2, 3, 4}}, 7, true, false);
    // Each call to with yields a list with one more clip, so the order of the calls is the order
    // expected in active_clips.
    line.clip_paths = pdf::ClipPaths{}
                          .with(triangle_clip(core::ClipFillRule::NonZero))
                          .with(triangle_clip(core::ClipFillRule::EvenOdd));
    line.shape.line_width = 0.5;
    line.shape.stroke_color = core::Color{255, 0, 0};
    // A fill color is set although the line is not filled; it has to be carried over all the same.
    line.shape.fill_color = core::Color{};
    line.shape.stroke_alpha = 128;
    pdf::PathItem rect = path_item(core::PathShape{core::RectShape{10, 20, 30, 40}}, 8, true, true);
    rect.shape.line_width = 1;
    rect.shape.stroke_color = core::Color{1, 2, 3};
    rect.shape.fill_color = core::Color{4, 5, 6};
    rect.shape.fill_alpha = 64;
    // Two separate contours in one shape, to check that the grouping of points survives as well as
    // the points.
    const core::PolygonShape two_triangles{{{{0, 0}, {4, 0}, {2, 3}}, {{5, 5}, {6, 5}, {6, 6}}},
                                           core::FillRule::EvenOdd};
    pdf::PathItem polygon = path_item(core::PathShape{two_triangles}, 9, false, true);
    polygon.shape.fill_color = core::Color{9, 9, 9};

    core::Presentation presentation;
    presentation.shapes.emplace_back();  // from an earlier page
    // The braced list copies the items, so line, rect and polygon are still intact when the
    // expected records are built from them.
    append_shapes(presentation, {line, rect, polygon}, 2);
    ASSERT_EQ(presentation.shapes.size(), 4u);

    // Starting from the item's own shape states the rule: the page index and the clip copies are
    // what appending may change.
    core::PositionedShape expected_line = line.shape;
    expected_line.page_index = 2;
    expected_line.active_clips = {triangle_clip(core::ClipFillRule::NonZero),
                                  triangle_clip(core::ClipFillRule::EvenOdd)};
    EXPECT_EQ(presentation.shapes[1], expected_line);
    // This item was painted under no clip, so its active_clips must remain empty.
    core::PositionedShape expected_rect = rect.shape;
    expected_rect.page_index = 2;
    EXPECT_EQ(presentation.shapes[2], expected_rect);
    core::PositionedShape expected_polygon = polygon.shape;
    expected_polygon.page_index = 2;
    EXPECT_EQ(presentation.shapes[3], expected_polygon);
}

TEST(AppendShapes, ClipCopiesStopAtThePageBudget) {
    // Each clipped item carries a quarter of the budget; the fifth would pass it.
    const std::size_t quarter = std::size_t(limits::max_shape_clip_points / 4);
    core::ClipPath big{{std::vector<core::Point>(quarter)}, core::ClipFillRule::NonZero};
    pdf::PathItem clipped = path_item(core::PathShape{core::LineShape{}}, 0, true, false);
    clipped.clip_paths = pdf::ClipPaths{}.with(std::move(big));
    pdf::PathItem unclipped = clipped;
    unclipped.clip_paths = pdf::ClipPaths{};
    unclipped.shape.z_index = 1;

    core::Presentation presentation;
    core::DiagnosticsCollector sink;
    // The fifth item would bring the total to 5000000 and is dropped whole, not stored without its
    // clip, which would paint outside it. The unclipped item costs nothing and still gets in after
    // the limit is hit. The last clipped item is dropped too, leaving 4 + 1 shapes.
    append_shapes(presentation, {clipped, clipped, clipped, clipped, clipped, unclipped, clipped}, 6, &sink);
    ASSERT_EQ(presentation.shapes.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(presentation.shapes[i].active_clips.size(), 1u);
    // The z_index of 1 identifies the unclipped item, which closes up behind the four clipped
    // ones.
    EXPECT_EQ(presentation.shapes[4].z_index, 1u);
    EXPECT_TRUE(presentation.shapes[4].active_clips.empty());
    std::vector<core::Warning> warnings = sink.take_warnings();
    // Both dropped shapes are reported in a single warning that carries their count, not in one
    // warning each.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "clip paths of the page's shapes exceed 4000000 points; 2 clipped shapes dropped");
    EXPECT_EQ(warnings[0].kind, core::WarningKind(core::WarningKindCode::ResourceLimit));
    EXPECT_EQ(warnings[0].location.page_index, 6u);
}

// Shares its name with std::move, so calls to the library function in this file must keep their
// std:: prefix.
core::PathSegment move(double x, double y) { return {core::MoveTo{x, y}}; }
core::PathSegment line_to(double x, double y) { return {core::LineTo{x, y}}; }
// Derives three points from one pair: curve(5, 5) holds (5, 5), (6, 6) and (7, 5).
core::PathSegment curve(double x, double y) { return {core::CurveTo{x, y, x + 1, y + 1, x + 2, y}}; }
core::PathSegment close_path() { return {core::ClosePath{}}; }

TEST(AppendPaintPaths, ShapesTheItemsReportAreLeftOut) {
    // A square turned by 10 degrees about the origin.
    const double c = std::cos(10 * std::numbers::pi / 180) * 10;
    const double s = std::sin(10 * std::numbers::pi / 180) * 10;
    struct Case {
        const char* name;
        std::vector<core::PathSegment> segments;
        bool kept;
    };
    // A path is dropped when it is exactly one move and one line, closed or not, or a closed
    // four-cornered figure with edges along the axes. The tolerance is a millionth, so an offset
    // of 0.0000005 still counts as parallel. Whatever fails to match is kept, including a NaN
    // corner, an empty path and a rectangle that returns to its start by a fourth line instead of
    // a close.
    const Case cases[] = {
        {"a single line", {move(0, 0), line_to(5, 5)}, false},
        {"a line closed back", {move(0, 0), line_to(5, 5), close_path()}, false},
        {"an axis-parallel rectangle", {move(0, 0), line_to(10, 0), line_to(10, 5), line_to(0, 5), close_path()}, false},
        {"edges within a millionth of the axes",
         {move(0, 0), line_to(10, 0.0000005), line_to(10, 5), line_to(0, 5), close_path()}, false},
        {"a quadrilateral turned 10 degrees",
         {move(0, 0), line_to(c, s), line_to(c - s, s + c), line_to(-s, c), close_path()}, true},
        {"a skewed closing edge", {move(0, 0), line_to(10, 0), line_to(10, 5), line_to(1, 6), close_path()}, true},
        {"a rectangle with a NaN corner", {move(0, 0), line_to(10, 0), line_to(10, nan), line_to(0, 5), close_path()}, true},
        {"an open rectangle", {move(0, 0), line_to(10, 0), line_to(10, 5), line_to(0, 5), line_to(0, 0)}, true},
        {"a closed triangle", {move(0, 0), line_to(10, 0), line_to(5, 5), close_path()}, true},
        {"a line then a curve", {move(0, 0), line_to(5, 5), curve(6, 6)}, true},
        {"a line then another line", {move(0, 0), line_to(5, 5), line_to(6, 0)}, true},
        {"a curve", {move(0, 0), curve(5, 5)}, true},
        {"two moves", {move(0, 0), move(5, 5)}, true},
        {"a line without a move", {line_to(0, 0), line_to(5, 5)}, true},
        {"a lone move", {move(0, 0)}, true},
        {"no segments", {}, true},
    };
    // Inside the loop c is the current case and hides the cosine above, which was already used to
    // build the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::PaintPath path;
        // No stroke or fill is set, so the geometry alone decides the outcome here.
        path.segments = c.segments;
        core::Presentation presentation;
        append_paint_paths(presentation, {path}, 0);
        EXPECT_EQ(presentation.paint_paths.size(), c.kept ? 1u : 0u);
    }
}

// Shapes carry no dashes and no caps, so a dashed stroke keeps its paint
// path whatever its geometry, and so does a single line with round or
// square caps; patterns that draw solid leave the shape to the items.
TEST(AppendPaintPaths, StrokesTheShapesCannotDrawAreKept) {
    const std::vector<core::PathSegment> single_line = {move(0, 0), line_to(5, 5)};
    const std::vector<core::PathSegment> rectangle = {move(0, 0), line_to(10, 0), line_to(10, 5), line_to(0, 5),
                                                      close_path()};
    struct Case {
        const char* name;
        std::vector<core::PathSegment> segments;
        // An empty list is not the same as an absent one: it means a stroke with a solid line.
        std::optional<std::vector<float>> dashes;  // no stroke when absent
        core::LineCap cap;
        bool kept;
    };
    // {0, 0} has no gap and draws solid, so the path is dropped; {0, 2} has a gap and is kept.
    // Round caps matter for the open line, whose ends show them, but not for the closed rectangle,
    // which has no ends.
    const Case cases[] = {
        {"not stroked", single_line, std::nullopt, core::LineCap::Butt, false},
        {"solid", single_line, std::vector<float>{}, core::LineCap::Butt, false},
        {"all zero", single_line, std::vector<float>{0, 0}, core::LineCap::Butt, false},
        {"dashed", single_line, std::vector<float>{3, 2}, core::LineCap::Butt, true},
        {"dotted", single_line, std::vector<float>{0, 2}, core::LineCap::Round, true},
        {"a dashed rectangle", rectangle, std::vector<float>{3, 2}, core::LineCap::Butt, true},
        {"round caps", single_line, std::vector<float>{}, core::LineCap::Round, true},
        {"square caps", single_line, std::vector<float>{}, core::LineCap::ProjectingSquare, true},
        {"a rectangle has no caps", rectangle, std::vector<float>{}, core::LineCap::Round, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::PaintPath path;
        path.segments = c.segments;
        if (c.dashes) {
            // The style must exist before its members are written, since dereferencing an empty
            // optional is undefined. In the row without a stroke the cap is therefore never used.
            path.stroke = core::StrokeStyle{};
            path.stroke->dash_pattern = *c.dashes;
            path.stroke->line_cap = c.cap;
        }
        core::Presentation presentation;
        append_paint_paths(presentation, {path}, 0);
        EXPECT_EQ(presentation.paint_paths.size(), c.kept ? 1u : 0u);
    }
}

TEST(AppendPaintPaths, PathsMoveOntoTheirPageUnchanged) {
    core::PaintPath filled;
    // The curve keeps this path from being dropped as a line or rectangle, so the test sees what
    // happens to a stored one.
    filled.segments = {move(1, 2), curve(3, 4), close_path()};
    filled.fill = core::FillRule::EvenOdd;
    filled.fill_color = core::Color{10, 20, 30};
    filled.fill_alpha = 40;
    filled.stroke = core::StrokeStyle{2.5f, core::LineCap::Round, core::LineJoin::Bevel, 10, {3, 1}, 0.5f,
                                      core::Color{1, 2, 3}, 200};
    // The matrix must be stored beside the segments, not applied to them: the point (1, 2) stays
    // (1, 2).
    filled.ctm = core::Transform{2, 0, 0, 2, 100, 50};
    filled.z_index = 12;
    core::PaintPath stroked;
    stroked.segments = {move(0, 0), curve(1, 1)};
    stroked.stroke.emplace();
    stroked.z_index = 13;

    core::Presentation presentation;
    presentation.paint_paths.emplace_back();  // from an earlier page
    append_paint_paths(presentation, {filled, stroked}, 3);
    ASSERT_EQ(presentation.paint_paths.size(), 3u);
    // The inputs themselves become the expected records once the page index is set, so a change to
    // another compared member would show.
    filled.page_index = 3;
    stroked.page_index = 3;
    EXPECT_EQ(presentation.paint_paths[1], filled);
    EXPECT_EQ(presentation.paint_paths[2], stroked);
}

TEST(ImagePlacement, TheImageFactsAndItsMatrix) {
    core::PageImage image;
    image.width = 640;
    image.height = 480;
    image.color_space = "DeviceRGB";
    image.z_index = 9;
    image.is_mask = true;
    image.mask_color = core::Color{0, 128, 0};
    // Two mask samples match the 2 by 1 mask size, which is independent of the image's 640 by 480.
    image.soft_mask = std::vector<std::uint8_t>{0, 255};
    image.soft_mask_width = 2;
    image.soft_mask_height = 1;
    image.alpha = 90;
    // The sides are 110 - 10 = 100 and 70 - 20 = 50. With the corner (10, 20) they give the
    // fallback matrix expected below, which sends (1, 1) to (110, 70).
    const core::BoundingBox box{10, 20, 110, 70};

    core::ImagePlacement expected;
    expected.page_index = 4;
    expected.bbox = box;
    expected.asset_index = 6;
    expected.width = 640;
    expected.height = 480;
    expected.color_space = "DeviceRGB";
    expected.z_index = 9;
    expected.is_mask = true;
    expected.mask_color = core::Color{0, 128, 0};
    expected.soft_mask = std::vector<std::uint8_t>{0, 255};
    expected.soft_mask_width = 2;
    expected.soft_mask_height = 1;
    expected.alpha = 90;
    // Without a placement matrix the unit square is mapped onto the box.
    expected.ctm = core::Transform{100, 0, 0, 50, 10, 20};
    // The last two arguments are the asset index, then the page index; different values reveal a
    // swap.
    EXPECT_EQ(image_placement(image, box, 6, 4), expected);

    // A quarter turn onto the same box: (0, 0) goes to (110, 20) and (1, 1) to (10, 70). The box
    // cannot express the turn, so a matrix the image brings must win over the one derived from the
    // box.
    image.ctm = core::Transform{0, 50, -100, 0, 110, 20};
    expected.ctm = *image.ctm;
    EXPECT_EQ(image_placement(image, box, 6, 4), expected);
}

}  // namespace pdf_presentation_records_test
}  // namespace zarn::app
