// A page whose text runs at a quarter turn (a landscape sheet drawn turned
// on a portrait page, shown upright by the page's /Rotate) is looked at for
// tables in the frame that sets its text upright: rows run across, columns
// down, as a reader of the shown page sees them.
#pragma once

#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/table/table_records.h"
#include "pdf/src/text/turned_frame.h"

#include <span>
#include <vector>

namespace zarn::pdf {

// The quarter turn (90, 180 or 270 degrees) that most of the page's text
// runs at: at least three in five of the bytes of its non-blank text, on
// spans turned within a degree of it. 0 when the text is upright or mixed.
double dominant_quarter_turn(std::span<const PdfTextSpan> spans);

// The spans moved into `frame`: origins turned, rotations less `turn`.
std::vector<PdfTextSpan> turned_spans(std::span<const PdfTextSpan> spans, TurnedFrame frame, double turn);

// The lines and rectangles of the paths turned into `frame`; other shapes
// (no rules) are left out.
std::vector<PathItem> turned_paths(std::span<const PathItem> paths, TurnedFrame frame);

// The box whose corners are those of `box` turned into `frame` (at a
// quarter turn an upright box again).
TableBox turned_box(const TableBox& box, TurnedFrame frame);

// The tables' boxes, and their cells', taken from `frame` back to page
// space.
void turn_tables_back(std::vector<PdfTable>& tables, TurnedFrame frame);

}  // namespace zarn::pdf
