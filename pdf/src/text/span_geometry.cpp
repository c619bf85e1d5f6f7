/*
 * Turns spans into the fixed-size records that layout analysis works on, measuring each text here
 * so that the analysis need not read it again.
 */
#include "pdf/src/text/span_geometry.h"

#include "pdf/src/text/text_measure.h"

#include <algorithm>
#include <limits>

namespace zarn::pdf {

namespace {

// Clamps before narrowing: 4294967296 becomes 4294967295, where a bare cast would give 0.
std::uint32_t saturate(std::size_t count) {
    return std::uint32_t(std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

SpanGeometry span_geometry(const PdfTextSpan& span, std::size_t index) {
    return SpanGeometry{span.x,
                        span.y,
                        span.width,
                        span.font_size,
                        index,
                        saturate(count_characters(span.text)),
                        saturate(count_words(span.text)),
                        span.is_vertical};
}

std::vector<SpanGeometry> span_geometries(std::span<const PdfTextSpan> spans) {
    std::vector<SpanGeometry> geometry;
    geometry.reserve(spans.size());
    // Each index is the span's place in this list, so it holds only while the list keeps its
    // order.
    for (std::size_t i = 0; i < spans.size(); ++i)
        geometry.push_back(span_geometry(spans[i], i));
    return geometry;
}

}  // namespace zarn::pdf
