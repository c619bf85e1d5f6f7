// The reading order of one PDF page: its text spans, in the order the
// content stream painted them, become text lines in reading order. A tagged
// page's spans are first put into structure-tree order; spans that already
// read coherently keep their order (tier 1), others go through layout
// analysis: full-width lines set apart, recursive XY-cut, partition order
// (tier 2). Vertical-writing spans and spans rotated by 5 degrees or more
// take no part; their lines follow the main ones, each group of rotated
// spans read the same way in the frame of its own baseline.
#pragma once

#include "pdf/src/content/interpreter/text_span.h"
#include "pdf/src/text/line_building.h"
#include "pdf/src/text/page_diagnostics.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarn::pdf {

// Consumes the page's spans and returns its lines: the main lines, then one
// line per vertical column (rightmost first, spans top down, is_vertical
// set, baseline the column's x), then the lines of each group of rotated
// spans (ascending angle, built like upright text in the group's turned
// frame, the spans keeping their page-space origins). `mcids` are the page's
// marked-content identifiers in structure-tree order (empty when the page
// has none). `diagnostics` (may be null) receives, as info: the number of
// spans the structure tree reordered, a doubtful coherence score, and the
// tier chosen. Never fails.
//
// With Bidi::Display, Hebrew and Arabic lines are left as built, left to
// right in display order; reorder_right_to_left_lines puts them into reading
// order later (table detection reads the page in display order first).
enum class Bidi { Reading, Display };
std::vector<PdfTextLine> compute_reading_order(std::vector<PdfTextSpan> spans, std::span<const std::int32_t> mcids,
                                               const PageDiagnostics* diagnostics, Bidi bidi = Bidi::Reading);

// Whether a coherence score lies so near the tier threshold (0.65 to 0.85)
// that the tier choice is reported as uncertain.
bool coherence_is_ambiguous(double score);

// Whether a page with this coherence score keeps its spans' order (tier 1,
// above 0.75) rather than going through layout analysis. A NaN score does
// not.
bool keeps_stream_order(double score);

// The score as the tier message prints it: three decimals ("0.750"), or
// "NaN", "inf", "-inf".
std::string format_coherence(double score);

}  // namespace zarn::pdf
