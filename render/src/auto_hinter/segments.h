// The first, analysing step of the auto-hinter: every outline point is
// labelled with the direction in which the outline leaves it, and the
// straight runs of the outline along each axis become segments. Each
// segment is paired with the opposite segment it most likely forms a stem
// with. Axis 0 holds the horizontal runs (their positions are y values and
// fix y), axis 1 the vertical runs (positions are x values, fix x). All
// coordinates are in font units.
#pragma once

#include "font/src/types/glyph_outline.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zarn::render {

// The codes matter: the vertical ones are below 2, the horizontal ones are
// 2 and 3 (2 with bit 0 cleared).
enum class PointDirection : std::uint8_t { Up = 0, Down = 1, Left = 2, Right = 3, None = 4 };

PointDirection opposite_direction(PointDirection direction);

struct HintPoint {
    double x = 0;
    double y = 0;
    // The step from this point to the next of its contour (the last point
    // steps to the first).
    PointDirection direction = PointDirection::None;
    bool on_curve = true;

    bool operator==(const HintPoint&) const = default;
};

struct HintSegment {
    std::optional<std::size_t> link;   // the opposite segment it forms a stem with
    std::optional<std::size_t> edge;   // set by edge detection
    std::optional<std::size_t> serif;  // set only on axis 1, for one-sided links
    std::size_t contour = 0;
    double position = 0;  // middle of the run across it: y for axis 0, x for axis 1
    double min = 0;       // extent along the run: x for axis 0, y for axis 1
    double max = 0;
    std::uint8_t axis = 0;
    bool round = false;
    PointDirection direction = PointDirection::None;

    bool operator==(const HintSegment&) const = default;
};

// Outlines with more points than this get no segments, and so are not
// hinted: linking compares every pair of segments, which is cheap for the
// few hundred points of real glyphs but not for a damaged program's
// hundreds of thousands.
inline constexpr std::size_t max_hinted_points = 5000;

// The lengths that decide which runs count, scaled to the font's em.
struct SegmentThresholds {
    double min_length = 10;     // shorter runs make no segment
    double round_limit = 0;     // on-curve extents below this make a curved run round
    double link_range = 300;    // stems thicker than this are not linked
};

// Units per em 0 stands for a size the font does not state: 1000 is taken.
SegmentThresholds segment_thresholds(std::uint16_t units_per_em);

// Fills the emptied target with the contour's points and their directions.
void classify_contour_into(std::span<const font::OutlinePoint> contour, std::vector<HintPoint>& target);
std::vector<HintPoint> classify_contour(std::span<const font::OutlinePoint> contour);

// Measures the run of points first ... last (wrapping past the contour's
// end when last < first) and appends its segment when it is long enough.
void add_segment(std::span<const HintPoint> points, std::size_t contour, std::uint8_t axis,
                 PointDirection direction, std::size_t first, std::size_t last, const SegmentThresholds& thresholds,
                 std::vector<HintSegment>& segments);

// Empties the list, then appends the segments of the axis over all
// contours, links them, and on axis 1 turns one-sided links into serifs.
// Leaves it empty for more than max_hinted_points points.
void detect_segments(std::span<const std::vector<HintPoint>> contours, std::uint8_t axis,
                     std::uint16_t units_per_em, std::vector<HintSegment>& segments);

// The pairs (i, j), i < j, of segments linked to each other, in order of i.
std::vector<std::pair<std::size_t, std::size_t>> mutual_segment_pairs(std::span<const HintSegment> segments);

}  // namespace zarn::render
