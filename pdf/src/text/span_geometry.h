// SpanGeometry: what layout analysis reads of a span (position, width, font
// size, vertical flag, character and word counts), gathered once per page so
// that the XY-cut can split and search groups of small records and move each
// span only once, into its partition, at the end.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

struct SpanGeometry {
    double x = 0;
    double y = 0;
    double width = 0;
    double font_size = 0;
    std::size_t index = 0;        // position in the span list it was taken from
    std::uint32_t characters = 0;  // Unicode scalar values of the text (saturating)
    std::uint32_t words = 0;       // pieces between White_Space characters (saturating)
    bool is_vertical = false;
};

SpanGeometry span_geometry(const PdfTextSpan& span, std::size_t index);

// The geometry of every span, `index` numbering them from 0.
std::vector<SpanGeometry> span_geometries(std::span<const PdfTextSpan> spans);

}  // namespace zarn::pdf
