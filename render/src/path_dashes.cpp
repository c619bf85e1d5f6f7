#include "render/src/path_dashes.h"

#include "render/src/limits.h"

#include <algorithm>
#include <cmath>

namespace zarn::render {

namespace {

// The pattern position: the entry index, what is left of that entry, and
// whether it is a dash (even index) or a gap.
struct DashCursor {
    std::size_t index = 0;
    double remaining = 0;
    bool on = false;
};

// Adds a finished dash of two or more points. A dash of no length (a dash
// entry of 0, as dotted lines are written) is given a millionth of a pixel
// along the line it lies on, so that round and projecting caps draw it as a
// dot or square turned with the line instead of nothing; butt caps still
// leave it invisible.
// Whether the dash's box meets the window.
bool reaches_into(const DevicePolygon& dash, const DashWindow* window) {
    if (!window)
        return true;
    double x_min = dash.front().x, x_max = x_min, y_min = dash.front().y, y_max = y_min;
    for (const PixelPoint& p : dash) {
        x_min = std::min(x_min, p.x);
        x_max = std::max(x_max, p.x);
        y_min = std::min(y_min, p.y);
        y_max = std::max(y_max, p.y);
    }
    if (dash.size() == 2 && window->half_width >= 0) {
        const double dx = dash[1].x - dash[0].x;
        const double dy = dash[1].y - dash[0].y;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length > 0) {
            const double ux = std::fabs(dx) / length;
            const double uy = std::fabs(dy) / length;
            // One pixel more for the anti-aliased edge.
            const double grow_x = window->half_width * uy + window->cap_reach * ux + 1;
            const double grow_y = window->half_width * ux + window->cap_reach * uy + 1;
            return x_max + grow_x >= window->x_min + window->reach && x_min - grow_x <= window->x_max - window->reach &&
                   y_max + grow_y >= window->y_min + window->reach && y_min - grow_y <= window->y_max - window->reach;
        }
    }
    return x_max >= window->x_min && x_min <= window->x_max && y_max >= window->y_min && y_min <= window->y_max;
}

void finish_dash(std::vector<DevicePolygon>& dashes, DevicePolygon& dash, double ux, double uy,
                 const DashWindow* window) {
    if (dash.size() < 2 || !reaches_into(dash, window))
        return;
    const PixelPoint start = dash.front();
    if (std::all_of(dash.begin(), dash.end(), [&](PixelPoint p) { return p.x == start.x && p.y == start.y; }))
        dash = {start, {start.x + 1e-6 * ux, start.y + 1e-6 * uy}};
    dashes.push_back(dash);
}

// A phase brought into [0, total).
double wrapped(double phase, double total) {
    double wrapped_phase = std::fmod(phase, total);
    if (wrapped_phase < 0)
        wrapped_phase += std::fabs(total);
    return wrapped_phase;
}

}  // namespace

std::optional<std::vector<DevicePolygon>> cut_dashes(std::span<const FlatSubpath> subpaths,
                                                     std::span<const double> entries, double phase,
                                                     const DashWindow* window, std::size_t max_dashes) {
    if (std::none_of(entries.begin(), entries.end(), [](double entry) { return entry > 0; }))
        return std::nullopt;
    double total = 0;
    for (double entry : entries)
        total += entry;
    std::vector<DevicePolygon> dashes;
    if (total <= 0)
        return dashes;

    // Every pass of either loop below counts as a step, so that patterns
    // whose positions stop moving in double precision still end.
    std::uint64_t steps = 0;
    const std::size_t count = entries.size();
    DevicePolygon points;
    DevicePolygon dash;
    for (const FlatSubpath& subpath : subpaths) {
        points.assign(subpath.points.begin(), subpath.points.end());
        if (subpath.closed)
            points.push_back(subpath.points.front());

        // Where the pattern stands at the subpath's start. An entry of 0 or
        // less reached here is passed over, so the start never lands inside
        // a backward move.
        double ph = wrapped(phase, total);
        DashCursor cursor{0, entries[0], false};
        while (ph > 0) {
            if (++steps > limits::max_dash_steps)
                return std::nullopt;
            if (cursor.remaining > ph) {
                cursor.remaining -= ph;
                break;
            }
            cursor.index = (cursor.index + 1) % count;
            if (entries[cursor.index] <= 0)
                cursor.index = (cursor.index + 1) % count;
            ph -= cursor.remaining;
            cursor.remaining = entries[cursor.index];
        }
        cursor.on = cursor.index % 2 == 0;
        dash.clear();
        if (cursor.on)
            dash.push_back(points.front());

        double subpath_length = 0;
        double ux = 1;
        double uy = 0;
        for (std::size_t s = 1; s < points.size(); ++s) {
            const PixelPoint from = points[s - 1];
            const double dx = points[s].x - from.x;
            const double dy = points[s].y - from.y;
            const double segment_length = std::sqrt(dx * dx + dy * dy);
            subpath_length += segment_length;
            if (!(segment_length >= 1e-9))
                continue;
            ux = dx / segment_length;
            uy = dy / segment_length;
            PixelPoint at = from;
            double pos = 0;
            while (pos < segment_length) {
                if (++steps > limits::max_dash_steps)
                    return std::nullopt;
                const double step = std::min(cursor.remaining, segment_length - pos);
                at.x += step * ux;
                at.y += step * uy;
                pos += step;
                cursor.remaining -= step;
                if (cursor.on)
                    dash.push_back(at);
                if (cursor.remaining > 1e-9)
                    continue;
                cursor.index = (cursor.index + 1) % count;
                cursor.remaining = entries[cursor.index];
                if (cursor.on) {
                    finish_dash(dashes, dash, ux, uy, window);
                    dash.clear();
                    // More dashes than a stroke keeps: the path is stroked
                    // solid, as for a pattern too fine to cut.
                    if (dashes.size() > max_dashes)
                        return std::nullopt;
                } else {
                    dash.push_back(at);
                }
                cursor.on = !cursor.on;
            }
        }
        if (cursor.on)
            finish_dash(dashes, dash, ux, uy, window);
        if (dashes.size() > max_dashes)
            return std::nullopt;
        phase = wrapped(phase + subpath_length, total);
    }
    return dashes;
}

}  // namespace zarn::render
