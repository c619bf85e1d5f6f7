// A fill or stroke while a pattern is selected: a tiling pattern becomes a
// pattern record over the painted area, carrying its cell (see
// pattern_cell.h), instead of a flat fill, and a shading pattern a shading
// record clipped to the painted area.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"

#include "core/src/document/paint.h"

namespace zarn::pdf {

// Records the current path, filled with `rule`, as a PaintPattern of the
// selected tiling pattern, or as a PaintShading of the selected shading
// pattern, and answers whether it did; the caller fills flat in the fill
// colour when not. Run by the painting operators that fill, only while the
// run collects paint and the path has segments. The pattern is loaded
// afresh at every fill (load_tiling_pattern or load_shading_pattern, whose
// reports repeat). A shading pattern's shading is read as sh reads one
// (shading_record) and placed through the pattern's matrix from the space
// patterns are placed in (the page's, or that of the form that fills); the
// filled area, in page space, is its last clip. A shading that gives
// nothing to draw fills flat. A pattern the table lacks is reported once
// per name per run: "scn: Pattern /{} not found in /Resources /Pattern,
// falling through to base fill" (InvalidState). A path enclosing no polygon
// gives no record for a fill, and a tiling pattern whose cell does not run
// (pattern_cell.h) none at all: the paint is flat. Past the page's paint budget, or once the tile content
// copied into the run's records would pass limits::max_page_pattern_bytes
// ("pattern tile content exceeded page limit ({}), dropping further pattern
// fills", ResourceLimit, once), the fill is flat.
bool fill_with_pattern(ContentInterpreter& run, core::FillRule rule);

// The same for a stroke while SC/SCN has a pattern selected: the record
// carries the path and `style` as the stroke area whose outline the pattern
// or shading paints, instead of a filled area. An uncoloured tiling
// pattern's cell takes the colour that selected it (the fill's for a fill,
// the stroke's for a stroke).
bool stroke_with_pattern(ContentInterpreter& run, const core::StrokeStyle& style);

}  // namespace zarn::pdf
