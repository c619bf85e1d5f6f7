// The links and bookmarks of a PDF as relationships of the converted
// document: link targets become hyperlinks, outline titles bookmarks.
#pragma once

#include "core/src/document/document.h"
#include "pdf/src/document/outline.h"
#include "pdf/src/document/page.h"

#include <cstdint>
#include <vector>

namespace zarn::app {

// Appends the page's link targets that `seen` has not met to the document's
// hyperlinks; once they are full, the rest of the page's links are dropped.
// A page with any link gets the relationships part, even when every target
// is empty.
void append_page_links(pdf::PdfPage& page, core::Document& document, core::SeenUrls& seen);

// Bookmarks from the outline titles, depth first, each under its first
// title; empty titles are passed over. Levels below 64 are not read, and a
// full bookmark map ends the list it was met in.
void walk_outline(const std::vector<pdf::OutlineItem>& items, core::Relationships& relationships,
                  std::uint32_t depth);

// The document's outline (document_outline) as bookmarks; a document
// without one gets no relationships part from it.
void append_outline(const std::vector<pdf::OutlineItem>& items, core::Document& document);

}  // namespace zarn::app
