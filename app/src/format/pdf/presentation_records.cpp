#include "app/src/format/pdf/presentation_records.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "core/src/warning.h"
#include "pdf/src/text/numeric.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string_view>

namespace zarn::app {

namespace {

// Unicode scalar values of the text; an ill-formed byte counts as one.
std::uint64_t scalar_count(std::string_view text) {
    std::uint64_t count = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        (void)core::next_code_point(text, position);
        ++count;
    }
    return count;
}

core::BoundingBox ordered_box(double x0, double y0, double x1, double y1) {
    return core::BoundingBox{pdf::fold_min(x0, x1), pdf::fold_min(y0, y1), pdf::fold_max(x0, x1),
                             pdf::fold_max(y0, y1)};
}

std::vector<core::Subpath> to_subpaths(const std::vector<std::vector<pdf::Point>>& source) {
    std::vector<core::Subpath> subpaths;
    subpaths.reserve(source.size());
    for (const auto& points : source) {
        core::Subpath& subpath = subpaths.emplace_back();
        subpath.reserve(points.size());
        for (const pdf::Point& point : points)
            subpath.push_back(core::Point{point.x, point.y});
    }
    return subpaths;
}

std::uint64_t point_count(const pdf::ClipPath& clip) {
    std::uint64_t count = 0;
    for (const auto& subpath : clip.subpaths)
        count += subpath.size();
    return count;
}

core::ClipFillRule clip_fill_rule(pdf::PathFillRule rule) {
    switch (rule) {
    case pdf::PathFillRule::NonZero: return core::ClipFillRule::NonZero;
    case pdf::PathFillRule::EvenOdd: return core::ClipFillRule::EvenOdd;
    }
    return core::ClipFillRule::NonZero;
}

core::FillRule fill_rule(pdf::PathFillRule rule) {
    switch (rule) {
    case pdf::PathFillRule::NonZero: return core::FillRule::NonZeroWinding;
    case pdf::PathFillRule::EvenOdd: return core::FillRule::EvenOdd;
    }
    return core::FillRule::NonZeroWinding;
}

core::PathShape shape_of(const pdf::PathShape& shape) {
    return std::visit(core::Overloaded{
                          [](const pdf::LineShape& line) {
                              return core::PathShape{core::LineShape{line.x0, line.y0, line.x1, line.y1}};
                          },
                          [](const pdf::RectShape& rect) {
                              return core::PathShape{core::RectShape{rect.x, rect.y, rect.width, rect.height}};
                          },
                          [](const pdf::PolygonShape& polygon) {
                              return core::PathShape{core::PolygonShape{
                                  to_subpaths(polygon.subpaths),
                                  polygon.even_odd ? core::FillRule::EvenOdd : core::FillRule::NonZeroWinding}};
                          },
                      },
                      shape.value);
}

// Cap and join codes outside 0..2 cannot come from the content operators,
// which ignore them; should one arrive, it paints as the default would.
core::LineCap line_cap(std::uint8_t code) {
    switch (code) {
    case 1: return core::LineCap::Round;
    case 2: return core::LineCap::ProjectingSquare;
    default: return core::LineCap::Butt;
    }
}

core::LineJoin line_join(std::uint8_t code) {
    switch (code) {
    case 1: return core::LineJoin::Round;
    case 2: return core::LineJoin::Bevel;
    default: return core::LineJoin::Miter;
    }
}

core::StrokeStyle stroke_style(const pdf::PdfStrokeStyle& stroke) {
    return core::StrokeStyle{stroke.width,      line_cap(stroke.cap), line_join(stroke.join), stroke.miter_limit,
                             stroke.dash,       stroke.dash_phase,    stroke.color.rgb,       stroke.color.alpha};
}

core::PathSegment segment_of(const pdf::PaintSegment& segment) {
    return std::visit(core::Overloaded{
                          [](const pdf::path::MoveTo& move) { return core::PathSegment{core::MoveTo{move.x, move.y}}; },
                          [](const pdf::path::LineTo& line) { return core::PathSegment{core::LineTo{line.x, line.y}}; },
                          [](const pdf::path::CurveTo& curve) {
                              return core::PathSegment{
                                  core::CurveTo{curve.x1, curve.y1, curve.x2, curve.y2, curve.x3, curve.y3}};
                          },
                          [](const pdf::path::ClosePath&) { return core::PathSegment{core::ClosePath{}}; },
                      },
                      segment.value);
}

// An edge counts as axis-parallel when either difference is below a
// millionth; a NaN coordinate makes it neither.
bool axis_parallel(const pdf::Point& from, const pdf::Point& to) {
    constexpr double tolerance = 0.000001;
    return std::fabs(to.x - from.x) < tolerance || std::fabs(to.y - from.y) < tolerance;
}

template <class Alternative>
const Alternative* segment_as(std::span<const pdf::PaintSegment> segments, std::size_t index) {
    return std::get_if<Alternative>(&segments[index].value);
}

// The single line, the closed line and the closed axis-parallel quadrilateral
// are the shapes the path items report, so they get no paint path as well.
bool is_shape_path(std::span<const pdf::PaintSegment> segments) {
    const std::size_t count = segments.size();
    if (count != 2 && count != 3 && count != 5)
        return false;
    const auto* move = segment_as<pdf::path::MoveTo>(segments, 0);
    if (!move || !segment_as<pdf::path::LineTo>(segments, 1))
        return false;
    if (count == 2)
        return true;
    if (!segment_as<pdf::path::ClosePath>(segments, count - 1))
        return false;
    if (count == 3)
        return true;
    pdf::Point corners[4] = {{move->x, move->y}};
    for (std::size_t index = 1; index < 4; ++index) {
        const auto* line = segment_as<pdf::path::LineTo>(segments, index);
        if (!line)
            return false;
        corners[index] = {line->x, line->y};
    }
    for (std::size_t index = 0; index < 4; ++index)
        if (!axis_parallel(corners[index], corners[(index + 1) % 4]))
            return false;
    return true;
}

}  // namespace

core::BoundingBox raw_span_box(const core::TextSpan& span) {
    const double x = span.x;
    const double y = span.y;
    const double size = span.font_size;
    const double turn = std::fabs(span.rotation);
    if (turn > 45 && turn < 135) {
        const double extent = span.width > 0 ? span.width : double(scalar_count(span.text)) * size * 0.6;
        return ordered_box(x, y, x - size, y + extent);
    }
    return ordered_box(x, y, x + span.width, y + size);
}

void append_raw_spans(core::Presentation& presentation, std::vector<core::TextSpan> spans,
                      std::uint64_t page_index) {
    for (core::TextSpan& span : spans) {
        core::RawSpan& raw = presentation.raw_spans.emplace_back();
        raw.bbox = raw_span_box(span);
        raw.text = std::move(span.text);
        raw.page_index = page_index;
        raw.font_name = std::move(span.font_name);
        raw.font_size = span.font_size;
        raw.is_bold = span.is_bold;
        raw.is_italic = span.is_italic;
        raw.color = span.color;
        raw.letter_spacing = span.letter_spacing;
        raw.is_superscript = span.is_superscript;
        raw.is_subscript = span.is_subscript;
        raw.char_advances = std::move(span.char_advances);
        raw.advance_scale = span.advance_scale;
        raw.char_codes = std::move(span.char_codes);
        raw.char_gids = std::move(span.char_gids);
        raw.glyph_bboxes = std::move(span.glyph_bboxes);
        raw.rotation = span.rotation;
        raw.z_index = span.z_index;
        raw.font_id = std::move(span.font_id);
        raw.font_resolution = std::move(span.font_resolution);
    }
}

void append_shapes(core::Presentation& presentation, std::span<const pdf::PathItem> items, std::uint64_t page_index,
                   core::DiagnosticsSink* diagnostics) {
    std::uint64_t clip_points = 0;
    std::uint64_t dropped = 0;
    for (const pdf::PathItem& item : items) {
        std::uint64_t item_points = 0;
        for (std::size_t index = 0; index < item.clip_paths.size(); ++index)
            item_points += point_count(item.clip_paths[index]);
        // Once one clipped item overruns the budget every later clipped item
        // goes too, so the page keeps a prefix of its clipped shapes.
        if (item_points > 0 && (dropped > 0 || item_points > max_shape_clip_points - clip_points)) {
            ++dropped;
            continue;
        }
        clip_points += item_points;

        core::PositionedShape& shape = presentation.shapes.emplace_back();
        shape.page_index = page_index;
        shape.kind = shape_of(item.shape);
        shape.stroked = item.stroked;
        shape.filled = item.filled;
        shape.line_width = item.stroke_width;
        shape.stroke_color = item.stroke_rgb;
        shape.fill_color = item.fill_rgb;
        shape.z_index = item.z_index;
        shape.fill_alpha = item.fill_alpha;
        shape.stroke_alpha = item.stroke_alpha;
        shape.active_clips.reserve(item.clip_paths.size());
        for (std::size_t index = 0; index < item.clip_paths.size(); ++index) {
            const pdf::ClipPath& clip = item.clip_paths[index];
            shape.active_clips.push_back(core::ClipPath{to_subpaths(clip.subpaths), clip_fill_rule(clip.fill_rule)});
        }
    }
    if (dropped > 0 && diagnostics) {
        core::Warning warning;
        warning.message = core::format("clip paths of the page's shapes exceed {} points; {} clipped shapes dropped",
                                       max_shape_clip_points, dropped);
        warning.kind = core::WarningKind(core::WarningKindCode::ResourceLimit);
        warning.location.page_index = page_index;
        diagnostics->warning(std::move(warning));
    }
}

void append_paint_paths(core::Presentation& presentation, std::span<const pdf::PdfPaintPath> paths,
                        std::uint64_t page_index) {
    for (const pdf::PdfPaintPath& source : paths) {
        if (is_shape_path(source.segments))
            continue;
        core::PaintPath& path = presentation.paint_paths.emplace_back();
        path.page_index = page_index;
        path.segments.reserve(source.segments.size());
        for (const pdf::PaintSegment& segment : source.segments)
            path.segments.push_back(segment_of(segment));
        if (source.fill_rule)
            path.fill = fill_rule(*source.fill_rule);
        if (source.fill_color) {
            path.fill_color = source.fill_color->rgb;
            path.fill_alpha = source.fill_color->alpha;
        }
        if (source.stroke)
            path.stroke = stroke_style(*source.stroke);
        const pdf::Matrix& m = source.ctm;
        path.ctm = core::Transform{m[0], m[1], m[2], m[3], m[4], m[5]};
        path.z_index = std::uint32_t(std::min<std::uint64_t>(source.z_index, std::numeric_limits<std::uint32_t>::max()));
    }
}

core::ImagePlacement image_placement(const core::PageImage& image, const core::BoundingBox& box,
                                     std::uint64_t asset_index, std::uint64_t page_index) {
    core::ImagePlacement placement;
    placement.page_index = page_index;
    placement.bbox = box;
    placement.asset_index = asset_index;
    placement.width = image.width;
    placement.height = image.height;
    placement.color_space = image.color_space;
    placement.z_index = image.z_index;
    placement.is_mask = image.is_mask;
    placement.mask_color = image.mask_color;
    placement.soft_mask = image.soft_mask;
    placement.soft_mask_width = image.soft_mask_width;
    placement.soft_mask_height = image.soft_mask_height;
    placement.ctm = image.ctm ? *image.ctm
                              : core::Transform{box.x_max - box.x_min, 0, 0, box.y_max - box.y_min, box.x_min,
                                                box.y_min};
    return placement;
}

}  // namespace zarn::app
