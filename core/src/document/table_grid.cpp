/*
 * Caps the grid's width and cuts column spans to it.
 */
#include "core/src/document/table_grid.h"

#include "core/src/limits.h"

namespace zarn::core {

TableGrid::TableGrid(const Table& table)
    : m_columns(std::min(table.num_columns, limits::max_table_columns)),
      m_covered(static_cast<std::size_t>(m_columns), 0) {}

std::uint64_t TableGrid::span_of(std::uint64_t col_span, std::uint64_t column) const {
    // Past the last column this is 1, which keeps clamp's upper bound from falling below 1.
    const std::uint64_t left = column < m_columns ? m_columns - column : 1;
    return std::clamp<std::uint64_t>(col_span, 1, left);
}

}  // namespace zarn::core
