// Cutting a path's subpaths into dashes. The pattern runs on from one
// subpath into the next instead of restarting, a closed subpath is dashed
// round its closing side too, and a negative entry moves the cut backwards
// along the line. A dash of no length is kept a millionth of a pixel long in
// the line's direction, so that round caps make dotted lines of it.
#pragma once

#include "render/src/limits.h"
#include "render/src/path_paint.h"

#include <optional>
#include <span>
#include <vector>

namespace zarn::render {

// Where a dash can leave ink: the page grown by how far a stroke reaches
// past its centre line. A dash wholly outside it is walked over but not
// kept: a long dashed line mostly off the page (or a page-wide pattern of
// tiny dashes) would otherwise outline and fill every one of them.
// A straight dash (two points) is measured more closely: its stroke
// reaches `half_width` across its direction and `cap_reach` along it (half
// the width for round and square caps, nothing for butt caps), and it is
// kept when that box meets the page, `reach` inside the window's edges.
// Without this a line far wider than the page, whose window takes in
// dashes thousands of pages along it, would outline every one of them.
struct DashWindow {
    double x_min = 0;
    double y_min = 0;
    double x_max = 0;
    double y_max = 0;
    double reach = 0;        // how far the window lies outside the page
    double half_width = -1;  // below 0: straight dashes are tested like the others
    double cap_reach = 0;
};

// The dashes of the subpaths, as open polylines, for the pattern `entries`
// (alternately on and off, in pixels) started `phase` pixels in; only
// those that reach into `window` when one is given. A pattern whose
// entries add up to 0 or less gives no dashes at all. None means that the
// path is stroked solid: the pattern has no entry above 0, or cutting it
// would take more than limits::max_dash_steps steps, or more than
// `max_dashes` dashes reach into the window: a stroke of more dashes than a
// page can show apart would cost the time of that many fills, for ink that
// merges anyway.
std::optional<std::vector<DevicePolygon>> cut_dashes(std::span<const FlatSubpath> subpaths,
                                                     std::span<const double> entries, double phase,
                                                     const DashWindow* window = nullptr,
                                                     std::size_t max_dashes = limits::max_dashes_per_stroke);

}  // namespace zarn::render
