// The conversion of an opened PDF document into the document model: the
// document information, then the selected pages in order, each interpreted
// once: its lines become headings and paragraphs, and, with the
// presentation flag, its page definition, raw spans, shapes and paint paths
// join the presentation layer.
#pragma once

#include "core/src/document/document.h"
#include "core/src/open_options.h"
#include "core/src/result.h"
#include "pdf/src/document/pdf_document.h"

namespace zarn::app {

// Pages past max_pages and pages the selection leaves out leave no trace.
// Fails with "opening page {}" when a page cannot be found, "extracting
// content from page {}" or "extracting text from page {}" when its run
// fails, the strict-fonts error (context "extracting page {}") at the first
// span of a page that needed a substitute font, and "NodeId allocation limit
// exceeded".
core::Result<core::Document> pdf_to_document(pdf::PdfDocument document, const core::OpenOptions& options);

}  // namespace zarn::app
