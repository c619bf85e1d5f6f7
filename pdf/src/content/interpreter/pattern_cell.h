// Tiling pattern cells: a pattern's content runs nested in the page run, as
// a form's does, and what it paints is kept in pattern space for the
// renderer to tile. A page runs each pattern object's cell once and shares
// the result with every fill that uses it.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/pattern/tiling_pattern.h"

#include "core/src/document/paint.h"

#include <memory>

namespace zarn::pdf {

// The cell of `tile`: its content run under its own /Resources, starting
// from a fresh graphics state whose CTM and pattern space are the pattern
// space, with its own path, text object, marked content and output; its
// paint paths, shadings, pattern fills, images and text become the cell.
// Images are kept only when the run keeps image samples, and count against
// the run's image count and bytes. Cells are kept per page by pattern
// object; a tile not reached through a reference is run at every fill.
//
// Null when the cell does not run: a cell that fills with its own pattern
// (directly or through others), a cell deeper than
// limits::max_pattern_cell_depth, or the run's operator or document budget
// spent (a cell costs what a form of its size does). The caller then fills
// flat. The cell's operators and paint records count against the run's
// budgets like the page's own.
std::shared_ptr<const core::PatternCell> pattern_cell(ContentInterpreter& run, const TilingPattern::Tile& tile);

// What a nested run painted, moved out of its output into a cell for
// drawing: paths, shadings and patterns as they are, images as the cell's
// own assets and placements, text as runs drawn like the page's (only what
// drawing reads; the bold and italic facts are left unset).
void keep_nested_paint(core::PatternCell& cell, ContentInterpreter& run);

}  // namespace zarn::pdf
