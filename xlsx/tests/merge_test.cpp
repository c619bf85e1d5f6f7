/*
 * Checks the path of merged cells from text to lookup. Cell references are parsed into zero-based
 * rows and columns, the merge references of a sheet are checked and turned into regions, and an
 * index built from the regions answers whether a cell is hidden by a merge, which region starts at
 * a cell and whether a row is touched. The limits on regions and covered cells are tested with
 * inputs just past them. Regions are written as first row, first column, last row, last column,
 * all inclusive.
 */
#include "xlsx/src/merge.h"

#include "core/src/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::xlsx {
namespace merge_test {

TEST(ParseCellRef, ValidReferences) {
    struct Case {
        const char* text;
        std::uint64_t row;
        std::uint64_t col;
    };
    // Letters count in base 26 with A as 1, less one at the end: XFD is 24*676 + 6*26 + 4 = 16384,
    // so column 16383. Lower case and leading zeros in the row are accepted.
    const Case cases[] = {
        {"A1", 0, 0}, {"XFD1048576", 1048575, 16383}, {"xfd1", 0, 16383}, {"A0001", 0, 0}, {"B7", 6, 1}, {"AA10", 9, 26},
    };
    for (const Case& c : cases) {
        auto ref = parse_cell_ref(c.text);
        ASSERT_TRUE(ref.ok()) << c.text;
        EXPECT_EQ(ref.value(), (XlsxCellRef{c.row, c.col})) << c.text;
        EXPECT_EQ(try_parse_cell_ref(c.text), ref.value()) << c.text;
    }
}

TEST(ParseCellRef, FaultsInTheirOrder) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The twenty Z's would overflow 64 bits. The index reported is 2^64 - 2, which is the largest
    // 64-bit value less one, so the sum stops at the maximum instead of wrapping to a column that
    // looks valid.
    const Case cases[] = {
        {"", "empty cell reference"},
        {"AB", "cell reference has no row number: AB"},
        {"12", "cell reference has no column letters: 12"},
        {"$A$1", "cell reference has invalid column letters: $A$1"},
        {" A1", "cell reference has invalid column letters:  A1"},
        {"A1:B2", "cell reference has non-digit row chars: A1:B2"},
        {"XFE1", "column index 16384 exceeds maximum 16383: XFE1"},
        // The column is tested before the row.
        {"XFE0", "column index 16384 exceeds maximum 16383: XFE0"},
        {"ZZZZZZZZZZZZZZZZZZZZ1", "column index 18446744073709551614 exceeds maximum 16383: ZZZZZZZZZZZZZZZZZZZZ1"},
        {"A99999999999999999999", "invalid row number: A99999999999999999999"},
        {"A0", "row number must be >= 1: A0"},
        {"A1048577", "row index 1048576 exceeds maximum 1048575: A1048577"},
    };
    for (const Case& c : cases) {
        auto ref = parse_cell_ref(c.text);
        ASSERT_FALSE(ref.ok()) << c.text;
        EXPECT_EQ(ref.error().text(), c.message);
        // The variant without messages must refuse the same texts.
        EXPECT_FALSE(try_parse_cell_ref(c.text).has_value()) << c.text;
    }
}

std::vector<XlsxMergeRegion> check(const std::vector<std::string>& refs, core::DiagnosticsCollector& sink) {
    return xlsx_check_merges(refs, sink);
}

TEST(CheckMerges, NormalisesDropsAndWarns) {
    core::DiagnosticsCollector sink;
    // C3:A1 has its corners put in order, and A1:A1 is dropped without a warning because it merges
    // nothing. F6:G7 shares F6 with E5:F6, so it is warned about but kept.
    auto regions = check({"C3:A1", "A1:A1", "B2", "A1:B2:C3", "E5:F6", "F6:G7", "x:y"}, sink);
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0], (XlsxMergeRegion{0, 0, 2, 2}));
    EXPECT_EQ(regions[1], (XlsxMergeRegion{4, 4, 5, 5}));
    EXPECT_EQ(regions[2], (XlsxMergeRegion{5, 5, 6, 6}));
    auto warnings = sink.take_warnings();
    std::vector<std::string> messages;
    for (const auto& w : warnings)
        messages.push_back(w.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"invalid merge cell reference: B2",
                                                  "invalid merge cell reference: A1:B2:C3",
                                                  "overlapping merge region: F6:G7", "invalid merge cell reference: x:y"}));
}

TEST(CheckMerges, StopsAtTheRegionLimit) {
    std::vector<std::string> refs;
    for (int i = 0; i < 10'002; ++i)
        refs.push_back("A" + std::to_string(2 * i + 1) + ":B" + std::to_string(2 * i + 1));
    core::DiagnosticsCollector sink;
    EXPECT_EQ(check(refs, sink).size(), 10'000u);
    auto warnings = sink.take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "more than 10000 merge regions, truncating");
    // Exactly at the limit there is no warning. The sink was emptied above, so the earlier one
    // can't show up here.
    refs.resize(10'000);
    EXPECT_EQ(check(refs, sink).size(), 10'000u);
    EXPECT_TRUE(sink.take_warnings().empty());
}

TEST(MergeIndex, CoveredAnchorsAndRows) {
    // These are A1:B2 and A11:C11. The top-left cell is the anchor and does not count as covered;
    // the anchor lookup returns the region's position in this list.
    std::vector<XlsxMergeRegion> regions = {{0, 0, 1, 1}, {10, 0, 10, 2}};
    XlsxMergeIndex index = xlsx_merge_index(regions);
    EXPECT_FALSE(xlsx_is_covered(index, 0, 0));
    EXPECT_TRUE(xlsx_is_covered(index, 0, 1));
    EXPECT_TRUE(xlsx_is_covered(index, 1, 1));
    EXPECT_TRUE(xlsx_is_covered(index, 10, 2));
    EXPECT_EQ(xlsx_anchor_region(index, 10, 0), 1u);
    EXPECT_EQ(xlsx_anchor_region(index, 0, 1), std::nullopt);
    EXPECT_EQ(index.merged_rows, (std::vector<XlsxRowInterval>{{0, 1}, {10, 10}}));
    for (std::uint64_t row : {0, 1, 10})
        EXPECT_TRUE(xlsx_row_is_merged(index, row)) << row;
    for (std::uint64_t row : {2, 9, 11})
        EXPECT_FALSE(xlsx_row_is_merged(index, row)) << row;
}

TEST(MergeIndex, LargeRegionsKeepTheirAnchorButCoverNothing) {
    // A1:Z5000 is 130,000 cells: past the per-region bound.
    std::vector<XlsxMergeRegion> regions = {{0, 0, 4999, 25}};
    XlsxMergeIndex index = xlsx_merge_index(regions);
    EXPECT_TRUE(index.covered.empty());
    // Covered cells are not listed for so large a region, so a lookup there says false; the anchor
    // and the merged rows still tell of it.
    EXPECT_EQ(xlsx_anchor_region(index, 0, 0), 0u);
    EXPECT_TRUE(xlsx_row_is_merged(index, 4999));
    EXPECT_FALSE(xlsx_row_is_merged(index, 5000));
}

TEST(MergeIndex, CoveredBudgetStopsThePass) {
    // Six regions of 99,000 cells: the sixth would pass 500,000.
    std::vector<XlsxMergeRegion> regions;
    // Each region has 990 rows of 100 columns. Without its anchor it covers 98,999 cells, so five
    // fit the budget.
    for (std::uint64_t i = 0; i < 6; ++i)
        regions.push_back({i * 1000, 0, i * 1000 + 989, 99});
    XlsxMergeIndex index = xlsx_merge_index(regions);
    EXPECT_EQ(index.covered.size(), 5u * 98'999u);
    EXPECT_FALSE(xlsx_is_covered(index, 5000, 1));
    // The region past the budget keeps its anchor, at position 5.
    EXPECT_EQ(xlsx_anchor_region(index, 5000, 0), 5u);
}

TEST(MergeIndex, MergedRowsAreAUnionOfIntervals) {
    // Ten thousand regions over every row of a sheet stay a few intervals.
    std::vector<XlsxMergeRegion> regions;
    for (std::uint64_t i = 0; i < 10'000; ++i)
        regions.push_back({0, i, 1'048'575, i});
    XlsxMergeIndex index = xlsx_merge_index(regions);
    // Each region is one full column, so their row ranges are identical and join into one
    // interval.
    EXPECT_EQ(index.merged_rows, (std::vector<XlsxRowInterval>{{0, 1'048'575}}));
    EXPECT_TRUE(index.covered.empty());
    EXPECT_EQ(index.anchors.size(), 10'000u);
}

TEST(SortRows, AscendingEachOnce) {
    std::vector<std::uint64_t> rows = {5, 1, 5, 3, 1};
    // Sorts in place and removes repeats.
    xlsx_sort_rows(rows);
    EXPECT_EQ(rows, (std::vector<std::uint64_t>{1, 3, 5}));
}

}  // namespace merge_test
}  // namespace zarn::xlsx
