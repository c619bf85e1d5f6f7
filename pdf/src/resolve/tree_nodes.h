// What lookups have read of the nodes of a tree searched by key (a name
// tree): each node's key range (its /Limits) and, for a node of kids, the
// kids, kept for the document's life. A lookup then passes over the kids
// whose range cannot hold its key without resolving them, and goes down
// through the kids of a node without parsing it again. A long document
// looks names up once for each of its links, and its tree nodes seldom
// stay in the object cache from one lookup to the next.
#pragma once

#include "pdf/src/object/object.h"

#include <memory>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::pdf {

// A node's lowest and highest key, compared byte for byte.
struct KeyRange {
    std::string low;
    std::string high;

    bool holds(std::string_view key) const { return key >= std::string_view(low) && key <= std::string_view(high); }
};

struct TreeNode {
    std::optional<KeyRange> range;
    // A node whose kids are known: every kid a lookup reads, in order.
    bool kids_known = false;
    std::vector<ObjRef> kids;
};

class TreeNodes {
public:
    // Nodes remembered, kids remembered over all of them and the longest
    // key kept: past any, nodes are no longer remembered and lookups
    // resolve them as they come.
    static constexpr std::size_t max_nodes = 16'384;
    static constexpr std::size_t max_kids = 262'144;
    static constexpr std::size_t max_key_bytes = 256;

    // The node remembered for `ref`; null when none is.
    const TreeNode* find(ObjRef ref) const;

    // Remembers node `ref`, unless the bounds above rule it out or it
    // tells nothing (no range, kids unknown).
    void remember(ObjRef ref, TreeNode node);

    // Leaves (nodes of /Names) are kept parsed too, up to this many items
    // of their /Names arrays over all of them: lookups for the links of a
    // long document come back to the same leaves, and parsing one again
    // for each lookup cost a tenth of such a document's time.
    static constexpr std::size_t max_leaf_items = 131'072;

    // The leaf kept for `ref`; null when none is.
    std::shared_ptr<const PdfObject> find_leaf(ObjRef ref) const;

    // Keeps leaf `ref` of `items` /Names items, unless that passes the bound.
    void remember_leaf(ObjRef ref, std::shared_ptr<const PdfObject> leaf, std::size_t items);

private:
    std::unordered_map<std::uint64_t, TreeNode> m_nodes;  // by cache_key
    std::size_t m_kids = 0;
    std::unordered_map<std::uint64_t, std::shared_ptr<const PdfObject>> m_leaves;  // by cache_key
    std::size_t m_leaf_items = 0;
};

}  // namespace zarn::pdf
