// Structure-tree order: a tagged page's structure tree lists its marked-
// content sequences (by MCID) in logical reading order, and every span shown
// inside one carries its MCID. Reordering the spans by that list is the
// first step of the reading order for a tagged page.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::pdf {

// Moves the spans whose MCID the structure order lists to the front, in the
// order of the identifiers' positions there (an identifier listed more than
// once takes its last position); spans of one position, and the spans that
// carry no listed MCID (which follow), keep their order. Only permutes: no
// span is dropped or changed. An empty list or order leaves the spans as
// they are.
void reorder_by_structure_tree(std::vector<PdfTextSpan>& spans, std::span<const std::int32_t> structure_order);

}  // namespace zarn::pdf
