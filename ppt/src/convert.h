// A presentation as a Document: per slide, a heading or paragraph per text
// block with bold, italic and font size from its character runs, the
// slide's notes in a "notes" section, and page breaks between slides.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "core/src/page_filter.h"
#include "core/src/result.h"
#include "ppt/src/document.h"

#include <cstdint>

namespace zarn::ppt {

// Converts the slides that `pages` selects among 0 up to `max_pages`
// (exclusive), consuming `document`; the metadata, page count included, is
// the whole presentation's. Each slide is one page of the document: a page
// definition of its index (sized when the file gives the slide size) and
// every block of it assigned to it.
// Titles become level-1 headings, centred body text level-2 headings, every
// other block a paragraph; blocks with empty text are left out. Fails only when the
// document's NodeIds run out, and then returns nothing of what was built.
// The sink is not used: everything that could be warned about was warned
// about when the presentation was opened.
core::Result<core::Document> ppt_to_document(PptDocument document, core::DiagnosticsSink& sink,
                                             std::uint64_t max_pages,
                                             const core::PageFilter& pages = core::PageFilter{});

}  // namespace zarn::ppt
