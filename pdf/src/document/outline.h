// The document outline (bookmarks): titles and nesting only; where an item
// leads is not read.
#pragma once

#include "pdf/src/document/page_tree.h"
#include "pdf/src/document/pdf_document.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zarn::pdf {

struct OutlineItem {
    std::string title;  // /Title as text (a Reference followed); empty when absent or not a String
    std::vector<OutlineItem> children;  // the /First chain below, in /Next order
    bool operator==(const OutlineItem&) const = default;
};

// The top-level items of the catalog's /Outlines, which must be a
// Reference. Never fails: faults end the outline or a chain early, keeping
// what was read. Warns (InvalidState) "failed to resolve catalog for
// bookmarks: {}" and "failed to resolve /Outlines dict: {}".
std::vector<OutlineItem> document_outline(PdfDocument& document);

// The items of the chain that starts at `first`, `depth` levels below the
// top (0). One visited set serves the whole outline, so an item reached a
// second time ends its chain silently and cycles cannot loop.
//
// Warns (ResourceLimit) "bookmark depth limit (64) reached, truncating
// subtree" at depth 64, and "bookmark count limit (10000) reached, skipping
// remaining" when the set would hold more than 10,000 references (the
// /Outlines dictionary is one of them, so at most 9,999 items are read);
// (InvalidState) "failed to resolve bookmark entry {}: {}" for an item that
// does not resolve, which ends its chain.
std::vector<OutlineItem> walk_outline_items(PdfResolver& resolver, ObjRef first, VisitedNodes& visited,
                                            std::uint32_t depth, PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf
