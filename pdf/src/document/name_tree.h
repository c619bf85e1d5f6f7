// Looking a name up in a name tree (the /Dests tree under the catalog's
// /Names). Every node is read at most once per lookup and the walk is
// bounded in depth and in the pairs it examines, so a cyclic or huge tree
// costs a few warnings, never a hang.
#pragma once

#include "pdf/src/document/page_tree.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zarn::pdf {

// The kid references one lookup has entered, in one flat table probed in
// place. A lookup enters a few dozen kids, and a set of linked nodes
// allocated for each of them, which cost a long document's links more than
// the rest of their lookups.
class VisitedKids {
public:
    // Adds `ref`; false when it was entered before.
    bool insert(ObjRef ref);
    std::size_t size() const { return m_count; }

private:
    void grow();

    std::vector<std::uint64_t> m_slots;  // cache_key + 1; 0 marks an empty slot
    std::size_t m_count = 0;
};

// What one lookup carries from node to node: the kid references already
// entered and the key/value pairs examined so far.
struct NameTreeWalk {
    VisitedKids visited;
    std::uint64_t entries = 0;
};

// The value stored under `name` (compared byte for byte with String keys)
// in the tree below `node`, at `depth` (0 for the root). A Reference value
// is resolved; any other value is returned as stored. Nodes whose /Limits
// (two Strings) exclude the name are skipped; a leaf's /Names wins over
// /Kids; kid references met before are skipped silently, and kids that do
// not resolve to dictionaries too.
//
// Warns (ResourceLimit) "name tree depth limit (32) reached, stopping
// lookup" for each node reached at depth 32, whose subtree is then not
// read, and "name tree entry limit (50000) reached, stopping lookup" for
// each leaf reached once 50,000 pairs have been examined.
std::optional<PdfObject> walk_name_tree(PdfResolver& resolver, const PdfDictionary& node, std::string_view name,
                                        std::uint32_t depth, NameTreeWalk& walk, PdfDiagnosticsSink& sink);

}  // namespace zarn::pdf
