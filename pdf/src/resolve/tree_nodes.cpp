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
    if (m_nodes.size() >= max_nodes || node.kids.size() > max_kids - m_kids)
        return;
    const std::size_t kids = node.kids.size();
    if (m_nodes.try_emplace(cache_key(ref), std::move(node)).second)
        m_kids += kids;
}

}  // namespace zarn::pdf
