/*
 * Paints an area with a repeating pattern cell. A coverage mask of the filled or stroked area is
 * made first, then one period of the cell is drawn into a small tile, and last each covered pixel
 * is mapped back into pattern space to find its tile pixel. The tile is drawn twice, over white
 * and over black, to recover colour and opacity from ordinary opaque drawing. A pattern inside a
 * cell goes through the same steps again with the outer tile as its page, so the depth count and
 * the shared budget are what bound the work.
 */
#include "render/src/pattern.h"

#include "render/src/clip.h"
#include "render/src/convert.h"
#include "render/src/crossings.h"
#include "render/src/image_drawing.h"
#include "render/src/limits.h"
#include "render/src/path_paint.h"
#include "render/src/shading.h"
#include "render/src/stroke_area.h"
#include "render/src/text_drawing.h"

#include "core/src/document/presentation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace zarn::render {

namespace {

// The last resort for a pattern that cannot be tiled and has neither a cell colour nor a fallback
// colour.
constexpr core::Color mid_grey{128, 128, 128};
// The count, the weight below and the 0.25 spacing in fill_coverage belong together: four samples
// of a quarter each must add up to 1 for a fully covered pixel.
constexpr int sub_scanlines = 4;
constexpr float sub_scanline_weight = 0.25f;
// A cell this few pixels across or fewer paints its average colour; its
// tile is drawn this many pixels a side to find it.
constexpr double smallest_tiled_cell = 1.5;
constexpr std::uint32_t average_tile_side = 8;

// An edge is stored from its upper to its lower end whichever way it was drawn; only the winding
// keeps the direction.
struct PatternEdge {
    double top = 0;  // pixels, top < bottom
    double bottom = 0;
    double x_top = 0;
    double slope = 0;  // x per unit of y
    int winding = 0;   // +1 running down the page image
};

// An edge from (2, 0) to (6, 8) is kept as top 0, bottom 8, x_top 2, slope 0.5 and winding +1;
// drawn the other way it differs only in winding -1. Nearly level edges are dropped, since the
// slope divides by their height.
void add_edge(std::vector<PatternEdge>& edges, PixelPoint a, PixelPoint b) {
    if (std::fabs(b.y - a.y) < 1e-9)
        return;
    const bool downward = a.y < b.y;
    const PixelPoint& upper = downward ? a : b;
    const PixelPoint& lower = downward ? b : a;
    edges.push_back({upper.y, lower.y, upper.x, (lower.x - upper.x) / (lower.y - upper.y), downward ? 1 : -1});
}

// Adds a quarter of the span's overlap with every column it meets, after
// cutting it to the page; `touched` grows to the columns written.
void add_span(std::vector<float>& accumulator, double xa, double xb, std::int64_t& touched_begin,
              std::int64_t& touched_end) {
    const double a = std::max(xa, 0.0);
    const double b = std::min(xb, double(accumulator.size()));
    // Written as a negation so that a not-a-number end is refused together with empty spans and
    // spans wholly beside the page.
    if (!(a < b))
        return;
    const std::int64_t first = floor_i32(a);
    const std::int64_t end = ceil_i32(b);
    for (std::int64_t c = first; c < end; ++c) {
        // A span from 1.25 to 3.5 overlaps columns 1, 2 and 3 by 0.75, 1 and 0.5; each share is
        // then weighted by a quarter.
        const double overlap = std::min(b, double(c + 1)) - std::max(a, double(c));
        accumulator[std::size_t(c)] += sub_scanline_weight * float(overlap);
    }
    touched_begin = std::min(touched_begin, first);
    touched_end = std::max(touched_end, end);
}

// The coverage of the fill subpaths by their rule over the rows they cross,
// the full page width.
std::optional<PageMask> fill_coverage(const core::PaintPattern& pattern, const PageGeometry& geometry,
                                      std::uint32_t page_width, std::uint32_t page_height) {
    std::vector<PatternEdge> edges;
    std::vector<PixelPoint> points;
    for (const core::Subpath& subpath : pattern.fill_subpaths) {
        // Fewer than three points enclose no area.
        if (subpath.size() < 3)
            continue;
        points.clear();
        for (const core::Point& point : subpath) {
            const core::Point on_page = core::transform_point(pattern.ctm_at_paint, point.x, point.y);
            points.push_back(to_pixel(geometry, on_page.x, on_page.y));
        }
        // The index wraps at i == size, which joins the last point to the first: every subpath is
        // filled as if closed.
        for (std::size_t i = 1; i <= points.size(); ++i)
            add_edge(edges, points[i - 1], points[i % points.size()]);
    }
    // Starting from reversed infinities leaves top above bottom when no edge was added, which the
    // test after the loop turns into no coverage.
    double top = std::numeric_limits<double>::infinity();
    double bottom = -std::numeric_limits<double>::infinity();
    for (const PatternEdge& edge : edges) {
        top = std::min(top, edge.top);
        bottom = std::max(bottom, edge.bottom);
    }
    if (!(top <= bottom))
        return std::nullopt;
    const std::int64_t first_row = std::max<std::int64_t>(floor_i32(top), 0);
    const std::int64_t end_row = std::min<std::int64_t>(ceil_i32(bottom), page_height);
    if (first_row >= end_row)
        return std::nullopt;

    // The mask spans the full page width but only the rows the edges cross, so page row r is
    // stored at r - first_row. The size is multiplied in 64 bits because the product of two 32-bit
    // numbers may not fit in 32.
    PageMask coverage{std::vector<std::uint8_t>(std::uint64_t(page_width) * std::uint64_t(end_row - first_row)),
                      page_width, std::uint32_t(end_row - first_row), 0, std::int32_t(first_row)};
    const bool even_odd = pattern.fill_rule == core::FillRule::EvenOdd;
    // One row of sums serves all rows. It has to be all zero when a row begins, which the
    // write-out loop restores for the columns that were touched.
    std::vector<float> accumulator(page_width, 0.0f);
    std::vector<Crossing> crossings;
    for (std::int64_t r = first_row; r < end_row; ++r) {
        // An empty range to begin with: a row without spans writes nothing and keeps the zeros the
        // mask was created with.
        std::int64_t touched_begin = page_width;
        std::int64_t touched_end = 0;
        for (int s = 0; s < sub_scanlines; ++s) {
            // Samples lie in the middle of each quarter row: row 5 is sampled at 5.125, 5.375,
            // 5.625 and 5.875.
            const double y = double(r) + (s + 0.5) * 0.25;
            crossings.clear();
            for (const PatternEdge& edge : edges) {
                // The top end counts and the bottom end does not, so a sample exactly on the
                // vertex between two stacked edges crosses one of them, not both.
                if (!(edge.top <= y && y < edge.bottom))
                    continue;
                const double x = edge.x_top + (y - edge.top) * edge.slope;
                if (!std::isnan(x))
                    crossings.push_back({x, edge.winding});
            }
            sort_crossings(crossings);
            if (even_odd) {
                // Crossings in order of x pair up into inside spans; an unpaired last one is
                // ignored.
                for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                    if (crossings[i].x < crossings[i + 1].x)
                        add_span(accumulator, crossings[i].x, crossings[i + 1].x, touched_begin, touched_end);
                }
                continue;
            }
            // A span opens where the winding leaves 0 and closes where it returns to 0. Crossings
            // +1 at 2, +1 at 5, -1 at 8 and -1 at 11 give the single span 2 to 11, where the
            // even-odd rule would leave 5 to 8 unpainted.
            int winding = 0;
            double open_x = 0;
            for (const Crossing& crossing : crossings) {
                const int before = winding;
                winding += crossing.winding;
                if (before == 0 && winding != 0)
                    open_x = crossing.x;
                else if (before != 0 && winding == 0 && open_x < crossing.x)
                    add_span(accumulator, open_x, crossing.x, touched_begin, touched_end);
            }
        }
        std::uint8_t* row = coverage.bytes.data() + std::uint64_t(r - first_row) * page_width;
        for (std::int64_t x = touched_begin; x < touched_end; ++x) {
            float& sum = accumulator[std::size_t(x)];
            // A pixel half covered on two of its four samples sums to 0.25 and is stored as 64.
            // The clamp absorbs sums that go slightly past 1 through rounding.
            row[x] = std::uint8_t(std::clamp(std::round(sum * 255.0f), 0.0f, 255.0f));
            sum = 0.0f;
        }
    }
    return coverage;
}

// None for a matrix that flattens the plane or whose inverse overflows. The shift is solved so
// that the original shift maps back to 0: a scale of 2 with a shift of 10 inverts to a scale of
// 0.5 with a shift of -5.
std::optional<core::Transform> inverse(const core::Transform& m) {
    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || det == 0)
        return std::nullopt;
    core::Transform r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
    r.e = -(m.e * r.a + m.f * r.c);
    r.f = -(m.e * r.b + m.f * r.d);
    if (!core::all_finite(r))
        return std::nullopt;
    return r;
}

// The pixel mapping as a matrix, so that it can be multiplied and inverted; it must agree with
// to_pixel, which places the coverage. Rows run down while page y runs up: with scale 2 and
// page_top 800, y = 790 lands on row 20.
core::Transform page_to_pixels(const PageGeometry& geometry) {
    return {geometry.scale, 0, 0, -geometry.scale, -geometry.origin_x * geometry.scale,
            geometry.page_top * geometry.scale};
}

// Works on a copy, because the cell's own clips are needed again for the next copy and for the
// second background.
core::ClipPath moved_clip(const core::ClipPath& clip, const core::Transform& place) {
    core::ClipPath out{clip.subpaths, clip.fill_rule};
    for (core::Subpath& subpath : out.subpaths) {
        for (core::Point& point : subpath)
            point = core::transform_point(place, point.x, point.y);
    }
    return out;
}

// One step's window of pattern space, [x0, x0 + period_x) × [y0, y0 +
// period_y), drawn into width × height pixels: a colour and an opacity per
// pixel, rows from the top. A flat tile has one of each for all of it.
struct Tile {
    // Colours are not multiplied by the opacity, and carry meaning only where the opacity is above
    // 0.
    std::vector<core::Color> colors;
    std::vector<std::uint8_t> alphas;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double x0 = 0;
    double y0 = 0;
    double period_x = 1;
    double period_y = 1;
    // When set, both vectors hold one element and index 0 serves every pixel, whatever width and
    // height say.
    bool flat = false;
};

// Where one copy of the cell is drawn into the tile, and what it keeps to.
struct CellCopy {
    core::Transform place;       // pattern space to the tile's page space
    core::ClipPath box;          // the cell's box, in the tile's page space
    core::ClipPath pattern_box;  // the same box in pattern space
};

// What drawing one tile's images and text keeps between copies of the
// cell: the cell's decoded images and glyph bitmaps, and the text clip.
struct CellCaches {
    // Borrowed, and may be null, in which case the cell's text is left out.
    FontCache* fonts = nullptr;
    ImageDecodeCache images;
    GlyphBitmapCache bitmaps;
    TextClipPlanes text_clips;
};

// The unit square under `m`, as an axis-aligned box.
core::BoundingBox unit_square_box(const core::Transform& m) {
    // All four corners are needed: under a rotation, skew or flip any of them can be the
    // outermost.
    const core::Point corners[] = {core::transform_point(m, 0, 0), core::transform_point(m, 1, 0),
                                   core::transform_point(m, 0, 1), core::transform_point(m, 1, 1)};
    core::BoundingBox box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const core::Point& corner : corners) {
        box.x_min = std::min(box.x_min, corner.x);
        box.y_min = std::min(box.y_min, corner.y);
        box.x_max = std::max(box.x_max, corner.x);
        box.y_max = std::max(box.y_max, corner.y);
    }
    return box;
}

// A cell image drawn by the page's image drawing, at the tile's resolution.
// An uncoloured cell paints its masks in the cell colour and no other image.
void draw_cell_image(PageBuffer& buffer, const core::PaintPattern& pattern, const core::ImagePlacement& source,
                     const core::ClipPaths& clip, const CellCopy& copy, const PageGeometry& geometry,
                     PaintBudget& budget, CellCaches& caches) {
    const core::PatternCell& cell = *pattern.cell;
    // An index past the cell's image list is skipped here, before it is used to look up the asset.
    if ((pattern.cell_color && !source.is_mask) || source.asset_index >= cell.images.size())
        return;
    core::ImagePlacement placement = source;
    // The image's own matrix applies first, then the copy's placement. The clip passed in has
    // already been moved, so it is taken as it is.
    placement.ctm = core::multiply(source.ctm, copy.place);
    placement.bbox = unit_square_box(placement.ctm);
    placement.clip = clip;
    if (pattern.cell_color)
        placement.mask_color = *pattern.cell_color;
    const core::ImageAsset& asset = cell.images[placement.asset_index];
    const core::BoundingBox& box = placement.bbox;
    const std::uint64_t pixels =
        covered_pixels(pixel_x(geometry, box.x_min), pixel_y(geometry, box.y_max), pixel_x(geometry, box.x_max),
                       pixel_y(geometry, box.y_min), buffer.width, buffer.height);
    // The price is the tile pixels the box covers plus the source image's pixels, multiplied in 64
    // bits. It is charged for every copy on each background, even though the decoded images are
    // shared.
    if (budget.charge(pixels + std::uint64_t(asset.width) * asset.height))
        draw_image_placement(buffer, placement, cell.images, geometry, caches.images);
}

// A cell text run drawn by the page's text drawing. The copy's placement
// (a scale and a shift) becomes the geometry the run is drawn through; a
// placement scaled unequally each way draws the text at the mean scale.
void draw_cell_text(PageBuffer& buffer, const core::PaintPattern& pattern, const core::RawSpan& source,
                    const CellCopy& copy, PaintBudget& budget, CellCaches& caches) {
    if (!caches.fonts || source.is_invisible)
        return;
    const core::Transform& place = copy.place;
    // The geometry below divides by both scales and has no way to express a flip.
    if (!(place.a > 0 && place.d > 0))
        return;
    // Solves the placement for the geometry that gives the same pixels. With a tile 40 high, d = 2
    // and f = -10, the top is (40 + 10) / 2 = 25, and 25 · 2 - 10 is indeed 40, the tile's upper
    // edge. Scales of 2 and 3 draw at 2.5.
    const PageGeometry geometry{-place.e / place.a, (double(buffer.height) - place.f) / place.d,
                                (place.a + place.d) / 2};
    const std::uint64_t pixels =
        covered_pixels(pixel_x(geometry, source.bbox.x_min), pixel_y(geometry, source.bbox.y_max),
                       pixel_x(geometry, source.bbox.x_max), pixel_y(geometry, source.bbox.y_min), buffer.width,
                       buffer.height);
    if (!budget.charge(pixels))
        return;
    core::RawSpan run = source;
    if (pattern.cell_color)
        run.color = pattern.cell_color;
    TextTarget target{buffer, geometry, *caches.fonts, caches.bitmaps};
    // The run stays in pattern space, since the geometry holds the placement, so it is cut to the
    // box in pattern space and not to the moved one.
    target.clip = caches.text_clips.plane_for(source.clip.with(copy.pattern_box), geometry, buffer.width,
                                              buffer.height);
    draw_text_run(run, target);
}

void draw_cell(PageBuffer& buffer, const core::PaintPattern& pattern, const CellCopy& copy,
               const PageGeometry& geometry, PaintBudget& budget, CellCaches& caches, std::uint32_t depth) {
    const core::PatternCell& cell = *pattern.cell;
    // Moves a record's clips along with the copy and adds the cell's box, so that nothing is
    // painted outside it.
    auto clips_of = [&](const core::ClipPaths& clips) {
        core::ClipPaths out;
        for (std::size_t i = 0; i < clips.size(); ++i)
            out = out.with(moved_clip(clips[i], copy.place));
        return out.with(copy.box);
    };
    // The cell's records in painting order.
    struct Item {
        std::uint32_t z = 0;
        int kind = 0;  // 0 path, 1 shading, 2 pattern, 3 image, 4 text
        std::size_t index = 0;
    };
    std::vector<Item> items;
    items.reserve(cell.paths.size() + cell.shadings.size() + cell.patterns.size() + cell.image_placements.size() +
                  cell.text_runs.size());
    for (std::size_t i = 0; i < cell.paths.size(); ++i)
        items.push_back({cell.paths[i].z_index, 0, i});
    for (std::size_t i = 0; i < cell.shadings.size(); ++i)
        items.push_back({cell.shadings[i].z_index, 1, i});
    for (std::size_t i = 0; i < cell.patterns.size(); ++i)
        items.push_back({cell.patterns[i].z_index, 2, i});
    for (std::size_t i = 0; i < cell.image_placements.size(); ++i)
        items.push_back({cell.image_placements[i].z_index, 3, i});
    for (std::size_t i = 0; i < cell.text_runs.size(); ++i)
        items.push_back({cell.text_runs[i].z_index, 4, i});
    // The sort must be stable: records of equal z stay in the order they were collected, paths
    // before shadings, patterns, images and text.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.z < b.z; });

    for (const Item& item : items) {
        if (item.kind == 0) {
            core::PaintPath path = cell.paths[item.index];
            path.ctm = core::multiply(path.ctm, copy.place);
            path.clip = clips_of(path.clip);
            if (pattern.cell_color) {
                // Only a colour that is present is replaced; setting one on a path without a fill
                // colour would make it filled.
                if (path.fill_color)
                    path.fill_color = pattern.cell_color;
                if (path.stroke)
                    path.stroke->color = *pattern.cell_color;
            }
            draw_paint_path(buffer, path, geometry, budget);
        } else if (item.kind == 1) {
            // An uncoloured cell gives shapes only.
            if (pattern.cell_color || !budget.charge(std::uint64_t(buffer.width) * buffer.height))
                continue;
            core::PaintShading shading = cell.shadings[item.index];
            shading.ctm = core::multiply(shading.ctm, copy.place);
            for (core::ClipPath& clip : shading.active_clips)
                clip = moved_clip(clip, copy.place);
            shading.active_clips.push_back(copy.box);
            // The stroke area has a matrix of its own and must move with the shading, or the two
            // would come apart in every copy.
            if (shading.stroke_area) {
                shading.stroke_area->ctm = core::multiply(shading.stroke_area->ctm, copy.place);
                draw_shading_in_stroke(buffer, shading, geometry, budget);
            } else {
                draw_shading(buffer, shading, geometry);
            }
        } else if (item.kind == 3) {
            const core::ImagePlacement& image = cell.image_placements[item.index];
            draw_cell_image(buffer, pattern, image, clips_of(image.clip), copy, geometry, budget, caches);
        } else if (item.kind == 4) {
            draw_cell_text(buffer, pattern, cell.text_runs[item.index], copy, budget, caches);
        } else {
            // Nesting stops here, before fill_pattern is entered again; otherwise a chain of cells
            // within cells would be bounded by the budget alone.
            if (depth + 1 >= limits::max_pattern_nesting ||
                !budget.charge(std::uint64_t(buffer.width) * buffer.height))
                continue;
            core::PaintPattern inner = cell.patterns[item.index];
            // Both matrices move: one places the area to be filled, the other the inner pattern's
            // own grid.
            inner.ctm_at_paint = core::multiply(inner.ctm_at_paint, copy.place);
            inner.matrix = core::multiply(inner.matrix, copy.place);
            inner.clip = clips_of(inner.clip);
            if (inner.stroke_area)
                inner.stroke_area->ctm = core::multiply(inner.stroke_area->ctm, copy.place);
            fill_pattern(buffer, inner, geometry, budget, caches.fonts, depth + 1);
        }
    }
}

// The indices i of the copies of the cell box [low, high], moved by i ×
// period, that reach into the window [low, low + period): from the first
// whose box ends past the window's start to 0, at most
// limits::max_pattern_cell_copies of them.
std::int64_t first_copy(double low, double high, double period) {
    // For a box from 0 to 25 with period 10 this is floor(-2.5) + 1 = -2: copy -2 covers -20 to 5
    // and reaches the window, copy -3 ends at -5 and does not. A box of no width would give 1,
    // which the clamp brings back to 0.
    const double first = std::floor((low - high) / period) + 1;
    return std::int64_t(std::clamp(first, double(1 - limits::max_pattern_cell_copies), 0.0));
}

// The cell drawn into a tile, with `to_pixels` mapping pattern space to
// page pixels. Absent when the page's budget cannot cover it.
std::optional<Tile> draw_tile(const core::PaintPattern& pattern, const core::Transform& to_pixels,
                              PaintBudget& budget, FontCache* fonts, std::uint32_t depth) {
    Tile tile;
    // A negative step makes the same grid as a positive one, so only its size matters.
    tile.period_x = std::fabs(pattern.xstep);
    tile.period_y = std::fabs(pattern.ystep);
    const double x_low = std::min(pattern.bbox[0], pattern.bbox[2]);
    const double x_high = std::max(pattern.bbox[0], pattern.bbox[2]);
    const double y_low = std::min(pattern.bbox[1], pattern.bbox[3]);
    const double y_high = std::max(pattern.bbox[1], pattern.bbox[3]);
    tile.x0 = x_low;
    tile.y0 = y_low;
    // The length in pixels of one step along each pattern axis, which stays right when the pattern
    // is rotated.
    const double across = std::hypot(to_pixels.a, to_pixels.b) * tile.period_x;
    const double up = std::hypot(to_pixels.c, to_pixels.d) * tile.period_y;
    // Either side being too small is enough: a cell of 1.2 by 40 pixels is averaged. The negated
    // form also sends not-a-number sizes this way.
    tile.flat = !(across > smallest_tiled_cell && up > smallest_tiled_cell);
    const double side = double(limits::max_pattern_tile_side);
    // The period is rounded to whole pixels, 10.4 to 10, and the scale below stretches it to fit
    // exactly, so that the tile's opposite edges meet when it repeats.
    tile.width = tile.flat ? average_tile_side : std::uint32_t(std::clamp(std::round(across), 1.0, side));
    tile.height = tile.flat ? average_tile_side : std::uint32_t(std::clamp(std::round(up), 1.0, side));
    const std::uint64_t pixels = std::uint64_t(tile.width) * tile.height;
    // Twice the pixels for the two backgrounds, charged before either buffer is allocated.
    if (!budget.charge(2 * pixels * work_per_pixel))
        return std::nullopt;

    // The tile's own page space: pattern space scaled to its pixels, the
    // window's corner at the origin, y up as on a page.
    const double sx = double(tile.width) / tile.period_x;
    const double sy = double(tile.height) / tile.period_y;
    const core::Transform to_tile{sx, 0, 0, sy, -tile.x0 * sx, -tile.y0 * sy};
    // One unit is one pixel here, with the top at the tile's height, so row 0 is the upper edge of
    // the window.
    const PageGeometry geometry{0, double(tile.height), 1};
    std::vector<std::uint8_t> on_white(pixels * 3, 255);
    std::vector<std::uint8_t> on_black(pixels * 3, 0);
    PageBuffer white{on_white, tile.width, tile.height};
    PageBuffer black{on_black, tile.width, tile.height};
    // Shared by all copies on both backgrounds, so an image decoded for one can serve the next.
    CellCaches caches;
    caches.fonts = fonts;
    const std::int64_t first_i = first_copy(x_low, x_high, tile.period_x);
    const std::int64_t first_j = first_copy(y_low, y_high, tile.period_y);
    // Copies are painted from the lowest index up to 0, so where cells larger than their step
    // overlap, the later copy lies on top.
    for (std::int64_t j = first_j; j <= 0; ++j) {
        for (std::int64_t i = first_i; i <= 0; ++i) {
            const core::Transform place =
                core::multiply(core::Transform{1, 0, 0, 1, double(i) * tile.period_x, double(j) * tile.period_y},
                               to_tile);
            const double dx = double(i) * tile.period_x;
            const double dy = double(j) * tile.period_y;
            core::ClipPath pattern_box;
            pattern_box.subpaths.push_back(
                {{x_low + dx, y_low + dy}, {x_high + dx, y_low + dy}, {x_high + dx, y_high + dy}, {x_low + dx, y_high + dy}});
            core::ClipPath box;
            // The shift is already part of place, so the corners go in unshifted, unlike those of
            // the box in pattern space above.
            box.subpaths.push_back({core::transform_point(place, x_low, y_low),
                                    core::transform_point(place, x_high, y_low),
                                    core::transform_point(place, x_high, y_high),
                                    core::transform_point(place, x_low, y_high)});
            const CellCopy copy{place, std::move(box), std::move(pattern_box)};
            // Both backgrounds get the same calls in the same order; the opacity worked out below
            // relies on the background being the only difference.
            draw_cell(white, pattern, copy, geometry, budget, caches, depth);
            draw_cell(black, pattern, copy, geometry, budget, caches, depth);
        }
    }

    // Drawn over white and over black, a pixel of colour c and opacity a
    // reads c·a + 255·(1 − a) and c·a: their difference gives a, and the
    // second then c.
    tile.colors.resize(tile.flat ? 1 : pixels);
    tile.alphas.resize(tile.flat ? 1 : pixels);
    std::uint64_t sums[4] = {0, 0, 0, 0};
    for (std::uint64_t p = 0; p < pixels; ++p) {
        const std::uint8_t* w = on_white.data() + p * 3;
        const std::uint8_t* b = on_black.data() + p * 3;
        int alpha = 0;
        // Each channel gives its own estimate of the opacity; the three are averaged, and the
        // added 1 rounds to the nearest: a sum of 383 gives 128.
        for (int ch = 0; ch < 3; ++ch)
            alpha += 255 - std::clamp(int(w[ch]) - int(b[ch]), 0, 255);
        alpha = (alpha + 1) / 3;
        if (tile.flat) {
            sums[0] += b[0];
            sums[1] += b[1];
            sums[2] += b[2];
            sums[3] += std::uint64_t(alpha);
            continue;
        }
        tile.alphas[p] = std::uint8_t(alpha);
        // Red 200 at opacity 128 reads about 100 on black, and 100 · 255 / 128 gives back 199.
        // Opacity 0 has no colour to recover and would divide by zero, and rounding can push the
        // quotient past 255, hence the minimum.
        if (alpha > 0)
            tile.colors[p] = core::Color{std::uint8_t(std::min(255, b[0] * 255 / alpha)),
                                         std::uint8_t(std::min(255, b[1] * 255 / alpha)),
                                         std::uint8_t(std::min(255, b[2] * 255 / alpha))};
    }
    if (tile.flat) {
        // The opacity is a plain mean, but the colour is weighted by opacity so that empty pixels
        // do not darken it: 32 of 64 pixels in full red give opacity 127 and red still 255.
        tile.alphas[0] = std::uint8_t(sums[3] / pixels);
        if (sums[3] > 0)
            tile.colors[0] = core::Color{std::uint8_t(std::min<std::uint64_t>(255, sums[0] * 255 / sums[3])),
                                         std::uint8_t(std::min<std::uint64_t>(255, sums[1] * 255 / sums[3])),
                                         std::uint8_t(std::min<std::uint64_t>(255, sums[2] * 255 / sums[3]))};
    }
    return tile;
}

}  // namespace

void fill_pattern(PageBuffer& page, const core::PaintPattern& pattern, const PageGeometry& geometry,
                  PaintBudget& budget, FontCache* fonts, std::uint32_t depth) {
    // Leaves before any mask or tile is made when nothing could show.
    if (pattern.alpha == 0 || page.width == 0 || page.height == 0)
        return;
    std::optional<PageMask> coverage =
        pattern.stroke_area ? stroke_area_coverage(*pattern.stroke_area, geometry, page.width, page.height, budget)
                            : fill_coverage(pattern, geometry, page.width, page.height);
    if (!coverage)
        return;

    // Pattern space to page pixels, and back.
    const core::Transform to_pixels = core::multiply(pattern.matrix, page_to_pixels(geometry));
    // None when the matrix squashes the pattern flat; pixels then cannot be traced back to the
    // cell, and a solid colour is painted instead.
    const std::optional<core::Transform> from_pixels = inverse(to_pixels);
    std::optional<Tile> tile;
    if (pattern.cell && from_pixels) {
        tile = draw_tile(pattern, to_pixels, budget, fonts, depth);
        // A tile the budget refuses paints nothing at all; the solid colour is kept for patterns
        // that cannot be tiled.
        if (!tile)
            return;
    } else {
        tile.emplace();
        tile->flat = true;
        tile->colors = {pattern.cell_color.value_or(pattern.fallback_color.value_or(mid_grey))};
        tile->alphas = {255};
    }

    // The right and lower bounds lie one past the last pixel, as the loops below expect.
    const PixelBox box{coverage->left, coverage->top, coverage->left + std::int32_t(coverage->width),
                       coverage->top + std::int32_t(coverage->height)};
    draw_clipped(page, pattern.clip, geometry, box, [&] {
        for (std::int64_t y = box.y0; y < box.y1; ++y) {
            const std::uint8_t* row = coverage->bytes.data() + std::uint64_t(y - box.y0) * coverage->width;
            for (std::int64_t x = box.x0; x < box.x1; ++x) {
                const unsigned cover = row[x - box.x0];
                if (cover == 0)
                    continue;
                std::uint64_t index = 0;
                if (!tile->flat) {
                    // Samples at the pixel's centre and takes the one tile pixel found there,
                    // without blending neighbours.
                    const core::Point at = core::transform_point(*from_pixels, double(x) + 0.5, double(y) + 0.5);
                    double fx = (at.x - tile->x0) / tile->period_x;
                    double fy = (at.y - tile->y0) / tile->period_y;
                    // Taking off the floor leaves the position within the period, also left of the
                    // window: with x0 = 2 and period 10, x = -5 gives -0.7 and so 0.3, where
                    // cutting towards zero would stay negative.
                    fx -= std::floor(fx);
                    fy -= std::floor(fy);
                    // Must come before the conversions to integers, which are undefined for such
                    // values.
                    if (!std::isfinite(fx) || !std::isfinite(fy))
                        continue;
                    // The clamp matters when a tiny negative position rounds up to exactly 1 after
                    // the floor, which would name a column past the last.
                    const std::int64_t column =
                        std::clamp<std::int64_t>(std::int64_t(fx * tile->width), 0, tile->width - 1);
                    // Tile rows run from the top while fy grows upwards: at height 20, 0.25 falls
                    // on row 15, and 0 gives 20, which is held to the last row, 19.
                    const std::int64_t tile_row = std::clamp<std::int64_t>(
                        std::int64_t(double(tile->height) - fy * tile->height), 0, tile->height - 1);
                    index = std::uint64_t(tile_row) * tile->width + std::uint64_t(column);
                }
                // Coverage, tile opacity and the pattern's alpha are multiplied in turn, each
                // division rounding down: 128, 255 and 128 give 64, while 255 three times stays
                // 255.
                const unsigned weight = cover * tile->alphas[index] / 255u * pattern.alpha / 255u;
                store_or_blend(page, x, y, tile->colors[index], std::uint8_t(weight));
            }
        }
    });
}

}  // namespace zarn::render
