/*
 * Turns merge references such as "B2:D4" into zero-based, inclusive regions and builds the lookups
 * that tell how a cell or row relates to them. Texts go through xlsx_check_merges, which parses,
 * normalizes and filters them, then the regions through xlsx_merge_index, whose result the three
 * query functions read. Both public reference parsers share parse_ref and differ only in how they
 * report a fault. An anchor holds a position in the region list given to xlsx_merge_index, so that
 * list must keep its order while the index is in use.
 */
#include "xlsx/src/merge.h"

#include "core/src/format.h"
#include "xlsx/src/limits.h"
#include "xlsx/src/xlsx_common.h"

#include <algorithm>
#include <limits>

namespace zarn::xlsx {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The faults stand in the order parse_ref tests for them.
enum class RefFault : std::uint8_t {
    None,
    Empty,
    NoRow,
    NoColumn,
    BadColumn,
    BadRow,
    ColumnTooLarge,
    RowOverflow,
    RowZero,
    RowTooLarge,
};

// Row and column are zero-based. On a fault they stay 0, except that ColumnTooLarge fills col and
// RowTooLarge fills both.
struct RefParse {
    RefFault fault = RefFault::None;
    std::uint64_t row = 0;
    std::uint64_t col = 0;
};

// The grammar in the order its faults are reported: the first failing test
// decides, and the column is tested before anything of the row is read.
RefParse parse_ref(std::string_view text) {
    RefParse out;
    if (text.empty())
        return {RefFault::Empty};
    std::size_t digit = 0;
    while (digit < text.size() && !is_digit(text[digit]))
        ++digit;
    if (digit == text.size())
        return {RefFault::NoRow};
    if (digit == 0)
        return {RefFault::NoColumn};
    // Letters count as digits 1 to 26 in base 26: "AA10" gives 1, then 1 * 26 + 1 = 27, so the
    // zero-based column is 26.
    std::uint64_t column = 0;
    for (std::size_t i = 0; i < digit; ++i) {
        char c = text[i];
        if (!is_letter(c))
            return {RefFault::BadColumn};
        // Clearing bit 0x20 folds lower case to upper, so 'b' and 'B' both give 2; this holds only
        // for characters that passed is_letter.
        std::uint64_t letter = std::uint64_t((c & ~0x20) - 'A' + 1);
        constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
        // A column past 64 bits sticks at the maximum instead of wrapping round to a small,
        // valid-looking one, and then fails the range test below.
        column = column > (top - letter) / 26 ? top : column * 26 + letter;
    }
    // The row's characters are checked before the column's range, so "ZZZZZZZ1x" reports BadRow
    // rather than ColumnTooLarge.
    for (std::size_t i = digit; i < text.size(); ++i)
        if (!is_digit(text[i]))
            return {RefFault::BadRow};
    // At least one letter was read, so column is 1 or more and the subtraction cannot wrap.
    out.col = column - 1;
    if (out.col > max_col_index)
        return {RefFault::ColumnTooLarge, 0, out.col};
    std::uint64_t number = 0;
    for (std::size_t i = digit; i < text.size(); ++i) {
        std::uint64_t d = std::uint64_t(text[i] - '0');
        // Tested before multiplying, since an unsigned product would wrap silently.
        if (number > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
            return {RefFault::RowOverflow};
        number = number * 10 + d;
    }
    if (number == 0)
        return {RefFault::RowZero};
    out.row = number - 1;
    if (out.row > max_row_index)
        return {RefFault::RowTooLarge, out.row, out.col};
    return out;
}

// The indices quoted are zero-based, so a row index reads one less than the row number in the text
// beside it.
std::string ref_fault_message(const RefParse& parse, std::string_view text) {
    switch (parse.fault) {
    case RefFault::Empty:
        return "empty cell reference";
    case RefFault::NoRow:
        return core::format("cell reference has no row number: {}", text);
    case RefFault::NoColumn:
        return core::format("cell reference has no column letters: {}", text);
    case RefFault::BadColumn:
        return core::format("cell reference has invalid column letters: {}", text);
    case RefFault::BadRow:
        return core::format("cell reference has non-digit row chars: {}", text);
    case RefFault::ColumnTooLarge:
        return core::format("column index {} exceeds maximum {}: {}", parse.col, max_col_index, text);
    case RefFault::RowOverflow:
        return core::format("invalid row number: {}", text);
    case RefFault::RowZero:
        return core::format("row number must be >= 1: {}", text);
    case RefFault::RowTooLarge:
        return core::format("row index {} exceeds maximum {}: {}", parse.row, max_row_index, text);
    case RefFault::None:
        break;
    }
    return {};
}

// Cells of a region counting bounds inclusively; none when the product
// overflows.
std::optional<std::uint64_t> region_area(const XlsxMergeRegion& region) {
    // For "B2:D4" this is 3 rows by 3 columns, 9 cells with the anchor. A count of 0 means the
    // addition wrapped or the bounds are reversed.
    std::uint64_t rows = region.last_row - region.first_row + 1;
    std::uint64_t cols = region.last_col - region.first_col + 1;
    if (rows == 0 || cols == 0 || rows > std::numeric_limits<std::uint64_t>::max() / cols)
        return std::nullopt;
    return rows * cols;
}

bool regions_intersect(const XlsxMergeRegion& a, const XlsxMergeRegion& b) {
    // Bounds are inclusive, so sharing a single corner cell counts: "A1:B2" and "B2:C3" intersect.
    return a.first_row <= b.last_row && b.first_row <= a.last_row && a.first_col <= b.last_col &&
           b.first_col <= a.last_col;
}

}  // namespace

core::Result<XlsxCellRef> parse_cell_ref(std::string_view text) {
    RefParse parse = parse_ref(text);
    if (parse.fault != RefFault::None)
        return core::Error(ref_fault_message(parse, text));
    return XlsxCellRef{parse.row, parse.col};
}

// Builds no message on a fault; xlsx_check_merges uses it because it words its own warning around
// the whole reference.
std::optional<XlsxCellRef> try_parse_cell_ref(std::string_view text) {
    RefParse parse = parse_ref(text);
    if (parse.fault != RefFault::None)
        return std::nullopt;
    return XlsxCellRef{parse.row, parse.col};
}

std::vector<XlsxMergeRegion> xlsx_check_merges(std::span<const std::string> refs, core::DiagnosticsSink& sink) {
    std::vector<XlsxMergeRegion> regions;
    for (const std::string& ref : refs) {
        if (regions.size() >= limits::max_merge_regions) {
            sink.warning(xlsx_warning(
                "XlsxMergeLimit", core::format("more than {} merge regions, truncating", limits::max_merge_regions)));
            break;
        }
        std::size_t colon = ref.find(':');
        std::optional<XlsxCellRef> first;
        std::optional<XlsxCellRef> last;
        // Exactly one colon is required, so "A1" and "A1:B2:C3" both leave the ends unset and are
        // warned about below.
        if (colon != std::string::npos && ref.find(':', colon + 1) == std::string::npos) {
            first = try_parse_cell_ref(std::string_view(ref).substr(0, colon));
            last = try_parse_cell_ref(std::string_view(ref).substr(colon + 1));
        }
        if (!first || !last) {
            sink.warning(xlsx_warning("XlsxInvalidMergeRef", core::format("invalid merge cell reference: {}", ref)));
            continue;
        }
        // The corners may come in any order: "C1:A3" becomes rows 0 to 2 and columns 0 to 2, so
        // later code can rely on first <= last.
        XlsxMergeRegion region{std::min(first->row, last->row), std::min(first->col, last->col),
                               std::max(first->row, last->row), std::max(first->col, last->col)};
        // A region of one cell merges nothing; it is dropped without a warning and does not count
        // towards the limit.
        if (region.first_row == region.last_row && region.first_col == region.last_col)
            continue;
        // The test is quadratic, so it stops once enough regions are in.
        if (!regions.empty() && regions.size() < limits::max_overlap_checked_regions) {
            for (const XlsxMergeRegion& earlier : regions) {
                if (regions_intersect(earlier, region)) {
                    // An overlap only warns, once per region however many earlier ones it meets;
                    // the region is still kept.
                    sink.warning(
                        xlsx_warning("XlsxOverlappingMerge", core::format("overlapping merge region: {}", ref)));
                    break;
                }
            }
        }
        regions.push_back(region);
    }
    return regions;
}

XlsxMergeIndex xlsx_merge_index(std::span<const XlsxMergeRegion> regions) {
    XlsxMergeIndex index;
    for (const XlsxMergeRegion& region : regions) {
        std::optional<std::uint64_t> area = region_area(region);
        // An oversized region adds no covered cells, but still gets its anchor and its rows below.
        if (!area || *area > limits::max_region_covered_cells)
            continue;
        // The first region that would pass the total ends the filling, so later ones add no
        // covered cells even if small.
        if (index.covered.size() + *area > limits::max_covered_cells)
            break;
        for (std::uint64_t row = region.first_row; row <= region.last_row; ++row)
            for (std::uint64_t col = region.first_col; col <= region.last_col; ++col)
                if (row != region.first_row || col != region.first_col)
                    index.covered.insert(xlsx_cell_key(row, col));
    }
    // When two regions share a top-left cell, the later one wins.
    for (std::size_t i = 0; i < regions.size(); ++i)
        index.anchors[xlsx_cell_key(regions[i].first_row, regions[i].first_col)] = i;
    // The union of the regions' row intervals, never row by row: a few
    // regions can span every row of a sheet.
    std::vector<XlsxRowInterval> intervals;
    intervals.reserve(regions.size());
    for (const XlsxMergeRegion& region : regions)
        intervals.push_back({region.first_row, region.last_row});
    std::sort(intervals.begin(), intervals.end(),
              [](const XlsxRowInterval& a, const XlsxRowInterval& b) { return a.first < b.first; });
    for (const XlsxRowInterval& interval : intervals) {
        // Touching intervals join as well: rows 0-2 and 3-5 become 0-5, while 7-8 stays apart.
        // Taking the larger end matters when an interval lies inside the previous one. The result
        // is sorted and disjoint, as xlsx_row_is_merged needs.
        if (!index.merged_rows.empty() && interval.first <= index.merged_rows.back().last + 1)
            index.merged_rows.back().last = std::max(index.merged_rows.back().last, interval.last);
        else
            index.merged_rows.push_back(interval);
    }
    return index;
}

// False for a region's own anchor, unless another region overlaps it, and for cells of regions
// left out by the coverage limits.
bool xlsx_is_covered(const XlsxMergeIndex& index, std::uint64_t row, std::uint64_t col) {
    return !index.covered.empty() && index.covered.contains(xlsx_cell_key(row, col));
}

std::optional<std::size_t> xlsx_anchor_region(const XlsxMergeIndex& index, std::uint64_t row, std::uint64_t col) {
    if (index.anchors.empty())
        return std::nullopt;
    auto found = index.anchors.find(xlsx_cell_key(row, col));
    if (found == index.anchors.end())
        return std::nullopt;
    return found->second;
}

bool xlsx_row_is_merged(const XlsxMergeIndex& index, std::uint64_t row) {
    // Finds the first interval starting after the row, so only the one before it can hold the row.
    // With 0-5 and 7-8, row 6 lands on 7-8 and fails against 0-5. The begin test keeps std::prev
    // off an empty list or a row before all intervals.
    auto after = std::upper_bound(index.merged_rows.begin(), index.merged_rows.end(), row,
                                  [](std::uint64_t r, const XlsxRowInterval& interval) { return r < interval.first; });
    return after != index.merged_rows.begin() && row <= std::prev(after)->last;
}

void xlsx_sort_rows(std::vector<std::uint64_t>& rows) {
    // Sorting must come first, because std::unique removes only adjacent duplicates.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
}

}  // namespace zarn::xlsx
