#include "render/src/clip.h"

#include "render/src/convert.h"
#include "render/src/crossings.h"
#include "render/src/text_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace zarn::render {

namespace {

PageMask blank_plane(PixelBox region, std::uint8_t value) {
    PageMask plane;
    plane.width = std::uint32_t(region.x1 - region.x0);
    plane.height = std::uint32_t(region.y1 - region.y0);
    plane.left = region.x0;
    plane.top = region.y0;
    plane.bytes.assign(std::uint64_t(plane.width) * plane.height, value);
    return plane;
}

struct ClipEdge {
    PixelPoint from;
    PixelPoint to;
};

// The clip's edges in pixels that can cross a sample line of the region's
// rows, and the rows [first, end) its points span (cut to the region).
struct ClipOutline {
    std::vector<ClipEdge> edges;
    std::int64_t first_row = 0;
    std::int64_t end_row = 0;
};

void load_clip(const core::ClipPath& clip, const PageGeometry& geometry, PixelBox region, ClipOutline& outline) {
    outline.edges.clear();
    double min_y = std::numeric_limits<double>::infinity();
    double max_y = -std::numeric_limits<double>::infinity();
    for (const core::Subpath& subpath : clip.subpaths) {
        for (const core::Point& point : subpath) {
            const double y = pixel_y(geometry, point.y);
            if (y < min_y)
                min_y = y;
            if (y > max_y)
                max_y = y;
        }
    }
    if (!(min_y <= max_y)) {
        outline.first_row = outline.end_row = 0;
        return;
    }
    outline.first_row = std::max<std::int64_t>({floor_i32(min_y), 0, region.y0});
    outline.end_row = std::min<std::int64_t>(ceil_i32(max_y), region.y1);

    // Only edges that reach a sample line of the region's rows can cross
    // one; a page-wide clip of many edges then costs little per shape.
    const double first_line = double(region.y0) + 0.5;
    const double last_line = double(region.y1) - 0.5;
    for (const core::Subpath& subpath : clip.subpaths) {
        if (subpath.size() < 2)
            continue;
        // Edges in the order of their points, the closing edge last.
        for (std::size_t i = 1; i <= subpath.size(); ++i) {
            const core::Point& a = subpath[i - 1];
            const core::Point& b = subpath[i % subpath.size()];
            const ClipEdge edge{to_pixel(geometry, a.x, a.y), to_pixel(geometry, b.x, b.y)};
            if (std::max(edge.from.y, edge.to.y) < first_line || std::min(edge.from.y, edge.to.y) > last_line)
                continue;
            outline.edges.push_back(edge);
        }
    }
}

// The crossings of the sample line y, in order of x. Crossings whose x is
// not a number (from non-finite points) are left out.
void crossings_at(const ClipOutline& outline, double y, std::vector<Crossing>& crossings) {
    crossings.clear();
    for (const ClipEdge& edge : outline.edges) {
        const double ya = edge.from.y;
        const double yb = edge.to.y;
        int winding = 0;
        if (ya <= y && y < yb)
            winding = 1;
        else if (yb <= y && y < ya)
            winding = -1;
        else
            continue;
        const double x = edge.from.x + (edge.to.x - edge.from.x) * ((y - ya) / (yb - ya));
        if (!std::isnan(x))
            crossings.push_back({x, winding});
    }
    sort_crossings(crossings);
}

// Marks the pixels of a stretch from xa to xb on one row of the region:
// from floor(xa) up to but not including floor(xb), so a pixel is in or
// out, never partly.
void mark_stretch(std::vector<std::uint8_t>& inside, PixelBox region, double xa, double xb) {
    const std::int64_t begin = std::max<std::int64_t>(floor_i32(std::max(xa, 0.0)), region.x0);
    const std::int64_t end = std::min<std::int64_t>(floor_i32(xb), region.x1);
    if (begin < end)
        std::fill(inside.begin() + (begin - region.x0), inside.begin() + (end - region.x0), std::uint8_t(1));
}

void mark_inside(const std::vector<Crossing>& crossings, core::ClipFillRule rule, PixelBox region,
                 std::vector<std::uint8_t>& inside) {
    if (rule == core::ClipFillRule::EvenOdd) {
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
            mark_stretch(inside, region, crossings[i].x, crossings[i + 1].x);
        return;
    }
    int winding = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        winding += crossings[i].winding;
        if (winding != 0)
            mark_stretch(inside, region, crossings[i].x, crossings[i + 1].x);
    }
}

// Hides the pixels of the region's plane that the glyph plane does not
// show (those off the glyph plane included).
void hide_outside_glyphs(const PageMask& glyphs, PixelBox region, PageMask& plane) {
    const std::size_t region_width = plane.width;
    for (std::int64_t y = region.y0; y < region.y1; ++y) {
        std::uint8_t* row = plane.bytes.data() + std::uint64_t(y - region.y0) * region_width;
        for (std::int64_t x = region.x0; x < region.x1; ++x) {
            if (clip_hides(&glyphs, x, y))
                row[x - region.x0] = 0;
        }
    }
}

// The intersection of the clips over the region, as build_clip_mask gives it.
PageMask clip_plane(std::span<const core::ClipPath* const> clips, const PageGeometry& geometry, PixelBox region) {
    PageMask plane = blank_plane(region, 255);
    const std::size_t region_width = plane.width;
    ClipOutline outline;
    std::vector<Crossing> crossings;
    std::vector<std::uint8_t> inside(region_width);
    for (const core::ClipPath* clip : clips) {
        if (const PageMask* glyphs = text_clip_plane(*clip)) {
            hide_outside_glyphs(*glyphs, region, plane);
            continue;
        }
        load_clip(*clip, geometry, region, outline);
        for (std::int64_t y = region.y0; y < region.y1; ++y) {
            std::uint8_t* row = plane.bytes.data() + std::uint64_t(y - region.y0) * region_width;
            if (y < outline.first_row || y >= outline.end_row) {
                std::fill(row, row + region_width, std::uint8_t(0));
                continue;
            }
            std::fill(inside.begin(), inside.end(), std::uint8_t(0));
            crossings_at(outline, double(y) + 0.5, crossings);
            mark_inside(crossings, clip->fill_rule, region, inside);
            for (std::size_t i = 0; i < region_width; ++i) {
                if (!inside[i])
                    row[i] = 0;
            }
        }
    }
    return plane;
}

// An axis-parallel rectangle in pixels, [x0, x1) across and [y0, y1) down.
struct PixelRect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
};

// The clip as a rectangle, when it is one subpath of four corners (a fifth
// repeating the first is allowed) joined by axis-parallel edges. Either
// fill rule encloses such a rectangle alike.
std::optional<PixelRect> clip_rectangle(const core::ClipPath& clip, const PageGeometry& geometry) {
    // A text clip's subpaths only bound its glyphs.
    if (clip.subpaths.size() != 1 || clip.text)
        return std::nullopt;
    const core::Subpath& points = clip.subpaths.front();
    std::size_t corners = points.size();
    if (corners == 5 && points[4] == points[0])
        corners = 4;
    if (corners != 4)
        return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) {
        const core::Point& a = points[i];
        const core::Point& b = points[(i + 1) % 4];
        if (!(a.x == b.x || a.y == b.y))
            return std::nullopt;
    }
    PixelRect rect{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (std::size_t i = 0; i < 4; ++i) {
        const PixelPoint p = to_pixel(geometry, points[i].x, points[i].y);
        // A corner that is not a number leaves the clip to the plane.
        if (std::isnan(p.x) || std::isnan(p.y))
            return std::nullopt;
        rect.x0 = std::min(rect.x0, p.x);
        rect.x1 = std::max(rect.x1, p.x);
        rect.y0 = std::min(rect.y0, p.y);
        rect.y1 = std::max(rect.y1, p.y);
    }
    return rect;
}

// What a rectangle clip leaves of a non-empty box, by the plane's own
// rules: a row is inside when its centre lies in [y0, y1), its pixels
// from floor(x0) up to floor(x1).
ClipCover rectangle_cover(const PixelRect& rect, PixelBox box) {
    const std::int64_t first_column = floor_i32(std::max(rect.x0, 0.0));
    const std::int64_t end_column = floor_i32(rect.x1);
    const double first_centre = double(box.y0) + 0.5;
    const double last_centre = double(box.y1) - 0.5;
    if (end_column <= box.x0 || first_column >= box.x1 || last_centre < rect.y0 || first_centre >= rect.y1)
        return ClipCover::Nothing;
    if (first_column <= box.x0 && end_column >= box.x1 && rect.y0 <= first_centre && last_centre < rect.y1)
        return ClipCover::Whole;
    return ClipCover::Part;
}

ClipCover plane_cover(const PageMask& plane) {
    const bool any_visible = std::find(plane.bytes.begin(), plane.bytes.end(), std::uint8_t(255)) != plane.bytes.end();
    if (!any_visible)
        return ClipCover::Nothing;
    const bool any_hidden = std::find(plane.bytes.begin(), plane.bytes.end(), std::uint8_t(0)) != plane.bytes.end();
    return any_hidden ? ClipCover::Part : ClipCover::Whole;
}

// The pixels the clip's points span: columns from floor(min x) through
// floor(max x), rows from floor(min y) up to ceil(max y), cut to the page.
// Points that are not numbers are passed over; a clip without others
// spans nothing.
PixelBox clip_bounds(const core::ClipPath& clip, const PageGeometry& geometry, std::uint32_t page_width,
                     std::uint32_t page_height) {
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = min_x;
    double max_x = -min_x;
    double max_y = -min_x;
    for (const core::Subpath& subpath : clip.subpaths) {
        for (const core::Point& point : subpath) {
            const PixelPoint p = to_pixel(geometry, point.x, point.y);
            if (std::isnan(p.x) || std::isnan(p.y))
                continue;
            min_x = std::min(min_x, p.x);
            max_x = std::max(max_x, p.x);
            min_y = std::min(min_y, p.y);
            max_y = std::max(max_y, p.y);
        }
    }
    if (!(min_x <= max_x))
        return {};
    PixelBox box;
    box.x0 = std::int32_t(std::clamp<std::int64_t>(floor_i32(min_x), 0, page_width));
    box.x1 = std::int32_t(std::clamp<std::int64_t>(std::int64_t(floor_i32(max_x)) + 1, 0, page_width));
    box.y0 = std::int32_t(std::clamp<std::int64_t>(floor_i32(min_y), 0, page_height));
    box.y1 = std::int32_t(std::clamp<std::int64_t>(ceil_i32(max_y), 0, page_height));
    return box;
}

// The soft mask's opacity over the region, merged into `plane` by taking
// the smaller value.
void merge_soft_mask(const core::SoftMask& mask, const PageGeometry& geometry, PixelBox region, PageMask& plane,
                     std::vector<std::uint32_t>& sample_columns) {
    const std::uint64_t region_width = plane.width;
    const auto merge = [&](std::int64_t x, std::int64_t y, std::uint8_t value) {
        std::uint8_t& byte = plane.bytes[std::uint64_t(y - region.y0) * region_width + std::uint64_t(x - region.x0)];
        byte = std::min(byte, value);
    };

    const double px0 = pixel_x(geometry, mask.bbox.x_min);
    const double px1 = pixel_x(geometry, mask.bbox.x_max);
    const double py_top = pixel_y(geometry, mask.bbox.y_max);
    const double py_bottom = pixel_y(geometry, mask.bbox.y_min);
    std::int64_t x_begin = 0;
    std::int64_t x_end = 0;
    std::int64_t y_begin = 0;
    std::int64_t y_end = 0;
    if (mask.width > 0 && mask.height > 0 && !mask.mask.empty()) {
        x_begin = std::max<std::int64_t>({floor_i32(px0), 0, region.x0});
        x_end = std::min<std::int64_t>(ceil_i32(px1), region.x1);
        y_begin = std::max<std::int64_t>({floor_i32(py_top), 0, region.y0});
        y_end = std::min<std::int64_t>(ceil_i32(py_bottom), region.y1);
    }
    if (x_begin >= x_end || y_begin >= y_end) {
        for (std::int64_t y = region.y0; y < region.y1; ++y)
            for (std::int64_t x = region.x0; x < region.x1; ++x)
                merge(x, y, mask.backdrop_alpha);
        return;
    }

    const double dx = std::max(px1 - px0, 1e-9);
    const double dy = std::max(py_bottom - py_top, 1e-9);
    sample_columns.clear();
    for (std::int64_t x = x_begin; x < x_end; ++x)
        sample_columns.push_back(
            std::uint32_t(sample_index_upto((double(x) + 0.5 - px0) / dx * mask.width, mask.width - 1)));
    for (std::int64_t y = region.y0; y < region.y1; ++y) {
        const bool sampled_row = y >= y_begin && y < y_end;
        const std::uint64_t sample_row =
            sample_index_upto((double(y) + 0.5 - py_top) / dy * mask.height, mask.height - 1);
        for (std::int64_t x = region.x0; x < region.x1; ++x) {
            std::uint8_t value = mask.backdrop_alpha;
            if (sampled_row && x >= x_begin && x < x_end) {
                const std::uint64_t index = sample_row * mask.width + sample_columns[std::size_t(x - x_begin)];
                if (index < mask.mask.size())
                    value = mask.mask[index];
            }
            merge(x, y, value);
        }
    }
}

}  // namespace

PixelBox masking_box(double min_x, double min_y, double max_x, double max_y, double line_width, double scale,
                     std::uint32_t page_width, std::uint32_t page_height) {
    const double stroke = line_width * scale;
    const std::int64_t e = ceil_i32(stroke >= 1 ? stroke : 1.0);
    PixelBox box;
    box.x0 = std::int32_t(std::max<std::int64_t>(std::int64_t(floor_i32(min_x)) - e - 1, 0));
    box.y0 = std::int32_t(std::max<std::int64_t>(std::int64_t(floor_i32(min_y)) - e - 1, 0));
    box.x1 = std::int32_t(std::clamp<std::int64_t>(std::int64_t(ceil_i32(max_x)) + e + 1, 0, page_width));
    box.y1 = std::int32_t(std::clamp<std::int64_t>(std::int64_t(ceil_i32(max_y)) + e + 1, 0, page_height));
    return box;
}

std::optional<PageMask> build_clip_mask(std::span<const core::ClipPath> clips, const PageGeometry& geometry,
                                        PixelBox region) {
    if (clips.empty() || region.empty())
        return std::nullopt;
    std::vector<const core::ClipPath*> list;
    list.reserve(clips.size());
    for (const core::ClipPath& clip : clips)
        list.push_back(&clip);
    return clip_plane(list, geometry, region);
}

ClipPlan plan_clip(const core::ClipPaths& clips, const PageGeometry& geometry, PixelBox box) {
    if (box.empty())
        return {ClipCover::Nothing, std::nullopt};
    // Rectangles that hold the whole box take no part in the plane; one
    // that misses it hides everything.
    std::vector<const core::ClipPath*> planed;
    for (const core::ClipPaths::Entry& clip : clips.entries()) {
        const std::optional<PixelRect> rect = clip_rectangle(*clip, geometry);
        const ClipCover cover = rect ? rectangle_cover(*rect, box) : ClipCover::Part;
        if (cover == ClipCover::Nothing)
            return {ClipCover::Nothing, std::nullopt};
        if (cover == ClipCover::Part)
            planed.push_back(clip.get());
    }
    if (planed.empty())
        return {ClipCover::Whole, std::nullopt};
    PageMask plane = clip_plane(planed, geometry, box);
    const ClipCover cover = plane_cover(plane);
    if (cover != ClipCover::Part)
        return {cover, std::nullopt};
    return {ClipCover::Part, std::move(plane)};
}

std::optional<PageMask> build_soft_mask(std::span<const core::SoftMask> masks, const PageGeometry& geometry,
                                        PixelBox region) {
    if (masks.empty() || region.empty())
        return std::nullopt;
    PageMask plane = blank_plane(region, 255);
    std::vector<std::uint32_t> sample_columns;
    for (const core::SoftMask& mask : masks)
        merge_soft_mask(mask, geometry, region, plane, sample_columns);
    return plane;
}

std::vector<std::uint8_t> save_box(const PageBuffer& page, PixelBox box) {
    if (box.empty())
        return {};
    const std::uint64_t row_bytes = std::uint64_t(box.x1 - box.x0) * 3;
    std::vector<std::uint8_t> saved(row_bytes * std::uint64_t(box.y1 - box.y0), 0);
    for (std::int64_t y = box.y0; y < box.y1; ++y) {
        const std::uint64_t from = (std::uint64_t(y) * page.width + std::uint64_t(box.x0)) * 3;
        if (from + row_bytes > page.pixels.size())
            break;
        std::memcpy(saved.data() + std::uint64_t(y - box.y0) * row_bytes, page.pixels.data() + from, row_bytes);
    }
    return saved;
}

void apply_shape_masks(PageBuffer& page, PixelBox box, std::span<const std::uint8_t> saved,
                       const std::optional<PageMask>& clip, const std::optional<PageMask>& soft) {
    // A clip byte is 0 or 255, so the graded restore puts hidden pixels
    // back exactly and keeps the visible ones as drawn.
    if (soft)
        apply_clip_mask(page, box.x0, box.y0, box.x1, box.y1, *soft, saved);
    if (clip)
        apply_clip_mask(page, box.x0, box.y0, box.x1, box.y1, *clip, saved);
}

const PageMask* TextClipPlanes::plane_for(const core::ClipPaths& clips, const PageGeometry& geometry,
                                          std::uint32_t page_width, std::uint32_t page_height) {
    if (clips.empty())
        return nullptr;
    if (m_built && m_clips == clips)
        return &m_plane;
    // Nothing outside the bounds of any one clip is visible, so the plane
    // covers only the part of the page they all span.
    constexpr std::uint32_t most = std::numeric_limits<std::int32_t>::max();
    PixelBox region{0, 0, std::int32_t(std::min(page_width, most)), std::int32_t(std::min(page_height, most))};
    std::vector<const core::ClipPath*> list;
    list.reserve(clips.size());
    for (const core::ClipPaths::Entry& clip : clips.entries()) {
        const PixelBox bounds = clip_bounds(*clip, geometry, page_width, page_height);
        region = {std::max(region.x0, bounds.x0), std::max(region.y0, bounds.y0), std::min(region.x1, bounds.x1),
                  std::min(region.y1, bounds.y1)};
        list.push_back(clip.get());
    }
    if (region.empty()) {
        m_plane = PageMask{};
    } else {
        m_plane = clip_plane(list, geometry, region);
    }
    m_clips = clips;
    m_built = true;
    return &m_plane;
}

}  // namespace zarn::render
