/*
 * Sorts a page selection and drops its duplicates once, when the filter is made, so that
 * membership is a binary search and the lowest index sits in front.
 */
#include "core/src/page_filter.h"

#include <algorithm>
#include <utility>

namespace zarn::core {

PageFilter PageFilter::of(std::optional<std::vector<std::uint64_t>> indices) {
    PageFilter filter;
    if (indices) {
        std::sort(indices->begin(), indices->end());
        indices->erase(std::unique(indices->begin(), indices->end()), indices->end());
    }
    filter.m_indices = std::move(indices);
    return filter;
}

bool PageFilter::contains(std::uint64_t index) const {
    return !m_indices || std::binary_search(m_indices->begin(), m_indices->end(), index);
}

bool PageFilter::any_below(std::uint64_t count) const {
    if (count == 0)
        return false;
    // With {3, 7} selected, a count of 3 gives false and 4 gives true.
    return !m_indices || (!m_indices->empty() && m_indices->front() < count);
}

}  // namespace zarn::core
