// Cell references in the A1 style, merged-cell regions and the lookups the
// grid walks use to place spans and skip covered cells. Coordinates are
// zero-based: row 0 is sheet row 1, column 0 is column A.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zarn::xlsx {

inline constexpr std::uint64_t max_row_index = 1'048'575;
inline constexpr std::uint64_t max_col_index = 16'383;

struct XlsxCellRef {
    std::uint64_t row = 0;
    std::uint64_t col = 0;
    bool operator==(const XlsxCellRef&) const = default;
};

// One merged region, inclusive bounds, first <= last both ways, never a
// single cell.
struct XlsxMergeRegion {
    std::uint64_t first_row = 0;
    std::uint64_t first_col = 0;
    std::uint64_t last_row = 0;
    std::uint64_t last_col = 0;
    bool operator==(const XlsxMergeRegion&) const = default;
};

// Rows first to last, inclusive.
struct XlsxRowInterval {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    bool operator==(const XlsxRowInterval&) const = default;
};

// The lookups of one sheet's regions. Keys of `covered` and `anchors` are
// xlsx_cell_key of the coordinate.
struct XlsxMergeIndex {
    // Cells inside a region other than its top-left anchor (bounded: a region
    // of more than limits::max_region_covered_cells covers nothing here, and
    // the set stops at limits::max_covered_cells).
    std::unordered_set<std::uint64_t> covered;
    // Anchor to region index; a later region with the same anchor wins.
    std::unordered_map<std::uint64_t, std::size_t> anchors;
    // Every row of every region, as disjoint intervals in ascending order.
    std::vector<XlsxRowInterval> merged_rows;
};

// The key of a coordinate in the index's hash tables.
inline std::uint64_t xlsx_cell_key(std::uint64_t row, std::uint64_t col) { return (row << 14) | col; }

// Parses a reference such as B7 or xfd1048576; the error's message names
// the first fault ("empty cell reference", "cell reference has no row
// number: {}", ...).
core::Result<XlsxCellRef> parse_cell_ref(std::string_view text);

// The same test without building an error: none when the reference is bad.
// The hot path of the sheet reader.
std::optional<XlsxCellRef> try_parse_cell_ref(std::string_view text);

// The regions of a sheet's mergeCell references, in order, with the
// warnings XlsxMergeLimit, XlsxInvalidMergeRef and XlsxOverlappingMerge.
std::vector<XlsxMergeRegion> xlsx_check_merges(std::span<const std::string> refs, core::DiagnosticsSink& sink);

// The lookups of a region list.
XlsxMergeIndex xlsx_merge_index(std::span<const XlsxMergeRegion> regions);

bool xlsx_is_covered(const XlsxMergeIndex& index, std::uint64_t row, std::uint64_t col);

// The index of the region anchored at (row, col), if any.
std::optional<std::size_t> xlsx_anchor_region(const XlsxMergeIndex& index, std::uint64_t row, std::uint64_t col);

bool xlsx_row_is_merged(const XlsxMergeIndex& index, std::uint64_t row);

// Sorts row numbers ascending and removes repeats.
void xlsx_sort_rows(std::vector<std::uint64_t>& rows);

}  // namespace zarn::xlsx
