// The text runs of one page: the page's raw spans (often single words,
// characters or kerned fragments) joined where one continues the other on
// the same line in the same font, so that each run is laid out with one set
// of advances.
#pragma once

#include "core/src/document/presentation.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zarn::render {

// The runs of page `page_index`, in reading order: its spans sorted top
// line first (y0 descending), then left to right (x0 ascending), by a
// stable sort in which a value that is not a number compares equal; then
// each span is joined to the run before it when it has the same font,
// size, line, direction, colour, opacity and visibility and starts near the
// run's right end. A span turned off the page's axes is never joined: it
// stays a run of its own.
// A run starts as a copy of its first span; joined spans add their text
// (with nothing between), widen its box and extend its advance, code and
// glyph-id lists. Never fails; a page without spans gives no runs.
std::vector<core::RawSpan> merge_raw_spans(std::span<const core::RawSpan> raw_spans, std::uint64_t page_index);

}  // namespace zarn::render
