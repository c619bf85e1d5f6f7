// Edge fitting: where every edge of one axis of a glyph goes on the pixel
// grid. Horizontal edges snap to the font's blue zones, each stem (two
// linked edges) gets a whole or carefully chosen width and a grid position,
// serif edges move with the edge they belong to, and the remaining edges
// are interpolated between fitted ones.
#pragma once

#include "render/src/auto_hinter/edges.h"
#include "render/src/auto_hinter/metrics.h"
#include "render/src/snap_zone.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace zarn::render {

// Cascade: stems are placed from edges already fitted, in whole pixels.
// Anchored: the first stem placed anchors the others, in 1/64 pixel, with
// fractional widths kept where they read better.
enum class FitMode : std::uint8_t { Cascade, Anchored };

// The work lists of edge fitting, refilled by every call.
struct FitWork {
    std::vector<std::pair<double, double>> zones;        // (reference, overshoot) in pixels
    std::vector<std::size_t> order;                      // edge indices by position (Anchored)
    std::vector<std::pair<double, double>> fitted;       // (position, fitted) of the done edges
    std::vector<std::pair<std::int64_t, std::int64_t>> places;  // (orig, cur) per edge (Anchored)

    void clear() {
        zones.clear();
        order.clear();
        fitted.clear();
        places.clear();
    }
};

// Sets `fitted` and `done` on the edges of one axis at `scale` pixels per
// font unit. An edge that nothing can place stays not done. Does nothing
// for no edges or a scale not above 0.
void fit_edges(std::span<HintEdge> edges, const GlobalMetrics& metrics, FitMode mode, double scale, FitWork& work);

// The snap table of one axis from its fitted edges: the done edges' pairs
// (position, fitted), sorted, with positions closer than 0.5 unit to the
// last one kept dropped, and each fitted value more than half a pixel above
// the last one placed on the grid chain moved to a whole number of pixels
// above it. Pairs within half a pixel (a serif's thin side) stay where
// fitting put them and do not become the base of the next gap, so their
// fraction does not carry up to the edges above them.
void build_snap_table(std::span<const HintEdge> edges, double scale, HintTable& table);

// The whole-pixel width Cascade mode gives a stem of `distance` pixels
// when the font's standard width is `standard` pixels (not above 0: none);
// `small_crossbar` widens crossbars at sizes of 6 to 16 pixels per em.
double cascade_stem_width(double distance, double standard, bool small_crossbar);

// The width Anchored mode gives a stem of d/64 pixels (d >= 0) when the
// standard width is std64/64 pixels, in 1/64 pixel.
std::int64_t anchored_stem_width(std::int64_t d, bool round, std::int64_t std64);

}  // namespace zarn::render
