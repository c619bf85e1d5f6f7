/*
 * Keeps two insert-only maps under the same key: nothing is evicted or replaced, so a pointer from
 * find stays good while this object lives, and a full budget turns newcomers away.
 */
#include "pdf/src/resolve/tree_nodes.h"

#include "pdf/src/resolve/object_cache.h"

namespace zarn::pdf {

const TreeNode* TreeNodes::find(ObjRef ref) const {
    auto found = m_nodes.find(cache_key(ref));
    return found == m_nodes.end() ? nullptr : &found->second;
}

void TreeNodes::remember(ObjRef ref, TreeNode node) {
    if (!node.range && !node.kids_known)
        return;
    if (node.range && (node.range->low.size() > max_key_bytes || node.range->high.size() > max_key_bytes))
        return;
    // m_kids never passes max_kids, so this subtraction cannot wrap.
    if (m_nodes.size() >= max_nodes || node.kids.size() > max_kids - m_kids)
        return;
    // Taken before the move below, which empties node.kids; a ref already present adds nothing to
    // the total.
    const std::size_t kids = node.kids.size();
    if (m_nodes.try_emplace(cache_key(ref), std::move(node)).second)
        m_kids += kids;
}

std::shared_ptr<const PdfObject> TreeNodes::find_leaf(ObjRef ref) const {
    auto found = m_leaves.find(cache_key(ref));
    return found == m_leaves.end() ? nullptr : found->second;
}

void TreeNodes::remember_leaf(ObjRef ref, std::shared_ptr<const PdfObject> leaf, std::size_t items) {
    if (!leaf || items > max_leaf_items - m_leaf_items)
        return;
    if (m_leaves.try_emplace(cache_key(ref), std::move(leaf)).second)
        m_leaf_items += items;
}

}  // namespace zarn::pdf
