#include "app/src/format/pdf/presentation_records.h"

#include "app/src/limits.h"
#include "core/src/format.h"
#include "core/src/warning.h"
#include "pdf/src/content/interpreter/span_box.h"
#include "pdf/src/convert/page_records.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zarn::app {

namespace {

// An edge counts as axis-parallel when either difference is below a
// millionth; a NaN coordinate makes it neither.
bool axis_parallel(const core::Point& from, const core::Point& to) {
    constexpr double tolerance = 0.000001;
    return std::fabs(to.x - from.x) < tolerance || std::fabs(to.y - from.y) < tolerance;
}

template <class Alternative>
const Alternative* segment_as(std::span<const core::PathSegment> segments, std::size_t index) {
    return std::get_if<Alternative>(&segments[index].value);
}

// The single line, the closed line and the closed axis-parallel quadrilateral
// are the shapes the path items report, so they get no paint path as well.
bool is_shape_path(std::span<const core::PathSegment> segments) {
    const std::size_t count = segments.size();
    if (count != 2 && count != 3 && count != 5)
        return false;
    const auto* move = segment_as<core::MoveTo>(segments, 0);
    if (!move || !segment_as<core::LineTo>(segments, 1))
        return false;
    if (count == 2)
        return true;
    if (!segment_as<core::ClosePath>(segments, count - 1))
        return false;
    if (count == 3)
        return true;
    core::Point corners[4] = {{move->x, move->y}};
    for (std::size_t index = 1; index < 4; ++index) {
        const auto* line = segment_as<core::LineTo>(segments, index);
        if (!line)
            return false;
        corners[index] = {line->x, line->y};
    }
    for (std::size_t index = 0; index < 4; ++index)
        if (!axis_parallel(corners[index], corners[(index + 1) % 4]))
            return false;
    return true;
}

// A shape carries no dash pattern and no line cap, so a dashed stroke, and
// a single line with round or square caps, keep their paint path even
// where their geometry is one of the shapes.
bool stroke_beyond_shapes(const core::PaintPath& path) {
    if (!path.stroke)
        return false;
    for (float length : path.stroke->dash_pattern)
        if (length > 0)
            return true;
    return path.segments.size() == 2 && path.stroke->line_cap != core::LineCap::Butt;
}

}  // namespace

void append_raw_spans(core::Presentation& presentation, std::vector<pdf::PdfTextSpan> spans,
                      std::uint64_t page_index) {
    // The first page sizes the list exactly, so a document of one page of
    // very many spans never holds a doubled buffer; later pages let it grow
    // by doubling, which over many pages peaks lower than growing it to
    // fit each page.
    std::vector<core::RawSpan>& raw_spans = presentation.raw_spans;
    const std::size_t needed = raw_spans.size() + spans.size();
    if (raw_spans.empty())
        raw_spans.reserve(needed);
    pdf::SharedNameTable names;
    for (pdf::PdfTextSpan& span : spans) {
        core::RawSpan& raw = raw_spans.emplace_back();
        raw.bbox = pdf::raw_span_box(span);
        const pdf::FontStyle style = names.style(span.font_name);
        raw.is_bold = style.bold;
        raw.is_italic = style.italic;
        raw.font_name = names.get(span.font_name);
        raw.font_id = names.get(span.font_id);
        if (span.font_key != span.font_id)
            raw.font_key = names.get(span.font_key);
        raw.page_index = page_index;
        raw.font_size = span.font_size;
        raw.is_invisible = span.is_invisible;
        raw.alpha = span.alpha;
        raw.blend_mode = span.blend_mode;
        raw.clip = std::move(span.clip);
        raw.mask_group = std::move(span.mask_group);
        // The run moves whole; of the rest the raw span keeps the names,
        // size and style, and its box stands for the placement.
        static_cast<core::TextRun&>(raw) = std::move(static_cast<core::TextRun&>(span));
    }
    // The emptied list goes now rather than with the caller's statement.
    std::vector<pdf::PdfTextSpan>().swap(spans);
}

void append_shapes(core::Presentation& presentation, std::vector<pdf::PathItem> items, std::uint64_t page_index,
                   core::DiagnosticsSink* diagnostics) {
    std::uint64_t clip_points = 0;
    std::uint64_t dropped = 0;
    for (pdf::PathItem& item : items) {
        std::uint64_t item_points = 0;
        for (std::size_t index = 0; index < item.clip_paths.size(); ++index)
            item_points += pdf::clip_point_count(item.clip_paths[index]);
        // Once one clipped item overruns the budget every later clipped item
        // goes too, so the page keeps a prefix of its clipped shapes.
        if (item_points > 0 && (dropped > 0 || item_points > limits::max_shape_clip_points - clip_points)) {
            ++dropped;
            continue;
        }
        clip_points += item_points;

        core::PositionedShape& shape = presentation.shapes.emplace_back(std::move(item.shape));
        shape.page_index = page_index;
        shape.active_clips = pdf::clone_clip_paths(item.clip_paths);
    }
    if (dropped > 0 && diagnostics) {
        core::Warning warning;
        warning.message = core::format("clip paths of the page's shapes exceed {} points; {} clipped shapes dropped",
                                       limits::max_shape_clip_points, dropped);
        warning.kind = core::WarningKind(core::WarningKindCode::ResourceLimit);
        warning.location.page_index = page_index;
        diagnostics->warning(std::move(warning));
    }
}

void append_paint_paths(core::Presentation& presentation, std::vector<core::PaintPath> paths,
                        std::uint64_t page_index) {
    for (core::PaintPath& path : paths) {
        if (is_shape_path(path.segments) && !stroke_beyond_shapes(path))
            continue;
        path.page_index = page_index;
        presentation.paint_paths.push_back(std::move(path));
    }
}

void append_paint_shadings(core::Presentation& presentation, std::vector<core::PaintShading> shadings,
                           std::uint64_t page_index) {
    for (core::PaintShading& shading : shadings) {
        shading.page_index = page_index;
        presentation.shadings.push_back(std::move(shading));
    }
}

void append_paint_patterns(core::Presentation& presentation, std::vector<core::PaintPattern> patterns,
                           std::uint64_t page_index) {
    for (core::PaintPattern& pattern : patterns) {
        pattern.page_index = page_index;
        presentation.patterns.push_back(std::move(pattern));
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
    placement.alpha = image.alpha;
    placement.blend_mode = image.blend_mode;
    placement.clip = image.clip;
    placement.mask_group = image.mask_group;
    placement.ctm = image.ctm ? *image.ctm
                              : core::Transform{box.x_max - box.x_min, 0, 0, box.y_max - box.y_min, box.x_min,
                                                box.y_min};
    return placement;
}

}  // namespace zarn::app
