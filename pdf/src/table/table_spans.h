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

// The spans tables read of a page. Where the page's spans come in reading
// order and no two are pieces of one word, the prepared spans would be
// copies of them alike in every field tables read: no copies are made and
// the page's spans serve (`page_order`). `holder` is as above either way.
struct TableSpans {
    std::vector<PdfTextSpan> prepared;
    std::vector<std::uint32_t> holder;
    bool page_order = false;

    // The spans to read, given the page's spans this was made from.
    std::span<const PdfTextSpan> of(std::span<const PdfTextSpan> page) const {
        return page_order ? page : std::span<const PdfTextSpan>(prepared);
    }
};
TableSpans table_spans(std::span<const PdfTextSpan> spans);

}  // namespace zarn::pdf
