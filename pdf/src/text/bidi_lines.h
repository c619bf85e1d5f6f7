// Right-to-left text in reading order. Lines are built left to right as the
// glyphs are placed on the page, so a Hebrew or Arabic line comes out
// backwards: its spans run from the end of the sentence to its start and
// each span's text is in display order. This puts such lines into the order
// they are read: the spans in reading order, each span's text read in its
// own direction, numbers and left-to-right words inside kept as written.
#pragma once

#include "pdf/src/text/line_building.h"

#include <string_view>
#include <vector>

namespace zarn::pdf {

// Whether the text holds a character of a right-to-left script (Hebrew,
// Arabic, Syriac, Thaana, N'Ko and their presentation forms, the historic
// right-to-left blocks). A quick byte scan decides for other text.
bool has_right_to_left_text(std::string_view text);

// Reorders one horizontal line whose text holds right-to-left characters;
// any other line stays as it is. The paragraph direction is that of the
// letters at both ends of the line when they agree, otherwise right to left
// when `right_to_left_page`.
// A span that the reordering cuts (a Hebrew word and a number drawn as one
// run) becomes one span per piece, each with its share of the span's width;
// every span keeps its page-space position and its glyph lists stay in
// drawing order. Spans without text have no place in the reading and are
// left out.
void reorder_right_to_left_line(PdfTextLine& line, bool right_to_left_page);

// reorder_right_to_left_line over every line of a page, whose direction is
// right to left unless it holds more left-to-right letters than
// right-to-left ones. A page without right-to-left text costs a byte scan.
void reorder_right_to_left_lines(std::vector<PdfTextLine>& lines);

}  // namespace zarn::pdf
