// The page tree flattened into the ordered list of page references. The walk
// is bounded in depth and page count and visits each node once, so a damaged
// or hostile tree costs warnings, never an endless loop; only a failure of
// the root node itself is an error.
#pragma once

#include "core/src/result.h"
#include "pdf/src/document/shared_maps.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace zarn::pdf {

// The leaves the walk leaves in the object cache for the page runs to find:
// half the cache. A longer document's runs would find the later ones evicted
// long before their turn, so those are let go as soon as they are seen and
// read again when their page is run; the walk's memory stays the same
// whatever the page count.
inline constexpr std::size_t page_tree_leaves_cached = default_object_cache_capacity / 2;

using VisitedNodes = std::unordered_set<ObjRef, ObjRefHash>;

// Adds the pages below `node` to `pages`, depth first and left to right.
//
// Fails with "page tree depth limit (64) exceeded" when `depth` is above 64,
// and with the resolver's error under "resolving page tree node {} {} R".
// Warns (PageTreeCycle) "cycle detected in page tree at {}, skipping subtree"
// for a node already visited by any path, and (InvalidPageTree) for a /Pages
// node without /Kids, which counts as a page when it has /MediaBox or
// /Contents and is skipped otherwise. A node with no /Type and no /Kids is a
// page; one whose /Type is another name is skipped silently. A leaf read by
// the walk stays cached only while the list holds at most
// page_tree_leaves_cached pages. A node with /Kids that the walk read leaves
// the cache once its kids are walked, kept by the resolver's
// page_tree_nodes without them, unless that store is full.
core::Result<void, PdfError> flatten_page_tree(PdfResolver& resolver, PdfDiagnosticsSink& sink, ObjRef node,
                                               std::vector<ObjRef>& pages, VisitedNodes& visited,
                                               std::uint32_t depth);

// Walks each element of a /Kids array owned by a node at `depth`. Never
// fails: a kid that is not a reference, or whose walk fails, is skipped with
// an InvalidPageTree warning.
void walk_page_kids(PdfResolver& resolver, PdfDiagnosticsSink& sink, const std::vector<PdfObject>& kids,
                    std::vector<ObjRef>& pages, VisitedNodes& visited, std::uint32_t depth);

// Appends a page unless the list is full; a full list costs a ResourceLimit
// warning per page refused, and the answer false.
bool add_page_ref(PdfDiagnosticsSink& sink, ObjRef page, std::vector<ObjRef>& pages);

}  // namespace zarn::pdf
