// ListNesting: gathers the items of one multi-level list, in document order,
// into a ListBlock whose deeper levels are ListBlocks inside the item before
// them. Readers whose paragraphs only name a list level (numbered paragraphs
// of word-processing formats) hand each item over with its level and that
// level's format; the nesting, the closing order and the list identifiers
// are the same for all of them.
#pragma once

#include "core/src/document/content.h"
#include "core/src/document/document.h"
#include "core/src/result.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::core {

// The numbering of one list level, as a format's list definition gives it.
struct ListLevelFormat {
    ListKind kind = ListKind::Unordered;
    ListNumbering numbering = ListNumbering::Decimal;
    std::uint64_t start = 1;  // the number of the level's first item here
    bool operator==(const ListLevelFormat&) const = default;
};

class ListNesting {
public:
    // Adds `item` at `level` (0 the outermost). An item deeper than the
    // innermost open list opens a list at its level, numbered by `format`,
    // inside that list's last item; skipped levels open no empty lists. An
    // item at the level of an open list closes the deeper ones and joins it;
    // its `format` is then not read. An item above the first item's level
    // joins the outermost list, and one past limits::max_list_levels the
    // deepest. Fails only when node identifiers run out, closing a list.
    Result<void> add(Document& document, std::uint8_t level, const ListLevelFormat& format, ListItem item);

    bool empty() const { return m_open.empty(); }

    // Closes every open list, innermost first, each taking its identifier as
    // it closes (after its items'); returns the outermost one, none when no
    // item was added. The nesting is empty afterwards.
    Result<std::optional<Block>> finish(Document& document);

private:
    struct OpenList {
        std::uint8_t level = 0;
        ListBlock block;
    };

    // Closes the innermost list into the last item of the list around it.
    Result<void> close_innermost(Document& document);

    std::vector<OpenList> m_open;  // outermost first, levels rising
};

}  // namespace zarn::core
