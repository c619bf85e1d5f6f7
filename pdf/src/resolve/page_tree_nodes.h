// The /Pages nodes the page tree walk has read, each kept with its /Kids
// emptied, for the inherited attributes every page looks up in its
// ancestors. A node's /Kids is what makes it large (a flat tree lists every
// page in its root), and no ancestor lookup reads it; the walk lets the
// whole node leave the object cache, and a reader that needs the kids
// resolves the node again.
#pragma once

#include "pdf/src/object/object.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace zarn::pdf {

class PageTreeNodes {
public:
    // What all kept nodes may weigh together: one per value, one per 16
    // bytes of a string or name. Past it, nodes are no longer kept and stay
    // whole in the object cache as any other object.
    static constexpr std::size_t max_weight = 65'536;

    // The node kept for `ref`; null when none is. Stable while the store
    // lives.
    const PdfDictionary* find(ObjRef ref) const;

    // Keeps `node` with its /Kids emptied, unless it is kept already or
    // would pass max_weight; true when the store holds it afterwards.
    bool remember(ObjRef ref, const PdfDictionary& node);

    std::size_t size() const { return m_nodes.size(); }

private:
    std::unordered_map<std::uint64_t, PdfDictionary> m_nodes;  // by cache_key
    std::size_t m_weight = 0;
};

}  // namespace zarn::pdf
