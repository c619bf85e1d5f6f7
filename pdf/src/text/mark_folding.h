// Accents and combining marks drawn as glyphs of their own (a TeX accent
// set over its letter, a vowel point or a Thai tone mark placed by the
// producer) go back onto the letter they are drawn over, as combining
// marks after it, and the letter with its marks is composed (NFC): "´"
// drawn over "e" reads "é" whichever of the two was painted first.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"

#include <cstddef>
#include <span>
#include <vector>

namespace zarn::pdf {

// Whether the span's text is nothing but marks: combining marks, or the
// spacing accents a composer draws over letters (acute, grave, circumflex,
// tilde, macron, breve, dot, diaeresis, ring, double acute, caron, cedilla,
// ogonek). Quotes and apostrophes are not marks.
bool is_mark_span(const PdfTextSpan& span);

// Which neighbour of a mark span, on one line in x order, holds the letter
// the mark is drawn over: the one its extent overlaps most, by at least half
// the mark's width; for a mark of no width the span it ends or stands in.
enum class MarkBase { none, before, after };
MarkBase mark_base(const PdfTextSpan* before, const PdfTextSpan& mark, const PdfTextSpan* after);

// Puts the mark's combining form after the letter of `base` under the
// mark's middle (a dotless i or j under a mark above gets its dot back,
// which the mark replaces) and composes the text.
void fold_mark(PdfTextSpan& base, const PdfTextSpan& mark);

// Folds every mark span of one line (left to right) that stands over a
// letter of a neighbour into it; the folded marks leave the line.
void fold_line_marks(std::vector<PdfTextSpan>& spans);

// The same on a line given as positions in `spans`, left to right: folded
// marks leave `line` (their spans stay in `spans` as they are).
void fold_line_marks_at(std::span<PdfTextSpan> spans, std::vector<std::size_t>& line);

}  // namespace zarn::pdf
