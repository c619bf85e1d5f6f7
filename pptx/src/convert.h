// A presentation as a Document: per slide, headings from title
// placeholders, paragraphs and lists of styled runs, the slide's tables,
// its notes in a "notes" section, page breaks between slides.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "core/src/result.h"
#include "pptx/src/document.h"

#include <cstdint>

namespace zarn::pptx {

// Converts slides 0 up to `max_pages` (exclusive).
core::Result<core::Document> pptx_to_document(PptxDocument document, core::DiagnosticsSink& sink,
                                              std::uint64_t max_pages);

}  // namespace zarn::pptx
