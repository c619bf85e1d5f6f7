// A workbook as a Document: one table block per sheet with page breaks
// between them, cell text as styled inlines (rich strings one inline per
// run), cell hyperlinks as links, and fonts, fills, alignments and column
// widths as presentation overlays.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "core/src/result.h"
#include "xlsx/src/document.h"
#include "xlsx/src/merge.h"
#include "xlsx/src/sheet.h"

#include <cstdint>

namespace zarn::xlsx {

// Converts sheets 0 up to `max_pages` (exclusive). `sink` hears the
// builder's own warnings; sheet loading keeps reporting to the workbook's.
// Without `presentation` the styling overlays (text styling, alignment,
// column widths) are not made: a caller that drops the presentation layer
// anyway saves a hash entry per styled cell. Content and identifiers are
// the same either way.
core::Result<core::Document> xlsx_build_document(XlsxDocument document, core::DiagnosticsSink& sink,
                                                 std::uint64_t max_pages, bool presentation = true);

// The identifiers the table of `sheet` takes at the least: a cell identifier
// per position (each position of a listed row when `dense`, each uncovered
// stored cell otherwise), a paragraph identifier per uncovered stored cell,
// and a row identifier per listed row when dense. The conversion fails at
// once, with the error of running out, when a sheet needs more than are left.
std::uint64_t xlsx_table_fewest_ids(const XlsxWorksheet& sheet, const XlsxMergeIndex& index, bool dense,
                                    std::uint64_t listed_rows);

}  // namespace zarn::xlsx
