/*
 * Checks how PDF annotations turn into paint paths, from single steps up to a whole page. The
 * first tests cover the quads taken from the quad points and the z value that follows from an
 * annotation's position; the next build annotations in memory and compare the paths they give. The
 * page tests take the long way: they write a tiny PDF, open it, append the page's annotations to a
 * presentation and read back the z values and warnings. Both ways count from first_z, so a change
 * to the z scheme shows in both.
 */
#include "app/src/format/pdf/annotation_paint.h"
#include "app/src/limits.h"

#include "pdf/tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarn::app {
namespace pdf_annotation_paint_test {

using pdf::AnnotationKind;

// This is 2^31 - 1, the z of the annotation at position 0. Above it lie 2^31 values, which at 16
// per annotation is 134,217,728 steps before the cap.
constexpr std::uint32_t first_z = 2'147'483'647;

// The rectangle decides the result only when there are fewer than eight quad point numbers. The
// default is 10 wide and 10 high, which is where the fallback cases get their expected numbers.
pdf::PdfAnnotation markup(AnnotationKind kind, std::vector<double> quad_points,
                          pdf::PageRect rect = pdf::PageRect{0, 0, 10, 10}) {
    pdf::PdfAnnotation annotation;
    annotation.kind = kind;
    annotation.rect = rect;
    annotation.quad_points = std::move(quad_points);
    return annotation;
}

core::PathSegment move_to(double x, double y) { return {core::MoveTo{x, y}}; }
core::PathSegment line_to(double x, double y) { return {core::LineTo{x, y}}; }

// The default cap and join are those of underlines, strike-outs and squiggles; ink passes round
// ones. Miter limit and alpha are the same for both, so comparing the whole style pins these two
// as well.
core::StrokeStyle stroke(float width, core::Color color, core::LineCap cap = core::LineCap::Butt,
                         core::LineJoin join = core::LineJoin::Miter) {
    core::StrokeStyle style;
    style.line_width = width;
    style.line_cap = cap;
    style.line_join = join;
    style.miter_limit = 10;
    style.color = color;
    style.alpha = 255;
    return style;
}

// The corners are sorted by height, the first two form the bottom edge and the last two the top
// edge, and each pair is then put in x order. Top edge first, (0,2) (4,2) (0,0) (4,0), sorts to
// (0,0) (4,0) (0,2) (4,2) and comes out as lower left, lower right, upper right, upper left.
TEST(AnnotationQuads, CornersInOrderWhateverTheWritingOrder) {
    using Quad = AnnotationQuad;
    struct Case {
        const char* name;
        std::vector<double> numbers;
        std::vector<Quad> quads;
    };
    const Quad unit{core::Point{0, 0}, core::Point{4, 0}, core::Point{4, 2}, core::Point{0, 2}};
    // Eighteen numbers make two groups of eight, and the last two are dropped. In the one-line
    // case the lower pair stays (3,5) (1,5) and becomes (1,5) (3,5), while the upper pair stays
    // (2,5) (1,5); a sort that moved equal heights could mix the pairs.
    const std::vector<Case> cases = {
        {"lower edge first", {0, 0, 4, 0, 4, 2, 0, 2}, {unit}},
        {"top edge first, as text markup writes it", {0, 2, 4, 2, 0, 0, 4, 0}, {unit}},
        {"right to left", {4, 2, 0, 2, 4, 0, 0, 0}, {unit}},
        {"two quads and a partial group ignored",
         {0, 2, 4, 2, 0, 0, 4, 0, 10, 12, 14, 12, 10, 10, 14, 10, 99, 99},
         {unit, Quad{core::Point{10, 10}, core::Point{14, 10}, core::Point{14, 12}, core::Point{10, 12}}}},
        // Equal heights keep their order through the sort and the x pairing.
        {"all on one line", {3, 5, 1, 5, 2, 5, 1, 5}, {Quad{core::Point{1, 5}, core::Point{3, 5}, core::Point{2, 5},
                                                            core::Point{1, 5}}}},
        {"seven numbers give the rectangle", {0, 2, 4, 2, 0, 0, 4},
         {Quad{core::Point{1, 2}, core::Point{5, 2}, core::Point{5, 8}, core::Point{1, 8}}}},
        {"none give the rectangle", {},
         {Quad{core::Point{1, 2}, core::Point{5, 2}, core::Point{5, 8}, core::Point{1, 8}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The four sides of the rectangle are different numbers, so a swapped side in the fallback
        // gives a different quad.
        EXPECT_EQ(annotation_quads(markup(AnnotationKind::Highlight, c.numbers, pdf::PageRect{1, 2, 5, 8})), c.quads);
    }
}

// The base is first_z + 16 * position, held at the largest 32-bit value. The gap of 16 leaves room
// for the paths of one annotation, which count up by one from its base.
TEST(AnnotationBaseZ, SixteenApartFromTheMiddleOfTheRange) {
    struct Case {
        std::size_t position;
        std::uint32_t z;
    };
    // Position 134,217,727 gives 2,147,483,647 + 2,147,483,632 = 4,294,967,279, and the next one
    // lands exactly on the top. For 2^40 the sum needs more than 32 bits; cut down without a cap
    // it would come out as first_z again.
    const std::vector<Case> cases = {
        {0, first_z}, {1, 2'147'483'663}, {2, 2'147'483'679}, {499, first_z + 16 * 499},
        {134'217'727, 4'294'967'279}, {134'217'728, 4'294'967'295}, {std::size_t(1) << 40, 4'294'967'295},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(annotation_base_z(c.position), c.z);
    }
}

TEST(MarkupPaintPaths, HighlightIsATranslucentPolygonPerQuad) {
    struct Case {
        const char* name;
        std::optional<pdf::AnnotationColor> color;
        core::Color fill;
    };
    const std::vector<Case> cases = {
        {"yellow without a colour", std::nullopt, core::Color{255, 255, 0}},
        {"the annotation's colour", pdf::AnnotationColor{10, 20, 30}, core::Color{10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pdf::PdfAnnotation highlight =
            markup(AnnotationKind::Highlight, {0, 2, 4, 2, 0, 0, 4, 0, 0, 12, 4, 12, 0, 10, 4, 10});
        highlight.color = c.color;
        std::vector<core::PaintPath> paths = markup_paint_paths(highlight, first_z, 3);
        ASSERT_EQ(paths.size(), 2u);
        for (std::size_t j = 0; j < 2; ++j) {
            // The first quad lies between y 0 and 2, the second between 10 and 12. Both are
            // written top edge first, yet the polygon starts at the lower left corner.
            const double y = j == 0 ? 0 : 10;
            // Fields not set below stay at their defaults, so comparing the whole path also shows
            // that a highlight leaves them alone.
            core::PaintPath expected;
            expected.page_index = 3;
            expected.segments = {move_to(0, y), line_to(4, y), line_to(4, y + 2), line_to(0, y + 2),
                                 core::PathSegment{core::ClosePath{}}};
            expected.fill = core::FillRule::NonZeroWinding;
            expected.fill_color = c.fill;
            expected.fill_alpha = 80;
            expected.z_index = first_z + std::uint32_t(j);
            EXPECT_EQ(paths[j], expected);
        }
    }
}

// An underline follows the lower edge of the quad and a strike-out runs at half its height, so a
// quad from y 0 to 20 is struck at y 10. The line width follows the height too: 20 gives 1.25,
// while 10 already ends at the floor of 0.75.
TEST(MarkupPaintPaths, TextMarkupStrokesAlongTheQuad) {
    struct Case {
        const char* name;
        AnnotationKind kind;
        std::vector<double> quad_points;
        std::vector<core::PathSegment> segments;
        float width;
    };
    const std::vector<Case> cases = {
        {"underline along the bottom edge", AnnotationKind::Underline, {0, 20, 40, 20, 0, 0, 40, 0},
         {move_to(0, 0), line_to(40, 0)}, 1.25f},
        // Fewer than eight numbers: the rectangle's bottom edge.
        {"underline with seven numbers", AnnotationKind::Underline, {0, 20, 40, 20, 0, 0, 40},
         {move_to(0, 0), line_to(10, 0)}, 0.75f},
        {"strike-out through the middle", AnnotationKind::StrikeOut, {0, 20, 40, 20, 0, 0, 40, 0},
         {move_to(0, 10), line_to(40, 10)}, 1.25f},
        // Height below 1 counts as 1; the width never drops under 0.75.
        {"flat quad", AnnotationKind::StrikeOut, {0, 0, 8, 0, 0, 0, 8, 0}, {move_to(0, 0), line_to(8, 0)}, 0.75f},
        // a = 1.8; n = ceil(2.5) = 3 is raised to 4; below, above, below, above.
        {"squiggly over 10 by 10", AnnotationKind::Squiggly, {0, 10, 10, 10, 0, 0, 10, 0},
         {move_to(0, 0), line_to(2.5, -1.8), line_to(5, 1.8), line_to(7.5, -1.8), line_to(10, 1.8)}, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<core::PaintPath> paths = markup_paint_paths(markup(c.kind, c.quad_points), first_z, 0);
        ASSERT_EQ(paths.size(), 1u);
        const core::PaintPath& path = paths[0];
        ASSERT_EQ(path.segments.size(), c.segments.size());
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            SCOPED_TRACE(i);
            const auto* expected_line = std::get_if<core::LineTo>(&c.segments[i].value);
            const auto* line = std::get_if<core::LineTo>(&path.segments[i].value);
            // Squiggle points are computed, so lines are compared with a small tolerance. Other
            // segments must match exactly, and a segment of the wrong type also ends up in the
            // exact comparison, where it fails.
            if (expected_line && line) {
                EXPECT_NEAR(line->x, expected_line->x, 1e-12);
                EXPECT_NEAR(line->y, expected_line->y, 1e-12);
            } else {
                EXPECT_EQ(path.segments[i], c.segments[i]);
            }
        }
        EXPECT_EQ(path.stroke, stroke(c.width, core::Color{0, 0, 0}));
        EXPECT_EQ(path.fill, std::nullopt);
        EXPECT_EQ(path.fill_color, std::nullopt);
        EXPECT_EQ(path.fill_alpha, 255);
        EXPECT_EQ(path.ctm, core::Transform{});
        EXPECT_EQ(path.z_index, first_z);
    }
}

// The number of lines is the length over 4, rounded up: 18 / 4 = 4.5 gives 5, while 16 / 4 gives
// exactly 4. For 1e300 the quotient fits no integer type, so the bound has to apply before the
// conversion to a count.
TEST(MarkupPaintPaths, LongSquiggleWavesEveryFourUnitsWithinItsBound) {
    struct Case {
        double length;
        std::size_t lines;
    };
    const std::vector<Case> cases = {{100, 25}, {18, 5}, {16, 4}, {1e300, limits::max_squiggly_segments}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<core::PaintPath> paths =
            markup_paint_paths(markup(AnnotationKind::Squiggly, {0, 1, c.length, 1, 0, 0, c.length, 0}), first_z, 0);
        ASSERT_EQ(paths.size(), 1u);
        // The path opens with a move to the start of the wave, which makes one segment more than
        // there are lines.
        EXPECT_EQ(paths[0].segments.size(), c.lines + 1);
    }
}

TEST(MarkupPaintPaths, InkStrokesRoundAndCountedEvenWhenTooShort) {
    struct Case {
        const char* name;
        double border_width;
        float width;
    };
    const std::vector<Case> cases = {{"width 0 gives 1", 0, 1.0f}, {"own width", 2.5, 2.5f}, {"negative", -1, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pdf::PdfAnnotation ink = markup(AnnotationKind::Ink, {});
        ink.border_width = c.border_width;
        ink.color = pdf::AnnotationColor{0, 0, 255};
        // One point makes no line and an empty list has nothing to draw, so of three strokes just
        // the middle one gives a path.
        ink.ink_list = {{core::Point{7, 7}}, {core::Point{0, 0}, core::Point{1, 1}, core::Point{2, 0}}, {}};
        std::vector<core::PaintPath> paths = markup_paint_paths(ink, first_z + 16, 2);
        ASSERT_EQ(paths.size(), 1u);
        core::PaintPath expected;
        expected.page_index = 2;
        expected.segments = {move_to(0, 0), line_to(1, 1), line_to(2, 0)};
        expected.stroke = stroke(c.width, core::Color{0, 0, 255}, core::LineCap::Round, core::LineJoin::Round);
        expected.z_index = first_z + 16 + 1;  // the one-point stroke before it keeps its j
        EXPECT_EQ(paths[0], expected);
    }
}

// The quad points are valid, so the empty result comes from the kind and not from missing
// geometry.
TEST(MarkupPaintPaths, KindsDrawnByTheirAppearanceGiveNone) {
    for (AnnotationKind kind : {AnnotationKind::Stamp, AnnotationKind::Watermark, AnnotationKind::Link,
                                AnnotationKind::FreeText, AnnotationKind::Other}) {
        SCOPED_TRACE(int(kind));
        EXPECT_EQ(markup_paint_paths(markup(kind, {0, 2, 4, 2, 0, 0, 4, 0}), first_z, 0).size(), 0u);
    }
}

// The first quad already sits at the top of the range. Adding 1 for the second without a cap would
// wrap its z to 0 and put it below everything else.
TEST(MarkupPaintPaths, ZCapsAtTheTopOfTheRange) {
    std::vector<core::PaintPath> paths = markup_paint_paths(
        markup(AnnotationKind::Underline, {0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0}), 4'294'967'295u, 0);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].z_index, 4'294'967'295u);
    EXPECT_EQ(paths[1].z_index, 4'294'967'295u);
}

// A one-page file whose page has /Annots `annots`.
std::string annotated_page(const std::string& annots) {
    // The references 2 0 R and 3 0 R count on the objects being numbered from 1 in the order they
    // are added, so a new object belongs after these three.
    pdf::testing::MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " >>");
    pdf.xref_table();
    return pdf.bytes();
}

// Without /QuadPoints the highlight falls back to its rectangle and gives one path, so each
// visible highlight adds exactly one z to the expected lists.
std::string highlight(const std::string& entries = "") {
    return "<< /Subtype /Highlight /Rect [0 0 10 10] " + entries + " >>";
}

struct PagePainted {
    std::vector<std::uint32_t> path_z;
    std::size_t raw_spans = 0;
    std::vector<std::string> warnings;
};

PagePainted paint_page(const std::string& annots, bool with_presentation, AnnotationRecords records = {}) {
    auto [opened, sink] = pdf::testing::open_test_document(annotated_page(annots));
    // The function returns a value, so the fatal ASSERT macros cannot be used here; a failed check
    // is recorded and followed by an early return with an empty result.
    EXPECT_TRUE(opened.ok());
    if (!opened.ok())
        return {};
    auto page = pdf::pdf_page_handle(opened.value(), 0);
    EXPECT_TRUE(page.ok());
    if (!page.ok())
        return {};
    // Warnings from opening the file are dropped, which leaves those raised while the annotations
    // are read.
    sink->records.clear();
    core::Presentation presentation;
    // The page is the file's first, but 5 is passed as its index. The paths must carry the number
    // given by the caller.
    append_page_annotations(page.value(), 5, with_presentation ? &presentation : nullptr, records);
    PagePainted painted;
    for (const core::PaintPath& path : presentation.paint_paths) {
        EXPECT_EQ(path.page_index, 5u);
        painted.path_z.push_back(path.z_index);
    }
    painted.raw_spans = presentation.raw_spans.size();
    for (const pdf::PdfWarning& record : sink->records)
        painted.warnings.push_back(record.message);
    return painted;
}

TEST(AppendPageAnnotations, HiddenAnnotationsDrawNothingButKeepTheirPlace) {
    struct Case {
        const char* name;
        std::string annots;
        std::vector<std::uint32_t> path_z;
    };
    // In annotation flags 2 is hidden, 4 is print and 32 is no-view. A hidden annotation at
    // position 1 still uses up first_z + 16, so the one after it starts at first_z + 32.
    const std::vector<Case> cases = {
        {"hidden between two visible", "[" + highlight() + highlight("/F 2") + highlight() + "]",
         {first_z, first_z + 32}},
        {"no-view between two visible", "[" + highlight() + highlight("/F 32") + highlight() + "]",
         {first_z, first_z + 32}},
        {"print flag alone is visible", "[" + highlight("/F 4") + highlight() + "]", {first_z, first_z + 16}},
        // Annotations that give no record do not take a place.
        {"a popup takes no place", "[<< /Subtype /Popup /Rect [0 0 1 1] >> " + highlight() + "]", {first_z}},
        // A stamp without an appearance draws nothing but counts.
        {"stamp without appearance", "[<< /Subtype /Stamp /Rect [0 0 1 1] >> " + highlight() + "]",
         {first_z + 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagePainted painted = paint_page(c.annots, true);
        EXPECT_EQ(painted.path_z, c.path_z);
        EXPECT_EQ(painted.raw_spans, 0u);
        EXPECT_EQ(painted.warnings, std::vector<std::string>{});
    }
}

TEST(AppendPageAnnotations, AnnotationsAreReadWithoutTheLayerOrItsPaths) {
    // Object 9 does not exist, so trying to read it raises a warning. That warning shows the
    // annotations were read even in the cases that record no path.
    const std::string annots = "[9 0 R " + highlight() + "]";
    const std::vector<std::string> warning = {
        "annotations: failed to resolve annotation 9 0 R: invalid structure: object 9 not found in xref table"};
    struct Case {
        const char* name;
        bool with_presentation;
        AnnotationRecords records;
        std::size_t paths;
    };
    const std::vector<Case> cases = {
        {"no presentation layer", false, AnnotationRecords{}, 0},
        {"no paint records", true, AnnotationRecords{false, true}, 0},
        {"neither kind of record", true, AnnotationRecords{false, false}, 0},
        {"paint records without raw spans", true, AnnotationRecords{true, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagePainted painted = paint_page(annots, c.with_presentation, c.records);
        EXPECT_EQ(painted.path_z.size(), c.paths);
        EXPECT_EQ(painted.warnings, warning);
    }
}

// The markup of a page shares one room of segments: records are made while
// they fit, and the first that does not ends the annotation's list and
// leaves no room for the annotations after it.
TEST(PdfAnnotationPaint, MarkupStopsWhenThePageRoomIsSpent) {
    const std::vector<double> three_quads = {0, 10, 10, 10, 0, 0, 10, 0, 0, 30, 10, 30, 0, 20, 10, 20,
                                             0, 50, 10, 50, 0, 40, 10, 40};
    // After two polygons 12 - 10 = 2 segments are left, too few for the third. The room then drops
    // to 0 instead of staying at 2, which is why the underline below gets nothing although one of
    // its lines would have fitted.
    std::uint64_t room = 12;  // two highlight polygons of five segments
    EXPECT_EQ(markup_paint_paths(markup(AnnotationKind::Highlight, three_quads), first_z, 0, room).size(), 2u);
    EXPECT_EQ(room, 0u);
    EXPECT_TRUE(markup_paint_paths(markup(AnnotationKind::Underline, three_quads), first_z, 0, room).empty());

    pdf::PdfAnnotation ink = markup(AnnotationKind::Ink, {});
    // The first stroke takes 2 of the 5 segments. The second needs 4 and finds 3, so it is left
    // out whole, not cut short.
    ink.ink_list = {{{0, 0}, {1, 1}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}};
    room = 5;
    std::vector<core::PaintPath> strokes = markup_paint_paths(ink, first_z, 0, room);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].segments.size(), 2u);
    EXPECT_EQ(room, 0u);
}

}  // namespace pdf_annotation_paint_test
}  // namespace zarn::app
