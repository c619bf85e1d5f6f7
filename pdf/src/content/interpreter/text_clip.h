// Text shown in a clipping render mode (4 to 7) adds its glyphs to the
// clip: the runs are kept as the text object shows them, and at ET the
// clip in force becomes its intersection with their union. The glyph
// shapes themselves are left to whoever draws the page, which places the
// runs' glyphs as it draws text; the clip's subpaths are boxes around the
// runs, a coarser region for everything else.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/interpreter/text_span.h"

namespace zarn::pdf {

// Keeps a copy of a run shown in a clipping mode for the text object's
// clip. Each kept run is charged to the page's clip points (its text bytes
// and its box's corners); a run the budget cannot take drops the whole
// text clip, since a region missing glyphs would hide what it should show.
void keep_clip_run(ContentInterpreter& run, const PdfTextSpan& span);

// At ET: adds the clip of the runs kept since BT to the graphics state.
// A text object that kept no run (it showed nothing in a clipping mode, or
// only empty strings) leaves the clip as it was, as it does when clips
// are not collected, the state's clip list is full or a run was dropped.
void apply_text_clip(ContentInterpreter& run);

// Forgets the text object's clip runs (BT, and after ET).
void forget_text_clip(ContentInterpreter& run);

}  // namespace zarn::pdf
