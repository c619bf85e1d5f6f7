// The auto-hinter's work space: every per-glyph list, kept per thread and
// emptied (not freed) before each glyph, so that a thread allocates only
// when a glyph needs more room than any glyph before it.
#pragma once

#include "render/src/auto_hinter/edges.h"
#include "render/src/auto_hinter/fitting.h"
#include "render/src/auto_hinter/segments.h"
#include "render/src/snap_zone.h"

#include <array>
#include <utility>
#include <vector>

namespace zarn::render {

struct AutoHintScratch {
    // Inner list i holds the points of contour i; only as many inner lists
    // as the current glyph has contours are meaningful.
    std::vector<std::vector<HintPoint>> points;
    std::array<std::vector<HintSegment>, 2> segments;  // by axis
    std::array<std::vector<HintEdge>, 2> edges;        // by axis
    EdgeWork edge_work;
    FitWork fit_work;
    HintTable y_table;
    HintTable x_table;

    // Sets every list, inner point lists included, to length 0.
    void clear();
};

// The calling thread's scratch, held for exclusive use until release. Taking
// it while it is held, or while the thread is being torn down, aborts.
AutoHintScratch& acquire_autohint_scratch();
void release_autohint_scratch();

// Runs the action with the calling thread's emptied scratch and returns
// what it returns.
template <class Action>
decltype(auto) with_autohint_scratch(Action&& action) {
    struct Lease {
        AutoHintScratch& scratch = acquire_autohint_scratch();
        ~Lease() { release_autohint_scratch(); }
    } lease;
    lease.scratch.clear();
    return std::forward<Action>(action)(lease.scratch);
}

}  // namespace zarn::render
