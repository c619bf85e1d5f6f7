// Which pages, sheets or slides a conversion keeps. The readers of
// workbooks and presentations receive this instead of the whole open
// options: it is all they need of the user's page selection.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::core {

class PageFilter {
public:
    // Selects every page.
    PageFilter() = default;

    // The selection as the open options carry it: zero-based indices, absent
    // for every page, empty for none. The indices need not be sorted or
    // unique; they are made so here.
    static PageFilter of(std::optional<std::vector<std::uint64_t>> indices);

    bool contains(std::uint64_t index) const;
    // Whether any index below `count` is selected.
    bool any_below(std::uint64_t count) const;
    bool selects_all() const { return !m_indices.has_value(); }

private:
    std::optional<std::vector<std::uint64_t>> m_indices;  // sorted, each once
};

}  // namespace zarn::core
