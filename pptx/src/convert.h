// A presentation as a Document: per slide, headings from title
// placeholders, paragraphs and lists of styled runs, the slide's tables,
// its notes in a "notes" section, page breaks between slides.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "core/src/page_filter.h"
#include "core/src/result.h"
#include "pptx/src/document.h"

#include <cstdint>

namespace zarn::pptx {

// Converts the slides that `pages` selects among 0 up to `max_pages`
// (exclusive), each one page of the document: a page definition (its index,
// the slide size when presentation.xml gives one), every block of the slide
// assigned to its index.
core::Result<core::Document> pptx_to_document(PptxDocument document, core::DiagnosticsSink& sink,
                                              std::uint64_t max_pages,
                                              const core::PageFilter& pages = core::PageFilter{});

}  // namespace zarn::pptx
