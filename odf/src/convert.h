// An OpenDocument package as a Document: the text document's headings,
// paragraphs, lists, tables and note sections with their styles, then its
// comments section; a table per sheet, followed by the sheet's comments
// section; per slide its titles, text and notes section.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "core/src/result.h"
#include "odf/src/document.h"

#include <cstdint>

namespace zarn::odf {

// Converts sheets and slides 0 up to `max_pages` (exclusive); the text
// document whole.
core::Result<core::Document> odf_to_document(const OdfDocument& document, core::DiagnosticsSink& sink,
                                             std::uint64_t max_pages);

}  // namespace zarn::odf
