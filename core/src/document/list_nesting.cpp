/*
 * Builds nested lists from a flat run of items with a stack of open lists. Adding an item closes
 * the lists deeper than its level, then joins the innermost one or opens another; closing moves a
 * list into the last item of the one around it, and finish unwinds the rest.
 */
#include "core/src/document/list_nesting.h"

#include "core/src/document/node_id.h"
#include "core/src/limits.h"

#include <algorithm>
#include <utility>

namespace zarn::core {

Result<void> ListNesting::close_innermost(Document& document) {
    // The identifier comes first, so a failure here leaves the stack untouched.
    ZARN_TRY_ASSIGN(NodeId id, alloc_node_id(document));
    OpenList inner = std::move(m_open.back());
    m_open.pop_back();
    inner.block.id = id;
    // Every open list holds at least the item that opened it, so the list
    // around this one has a last item to take it.
    m_open.back().block.items.back().content.emplace_back().value = std::move(inner.block);
    return {};
}

Result<void> ListNesting::add(Document& document, std::uint8_t level, const ListLevelFormat& format,
                              ListItem item) {
    level = std::min<std::uint8_t>(level, limits::max_list_levels - 1);
    if (!m_open.empty())
        level = std::max(level, m_open.front().level);
    // The outermost list stays open. With levels 0, 2, 1, the third item closes the level 2 list
    // and opens a level 1 list, and both end up inside the first item.
    while (m_open.size() > 1 && m_open.back().level > level)
        ZARN_TRY(close_innermost(document));
    if (!m_open.empty() && m_open.back().level == level) {
        m_open.back().block.items.push_back(std::move(item));
        return {};
    }
    OpenList list;
    list.level = level;
    list.block.kind = format.kind;
    list.block.numbering = format.numbering;
    list.block.start = format.start;
    list.block.items.push_back(std::move(item));
    m_open.push_back(std::move(list));
    return {};
}

Result<std::optional<Block>> ListNesting::finish(Document& document) {
    if (m_open.empty())
        return std::optional<Block>();
    while (m_open.size() > 1)
        ZARN_TRY(close_innermost(document));
    ZARN_TRY_ASSIGN(NodeId id, alloc_node_id(document));
    ListBlock outer = std::move(m_open.front().block);
    m_open.clear();
    outer.id = id;
    return std::optional<Block>(Block{std::move(outer)});
}

}  // namespace zarn::core
