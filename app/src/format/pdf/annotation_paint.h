// A PDF page's annotations as paint records of the presentation layer:
// highlights as translucent polygons, underlines, strike-outs and squiggles
// as strokes along their quads, ink as round strokes, and the appearance
// streams of stamps, watermarks, links, free-text boxes and other kinds as
// the paths and spans they paint. Annotation records sit above the page's
// own content: the i-th annotation of the page starts at
// z = 2,147,483,647 + 16·i, its records counting up from there.
#pragma once

#include "core/src/document/paint.h"
#include "core/src/document/presentation.h"
#include "pdf/src/document/annotations.h"
#include "pdf/src/document/page.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zarn::app {

// Four corners: lower left, lower right, upper right, upper left.
using AnnotationQuad = std::array<core::Point, 4>;

// The annotation's quads from its quad points, eight numbers a quad (a
// trailing partial group ignored), each with its corners put in order; with
// fewer than eight numbers, its rectangle as the one quad.
std::vector<AnnotationQuad> annotation_quads(const pdf::PdfAnnotation& annotation);

// The first z of the annotation at `position` in the page's list.
std::uint32_t annotation_base_z(std::size_t position);

// The paint records of one annotation drawn without its appearance
// (highlight, underline, strike-out, squiggly, ink), the j-th at z base_z + j
// (capped); none for other kinds. A squiggle draws at
// most limits::max_squiggly_segments lines. Records are made while their
// segments fit in `segment_room`, which they use up; the first that does
// not fit ends the list and leaves no room.
std::vector<core::PaintPath> markup_paint_paths(const pdf::PdfAnnotation& annotation, std::uint32_t base_z,
                                                std::uint64_t page_index, std::uint64_t& segment_room);
// The same with room for a whole page's markup.
std::vector<core::PaintPath> markup_paint_paths(const pdf::PdfAnnotation& annotation, std::uint32_t base_z,
                                                std::uint64_t page_index);

// Which records the annotations of a page add to the presentation layer.
struct AnnotationRecords {
    bool paint_paths = true;  // markup, ink and appearance paths
    bool raw_spans = true;    // the text of appearances
};

// Reads the page's annotations (always: the reading reports its faults to
// the page's sink) and, with a presentation layer, paints every visible one
// into it: the records `records` asks for, paths after the page's own and
// the appearances' spans after the page's raw spans. An appearance is run
// only when some of its records are kept. The markup of a page draws at most
// limits::max_annotation_segments_per_page segments; past them, one warning
// "annotations: markup paint limit ({}) reached, skipping remaining".
void append_page_annotations(pdf::PdfPage& page, std::uint64_t page_index, core::Presentation* presentation,
                             AnnotationRecords records);

}  // namespace zarn::app
