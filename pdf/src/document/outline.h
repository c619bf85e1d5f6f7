// The document outline (bookmarks): titles, nesting, and the page each item
// leads to where its destination says so plainly.
#pragma once

#include "pdf/src/document/page_tree.h"
#include "pdf/src/document/pdf_document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {

struct OutlineItem {
    std::string title;  // /Title as text (a Reference followed); empty when absent or not a String
    std::vector<OutlineItem> children;  // the /First chain below, in /Next order
    // Where the item leads: the zero-based index of the page, and the top of
    // the view in the page's user space when the destination sets one (/XYZ,
    // /FitH, /FitBH, /FitR). None for an action other than GoTo, a
    // destination that is neither an explicit array nor a name of one, or a
    // page the document's page list does not hold.
    std::optional<std::uint64_t> page_index;
    std::optional<double> top;
    bool operator==(const OutlineItem&) const = default;
};

// The top-level items of the catalog's /Outlines, which must be a
// Reference. Never fails: faults end the outline or a chain early, keeping
// what was read. Warns (InvalidState) "failed to resolve catalog for
// bookmarks: {}" and "failed to resolve /Outlines dict: {}".
//
// An item's destination is its /Dest, else the /D of its /A when that is a
// GoTo action. Names are looked up in the catalog's /Names /Dests tree, then
// in its /Dests dictionary; the tree is read once for the whole outline,
// visiting each node once, under the limits of a name lookup (warning
// (ResourceLimit) "name tree depth limit (32) reached, stopping lookup" and
// "name tree entry limit (50000) reached, stopping lookup"). References and
// names are followed at most ten levels deep. A destination that leads
// nowhere leaves the item without a page, silently. Under a page selection
// that found only its own pages, only those pages are known.
std::vector<OutlineItem> document_outline(PdfDocument& document);

// What a walk over the outline carries from item to item: the references
// met, and each item's destination as stored (none for an item without
// one), in the order the items were read, each before its children.
struct OutlineWalk {
    VisitedNodes visited;
    std::vector<std::optional<PdfObject>> destinations;
};

// The items of the chain that starts at `first`, `depth` levels below the
// top (0). One visited set serves the whole outline, so an item reached a
// second time ends its chain silently and cycles cannot loop. The items'
// pages are not set here: document_outline sets them from
// `walk.destinations` once the walk is done.
//
// Warns (ResourceLimit) "bookmark depth limit (64) reached, truncating
// subtree" at depth 64, and "bookmark count limit (10000) reached, skipping
// remaining" when the set would hold more than 10,000 references (the
// /Outlines dictionary is one of them, so at most 9,999 items are read);
// (InvalidState) "failed to resolve bookmark entry {}: {}" for an item that
// does not resolve, which ends its chain.
std::vector<OutlineItem> walk_outline_items(PdfResolver& resolver, ObjRef first, OutlineWalk& walk,
                                            std::uint32_t depth, PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf
