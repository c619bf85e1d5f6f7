// The presentation records of a converted PDF page: raw text spans, shapes
// from the painted path items, paint paths, shadings and pattern fills, and
// the placement of each image block. Nothing here fails: every source record becomes a record, except the
// paint paths that the shapes already report and the clipped shapes past the
// page's clip budget.
#pragma once

#include "app/src/limits.h"
#include "core/src/diagnostics.h"
#include "core/src/document/page_records.h"
#include "core/src/document/presentation.h"
#include "pdf/src/content/interpreter/path_ops/path_records.h"
#include "pdf/src/content/interpreter/text_span.h"

#include <cstdint>
#include <vector>

namespace zarn::app {

// One raw span per reader's span, visible or not, in order, boxed by
// pdf::raw_span_box; each span's run (text, style, paint order, per-glyph
// data) moves into it whole, bold and italic are read from the font name,
// and the spans of one font share one copy of its names.
void append_raw_spans(core::Presentation& presentation, std::vector<pdf::PdfTextSpan> spans,
                      std::uint64_t page_index);

// One shape per path item, in order: lines, rectangles and filled polygons,
// each item's shape moved in and placed on the page with copies of its clip
// paths. Once the copied clip points would pass limits::max_shape_clip_points, the
// page's later clipped items are dropped (a shape drawn without its clip
// could cover the page) and one ResourceLimit warning located on the page
// says how many; items without clips are always kept.
void append_shapes(core::Presentation& presentation, std::vector<pdf::PathItem> items, std::uint64_t page_index,
                   core::DiagnosticsSink* diagnostics = nullptr);

// Each paint path moved in, in order, and placed on the page, except a
// single line, a line closed back on itself and a closed four-sided path
// with axis-parallel edges: those are the shapes that the path items
// already report. A dashed stroke, and a single line with round or square
// caps, are kept all the same, since shapes have neither; a renderer draws
// them in place of their shapes, which share their z index.
void append_paint_paths(core::Presentation& presentation, std::vector<core::PaintPath> paths,
                        std::uint64_t page_index);

// Each shading and each pattern fill moved in, in order, and placed on the
// page.
void append_paint_shadings(core::Presentation& presentation, std::vector<core::PaintShading> shadings,
                           std::uint64_t page_index);
void append_paint_patterns(core::Presentation& presentation, std::vector<core::PaintPattern> patterns,
                           std::uint64_t page_index);

// The placement of an image block with a box. Without a placement matrix the
// image's unit square is mapped onto the box.
core::ImagePlacement image_placement(const core::PageImage& image, const core::BoundingBox& box,
                                     std::uint64_t asset_index, std::uint64_t page_index);

}  // namespace zarn::app
