/*
 * Turns a page's annotations into paint paths and text spans of its presentation. Annotations are
 * walked in the order read, and an annotation's position fixes its base z, above which its own
 * records are stacked. Stamps, links and similar kinds run their appearance content, while
 * highlights, line markup and ink are drawn here from their quads or strokes. Two allowances last
 * for the whole page: the budgets of the appearance runs, and the segment room that markup and ink
 * use up.
 */
#include "app/src/format/pdf/annotation_paint.h"

#include "app/src/format/pdf/presentation_records.h"
#include "app/src/limits.h"
#include "core/src/format.h"
#include "pdf/src/convert/annotation_appearances.h"
#include "pdf/src/document/annotation_entries.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarn::app {

namespace {

// Bases start here and rise by the step, so position 0 has 2147483647 and position 1 has
// 2147483663. An annotation's first 16 records therefore stay below the base of the next one.
constexpr std::uint64_t first_annotation_z = 2'147'483'647;
constexpr std::uint64_t annotation_z_step = 16;
constexpr std::uint64_t max_z = 4'294'967'295;

// The sum is made in 64 bits and capped before it is narrowed; a plain cast would wrap a large z
// to a small one and put the record underneath.
std::uint32_t capped_z(std::uint64_t z) { return static_cast<std::uint32_t>(std::min(z, max_z)); }

core::Color color_or(const std::optional<pdf::AnnotationColor>& color, core::Color fallback) {
    return color ? core::Color{color->red, color->green, color->blue} : fallback;
}

core::PathSegment move_to(core::Point point) { return {core::MoveTo{point.x, point.y}}; }
core::PathSegment line_to(core::Point point) { return {core::LineTo{point.x, point.y}}; }

core::Point midpoint(core::Point a, core::Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// The stroke of markup and ink records: solid, opaque, miter limit 10.
core::StrokeStyle stroke_style(double width, core::Color color, core::LineCap cap, core::LineJoin join) {
    core::StrokeStyle style;
    style.line_width = static_cast<float>(width);
    style.line_cap = cap;
    style.line_join = join;
    style.miter_limit = 10;
    style.color = color;
    return style;
}

// The height of a quad's text line, at least 1; a NaN difference is ignored.
double quad_height(const AnnotationQuad& quad) {
    // Compares the left edge with the right one. Quads are ordered lower left, lower right, upper
    // right, upper left, and the drawing functions here rely on that order.
    return std::fmax(std::fmax(std::fabs(quad[3].y - quad[0].y), std::fabs(quad[2].y - quad[1].y)), 1.0);
}

// The wave along the bottom edge: n segments alternating a below and above
// the edge (below first), n at least 4. A wave is kept to a bounded number
// of segments whatever the quad's length.
void squiggle(const AnnotationQuad& quad, double height, std::vector<core::PathSegment>& segments) {
    const double amplitude = height * 0.18;
    const core::Point d{quad[1].x - quad[0].x, quad[1].y - quad[0].y};
    // The small floor keeps the divisions for the normal from dividing by zero when both ends of
    // the edge coincide.
    const double length = std::fmax(std::hypot(d.x, d.y), 0.000001);
    // About one segment for every four units of length: an edge of 50 gives 12.5, rounded up to
    // 13.
    const double waves = std::ceil(length * 0.25);
    std::uint64_t n = 0;
    // Compared as a double before the cast, since converting a value beyond the integer's range is
    // undefined. An infinite length ends up here too.
    if (waves >= double(limits::max_squiggly_segments))
        n = limits::max_squiggly_segments;
    else if (waves > 0)
        n = static_cast<std::uint64_t>(waves);
    if (n < 5)
        n = 4;
    // The edge direction turned a quarter anticlockwise and scaled to length 1. For an edge
    // running to the right it points up, so a negative offset lies below the edge.
    const core::Point normal{-d.y / length, d.x / length};
    // One move to the start of the edge plus n lines.
    segments.reserve(n + 1);
    segments.push_back(move_to(quad[0]));
    // The wave starts on the edge itself, and each line then ends off it. With a height of 10 the
    // offsets are 1.8 below, 1.8 above, and so on, the last of them beside the far corner.
    for (std::uint64_t k = 1; k <= n; ++k) {
        const double along = double(k) / double(n);
        const double offset = k % 2 == 1 ? -amplitude : amplitude;
        segments.push_back(line_to({quad[0].x + d.x * along + normal.x * offset,
                                    quad[0].y + d.y * along + normal.y * offset}));
    }
}

core::PaintPath highlight_path(const AnnotationQuad& quad, core::Color color) {
    core::PaintPath path;
    // Follows the quad's corner order round the outline. The closing segment counts too, so a
    // highlight takes five segments of the page's room for each quad.
    path.segments = {move_to(quad[0]), line_to(quad[1]), line_to(quad[2]), line_to(quad[3]),
                     core::PathSegment{core::ClosePath{}}};
    path.fill = core::FillRule::NonZeroWinding;
    path.fill_color = color;
    path.fill_alpha = 80;
    return path;
}

core::PaintPath text_markup_path(pdf::AnnotationKind kind, const AnnotationQuad& quad, core::Color color) {
    core::PaintPath path;
    const double height = quad_height(quad);
    // Underline runs along the bottom edge, and strike-out joins the middles of the left and right
    // edges. The last branch takes whatever remains, which is Squiggly for the caller below.
    if (kind == pdf::AnnotationKind::Underline)
        path.segments = {move_to(quad[0]), line_to(quad[1])};
    else if (kind == pdf::AnnotationKind::StrikeOut)
        path.segments = {move_to(midpoint(quad[0], quad[3])), line_to(midpoint(quad[1], quad[2]))};
    else
        squiggle(quad, height, path.segments);
    // A sixteenth of the line height, but at least 0.75: a height of 24 gives 1.5, while 12 or
    // less gives 0.75.
    path.stroke = stroke_style(std::fmax(height * 0.0625, 0.75), color, core::LineCap::Butt, core::LineJoin::Miter);
    return path;
}

// Decides which of the two routes an annotation takes in append_page_annotations. A kind answered
// with false goes on to markup_paint_paths, which returns nothing for kinds it does not draw.
bool has_appearance_kind(pdf::AnnotationKind kind) {
    switch (kind) {
    case pdf::AnnotationKind::Stamp:
    case pdf::AnnotationKind::Watermark:
    case pdf::AnnotationKind::Link:
    case pdf::AnnotationKind::FreeText:
    case pdf::AnnotationKind::Other:
        return true;
    default:
        return false;
    }
}

// The appearance's paths numbered from the annotation's base z, and its
// spans lifted by it, each added only when `records` asks for its kind.
void append_appearance(pdf::PdfPage& page, const pdf::PdfAnnotation& annotation, std::uint32_t base_z,
                       std::uint64_t page_index, AnnotationRecords records, core::Presentation& presentation,
                       std::vector<pdf::PdfTextSpan>& spans, pdf::AppearanceBudgets& budgets) {
    // The content runs once for both kinds of record; what was not asked for is dropped
    // afterwards. The budgets are passed by reference, so that one allowance serves all the runs
    // of a page.
    pdf::AnnotationAppearance appearance = pdf::annotation_appearance_content(page, annotation, budgets);
    if (records.paint_paths) {
        std::uint64_t j = 0;
        for (core::PaintPath& path : appearance.paint_paths) {
            path.page_index = page_index;
            // Paths are renumbered by their order in the appearance, replacing any z they had. The
            // counter is 64 bits wide, so the sum cannot wrap before the cap.
            path.z_index = capped_z(base_z + j++);
            presentation.paint_paths.push_back(std::move(path));
        }
    }
    if (records.raw_spans)
        for (pdf::PdfTextSpan& span : appearance.spans) {
            // Unlike the paths, a span keeps its own z as an offset from the base. It is widened
            // first because the base is already at least 2147483647, and a 32-bit sum could wrap.
            span.z_index = capped_z(std::uint64_t(span.z_index) + base_z);
            spans.push_back(std::move(span));
        }
}

}  // namespace

std::vector<AnnotationQuad> annotation_quads(const pdf::PdfAnnotation& annotation) {
    const std::vector<double>& numbers = annotation.quad_points;
    // Without one full set of eight numbers, the annotation's rectangle stands in as a single
    // quad, in the same corner order.
    if (numbers.size() < 8) {
        const pdf::PageRect& r = annotation.rect;
        return {AnnotationQuad{core::Point{r.x0, r.y0}, core::Point{r.x1, r.y0}, core::Point{r.x1, r.y1},
                               core::Point{r.x0, r.y1}}};
    }
    std::vector<AnnotationQuad> quads;
    quads.reserve(numbers.size() / 8);
    // Takes complete groups of eight and ignores a remainder: 19 numbers give two quads, and the
    // last three are left out.
    for (std::size_t start = 0; start + 8 <= numbers.size(); start += 8) {
        core::Point points[4];
        for (std::size_t i = 0; i < 4; ++i)
            points[i] = {numbers[start + 2 * i], numbers[start + 2 * i + 1]};
        // Stable insertion sort by y: points of equal height keep their order.
        for (std::size_t i = 1; i < 4; ++i)
            for (std::size_t k = i; k > 0 && points[k].y < points[k - 1].y; --k)
                std::swap(points[k], points[k - 1]);
        // After the sort the first two points are the lower pair and the last two the upper pair;
        // each pair is then put in order by x. Points given as (0,10), (50,10), (0,0), (50,0) come
        // out as (0,0), (50,0), (50,10), (0,10), whatever order the document listed them in.
        const bool lower_swapped = points[1].x < points[0].x;
        const bool upper_swapped = points[3].x < points[2].x;
        quads.push_back(AnnotationQuad{lower_swapped ? points[1] : points[0], lower_swapped ? points[0] : points[1],
                                       upper_swapped ? points[2] : points[3], upper_swapped ? points[3] : points[2]});
    }
    return quads;
}

std::uint32_t annotation_base_z(std::size_t position) {
    // Positions past the cap share the top z; bounding the step count first
    // keeps the product from overflowing.
    const std::uint64_t steps = std::min<std::uint64_t>(position, max_z / annotation_z_step);
    // Position 3, for example, gives 2147483647 + 48 = 2147483695.
    return capped_z(first_annotation_z + annotation_z_step * steps);
}

std::vector<core::PaintPath> markup_paint_paths(const pdf::PdfAnnotation& annotation, std::uint32_t base_z,
                                                std::uint64_t page_index) {
    // This overload gives a lone annotation the whole page's allowance; what is left of it is
    // discarded.
    std::uint64_t room = limits::max_annotation_segments_per_page;
    return markup_paint_paths(annotation, base_z, page_index, room);
}

// The room is both input and output: each record added lowers it by its segment count, and a
// caller that passes the same variable for every annotation gets one limit across the page.
std::vector<core::PaintPath> markup_paint_paths(const pdf::PdfAnnotation& annotation, std::uint32_t base_z,
                                                std::uint64_t page_index, std::uint64_t& segment_room) {
    std::vector<core::PaintPath> paths;
    // The j-th record of the annotation sits j above its base; a record
    // whose segments do not fit ends the list.
    auto add = [&](core::PaintPath path, std::uint64_t j) {
        if (path.segments.size() > segment_room) {
            // Zeroing the room, rather than leaving the remainder, stops a later and smaller
            // record from slipping in after the gap, and tells the caller that the limit was
            // reached.
            segment_room = 0;
            return false;
        }
        segment_room -= path.segments.size();
        path.page_index = page_index;
        path.z_index = capped_z(std::uint64_t(base_z) + j);
        paths.push_back(std::move(path));
        return true;
    };
    const core::Color black{0, 0, 0};
    if (segment_room == 0)
        return paths;
    switch (annotation.kind) {
    case pdf::AnnotationKind::Highlight: {
        const std::vector<AnnotationQuad> quads = annotation_quads(annotation);
        for (std::size_t j = 0; j < quads.size(); ++j)
            if (!add(highlight_path(quads[j], color_or(annotation.color, core::Color{255, 255, 0})), j))
                break;
        break;
    }
    case pdf::AnnotationKind::Underline:
    case pdf::AnnotationKind::StrikeOut:
    case pdf::AnnotationKind::Squiggly: {
        const std::vector<AnnotationQuad> quads = annotation_quads(annotation);
        for (std::size_t j = 0; j < quads.size(); ++j)
            if (!add(text_markup_path(annotation.kind, quads[j], color_or(annotation.color, black)), j))
                break;
        break;
    }
    case pdf::AnnotationKind::Ink: {
        // A border width of zero or less, or NaN, becomes 1, so that ink stays visible.
        const double width = annotation.border_width > 0 ? annotation.border_width : 1.0;
        for (std::size_t j = 0; j < annotation.ink_list.size(); ++j) {
            // A stroke too short to draw still takes its place in the z order.
            const std::vector<core::Point>& stroke = annotation.ink_list[j];
            if (stroke.size() < 2)
                continue;
            // Tested before the path is built, so that an oversized stroke is not copied first. A
            // stroke yields one segment for each point, which makes its size the exact cost.
            if (stroke.size() > segment_room) {
                segment_room = 0;
                break;
            }
            core::PaintPath path;
            path.segments.reserve(stroke.size());
            path.segments.push_back(move_to(stroke[0]));
            for (std::size_t i = 1; i < stroke.size(); ++i)
                path.segments.push_back(line_to(stroke[i]));
            path.stroke =
                stroke_style(width, color_or(annotation.color, black), core::LineCap::Round, core::LineJoin::Round);
            // The result can be ignored, because the test above has already made sure that the
            // segments fit. The index is the stroke's place in the list: if the first of two
            // strokes has one point, the second still gets base plus 1.
            add(std::move(path), j);
        }
        break;
    }
    default:
        break;
    }
    return paths;
}

void append_page_annotations(pdf::PdfPage& page, std::uint64_t page_index, core::Presentation* presentation,
                             AnnotationRecords records) {
    // Read whatever is kept: the reading's warnings belong to the document
    // even when nothing is drawn.
    std::vector<pdf::PdfAnnotation> annotations = pdf::page_annotations(page);
    if (!presentation || (!records.paint_paths && !records.raw_spans))
        return;
    std::vector<pdf::PdfTextSpan> spans;
    pdf::AppearanceBudgets budgets;  // shared by the page's appearance runs
    std::uint64_t segment_room = limits::max_annotation_segments_per_page;
    for (std::size_t position = 0; position < annotations.size(); ++position) {
        const pdf::PdfAnnotation& annotation = annotations[position];
        // A hidden annotation still uses up its position, so the z of those after it does not
        // depend on what is shown.
        if (annotation.flags & (pdf::annotation_hidden_flag | pdf::annotation_no_view_flag))
            continue;
        const std::uint32_t base_z = annotation_base_z(position);
        if (has_appearance_kind(annotation.kind)) {
            // An annotation of these kinds without appearance content draws nothing; the continue
            // keeps it from reaching the markup code.
            if (annotation.appearance_content)
                append_appearance(page, annotation, base_z, page_index, records, *presentation, spans, budgets);
            continue;
        }
        // Markup and ink yield paths and no spans, so there is nothing to do when paths are not
        // wanted.
        if (!records.paint_paths || segment_room == 0)
            continue;
        for (core::PaintPath& path : markup_paint_paths(annotation, base_z, page_index, segment_room))
            presentation->paint_paths.push_back(std::move(path));
        // The test above skips later markup once the room is gone, so the warning is given once
        // for a page.
        if (segment_room == 0)
            pdf::annotation_warning(page, core::format("markup paint limit ({}) reached, skipping remaining",
                                                       limits::max_annotation_segments_per_page));
    }
    // Spans are gathered over all the annotations and handed on in one call, while paths went into
    // the presentation as they were made.
    if (!spans.empty())
        append_raw_spans(*presentation, std::move(spans), page_index);
}

}  // namespace zarn::app
