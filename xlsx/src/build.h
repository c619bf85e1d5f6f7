// A workbook as a Document: each sheet one page, opened by a heading of its
// name and holding one table block, page breaks between sheets; cell text as
// styled inlines (rich strings one inline per run), cell hyperlinks as links,
// and fonts, fills, alignments and column widths as presentation overlays.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "core/src/page_filter.h"
#include "core/src/result.h"
#include "xlsx/src/document.h"
#include "xlsx/src/merge.h"
#include "xlsx/src/sheet.h"

#include <cstdint>

namespace zarn::xlsx {

// Converts the sheets that `pages` selects among 0 up to `max_pages`
// (exclusive): per sheet a page definition (its index and name, 0 by 0), a
// level-1 heading of the name, then its table, every block assigned to the
// sheet's index. `sink` hears the builder's own warnings; sheet loading keeps reporting to the workbook's.
// Without `presentation` the pages and the styling overlays (text styling,
// alignment, column widths) are not made: a caller that drops the presentation layer
// anyway saves a hash entry per styled cell. Content and identifiers are
// the same either way.
core::Result<core::Document> xlsx_build_document(XlsxDocument document, core::DiagnosticsSink& sink,
                                                 std::uint64_t max_pages, bool presentation = true,
                                                 const core::PageFilter& pages = core::PageFilter{});

// The identifiers the table of `sheet` takes at the least: a cell identifier
// per position (each position of a listed row when `dense`, each uncovered
// stored cell otherwise), a paragraph identifier per uncovered stored cell,
// and a row identifier per listed row when dense. The conversion fails at
// once, with the error of running out, when a sheet needs more than are left.
std::uint64_t xlsx_table_fewest_ids(const XlsxWorksheet& sheet, const XlsxMergeIndex& index, bool dense,
                                    std::uint64_t listed_rows);

}  // namespace zarn::xlsx
