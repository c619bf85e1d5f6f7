// The conversion of an opened PDF document into the document model: the
// document information, then the selected pages in order.
#pragma once

#include "core/src/document/document.h"
#include "core/src/open_options.h"
#include "core/src/result.h"
#include "pdf/src/document/pdf_document.h"

namespace zarn::app {

// The document's metadata, with the part flags applied (an empty
// presentation layer when presentation is on). A page that max_pages and the
// selection leave in fails the conversion: "opening page {}" when the page
// cannot be found, else "extracting content from page {}" (tables or images
// asked for) or "extracting text from page {}" over "PDF page content
// extraction not yet supported".
core::Result<core::Document> pdf_to_document(pdf::PdfDocument document, const core::OpenOptions& options);

}  // namespace zarn::app
