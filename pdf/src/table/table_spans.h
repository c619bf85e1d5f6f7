// The spans the table detectors read: a copy of the page's spans ordered top
// to bottom and left to right, with the pieces of one word (split by kerning
// or a font's glyph runs) joined into one span. A prepared span holds only
// what tables read: its text, place, width, rotation, writing direction,
// font size, space width, font name and ordinal; every other field is left
// as a default span has it.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

std::vector<PdfTextSpan> prepare_table_spans(std::span<const PdfTextSpan> spans);

// The prepared spans with, for every input span in input order, the index
// of the prepared span that holds it.
struct PreparedSpans {
    std::vector<PdfTextSpan> spans;
    std::vector<std::uint32_t> holder;
};
PreparedSpans prepare_table_spans_with_holders(std::span<const PdfTextSpan> spans);

}  // namespace zarn::pdf
