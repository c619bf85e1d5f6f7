// Finding a few pages of a document without walking its whole page tree:
// each /Pages node's /Count says how many pages lie below it, so the way
// down to one page passes only the nodes above it and their kids.
#pragma once

#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zarn::pdf {

struct DescendedPages {
    ObjRef root;             // the page tree root descended from
    std::uint64_t count = 0;  // the root's /Count
    std::vector<std::pair<std::uint64_t, ObjRef>> found;  // (zero-based index, page), by index
};

// Descends from `root` to every page of `wanted` (zero-based, sorted; those
// at or past the root's /Count are left out), reading only the nodes on the
// way and the kids of each. Never warns. Gives nothing when the tree is not
// plainly sound there, so that the caller walks it whole and reports what is
// wrong as that walk does: a node that does not resolve or is reached twice,
// a kid that is not a reference, a node deeper than the walk's limit, a node
// that is neither /Type /Page nor /Type /Pages with a direct /Kids array and
// a direct /Count, a /Count past the page limit or other than the sum of its
// kids' counts. Also gives nothing when `wanted` holds no page below the
// root's /Count, when it or the nodes to read number more than
// limits::max_page_descent_nodes, and when reading a node warns:
// the resolver's caches then lose what the descent added, so that the walk
// reads it again and sends its warnings in the walk's order.
//
// What lies off the way is taken on trust: a subtree whose /Count is wrong
// inside shifts the pages after it, and warnings about its objects are not
// seen, until a page that was not found is asked for and the caller walks
// the whole tree then.
std::optional<DescendedPages> descend_page_tree(PdfResolver& resolver, ObjRef root,
                                                std::span<const std::uint64_t> wanted);

// The page found at `index`, if the descent found one there.
std::optional<ObjRef> descended_page(const DescendedPages& pages, std::uint64_t index);

}  // namespace zarn::pdf
