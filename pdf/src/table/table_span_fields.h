// The fields of a span that table detection reads. Copies made for it take
// these alone: the rest (the paint, glyph lists, clip, mask and the other
// font names) are shared pointers and lists that would only be copied and
// released again.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"

namespace zarn::pdf {

inline void copy_table_fields(PdfTextSpan& to, const PdfTextSpan& from) {
    to.text = from.text;
    to.rotation = from.rotation;
    to.x = from.x;
    to.y = from.y;
    to.width = from.width;
    to.font_size = from.font_size;
    to.space_width = from.space_width;
    to.is_vertical = from.is_vertical;
    to.ordinal = from.ordinal;
    to.font_name = from.font_name;
}

}  // namespace zarn::pdf
