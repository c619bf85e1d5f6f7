// An OpenDocument package as a Document: the text document's headings,
// paragraphs, lists, tables and note sections with their styles, then its
// comments section; per sheet a heading of its name, a table and the sheet's
// comments section; per slide its titles, text and notes section.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "core/src/page_filter.h"
#include "core/src/result.h"
#include "odf/src/document.h"

#include <cstdint>

namespace zarn::odf {

// Converts the sheets and slides that `pages` selects among 0 up to
// `max_pages` (exclusive), each one page of the document: a page definition
// (its index; a sheet's name; a slide's size when styles.xml gives one),
// every block of it assigned to its index, a sheet opened by a level-1
// heading of its name. The text document is converted whole.
core::Result<core::Document> odf_to_document(const OdfDocument& document, core::DiagnosticsSink& sink,
                                             std::uint64_t max_pages,
                                             const core::PageFilter& pages = core::PageFilter{});

}  // namespace zarn::odf
