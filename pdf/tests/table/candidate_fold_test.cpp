/*
 * Checks how add_candidate_tables merges later table readings into a list of accepted ones. A
 * candidate that overlaps no accepted table is appended; one that does is dropped, unless the
 * first table it overlaps is ruled and the candidate has enough more columns, in which case it
 * takes that table's place. The builders set the kind, box and column count these outcomes turn
 * on, plus a tag, so the expected lists can show which table ended up at which position.
 */
#include "pdf/src/table/candidate_fold.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace zarn::pdf {
namespace candidate_fold_test {

const double nan = std::numeric_limits<double>::quiet_NaN();

// Rows stay empty and the column count is set directly, so a case can claim close to 2^64 columns
// without building cells.
PdfTable table(PdfTableKind kind, TableBox box, std::uint64_t columns, double tag = 0) {
    PdfTable t;
    t.kind = kind;
    t.bbox = box;
    t.num_columns = columns;
    // Tells otherwise equal tables apart in the results.
    t.column_boundaries = {tag};
    return t;
}

PdfTable ruled(TableBox box, std::uint64_t columns, double tag = 0) {
    return table(PdfTableKind::Ruled, box, columns, tag);
}
PdfTable hline(TableBox box, std::uint64_t columns, double tag = 0) {
    return table(PdfTableKind::HorizontalRules, box, columns, tag);
}
PdfTable text(TableBox box, std::uint64_t columns, double tag = 0) {
    return table(PdfTableKind::TextAlignment, box, columns, tag);
}

TEST(AddCandidateTables, ReplacesARuledTableOnlyWithAFinerReading) {
    const TableBox box{100, 100, 300, 300};
    struct Case {
        const char* name;
        std::uint64_t ruled_columns;
        std::uint64_t candidate_columns;
        bool replaced;
    };
    // A replacement needs at least 3 columns and at least twice the ruled count: over 3 columns, 6
    // passes and 5 fails. In the last case the ruled count is 2^63, whose double wraps to 0 in 64
    // bits; a plain doubling would let the candidate through.
    const Case cases[] = {
        {"6 columns over 3", 3, 6, true},
        {"5 columns over 3", 3, 5, false},
        {"3 columns over 1", 1, 3, true},
        {"2 columns over 1: fewer than 3", 1, 2, false},
        {"3 columns over 2", 2, 3, false},
        {"4 columns over 2", 2, 4, true},
        {"3 columns over 0", 0, 3, true},
        {"no overflow doubling a huge count", std::numeric_limits<std::uint64_t>::max() / 2 + 1,
         std::numeric_limits<std::uint64_t>::max(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This table and the one after the grid lie clear of the candidate's box, so they must
        // come through unchanged and in their old positions.
        PdfTable before = ruled({0, 500, 50, 550}, 2, 1);
        PdfTable grid = ruled(box, c.ruled_columns, 2);
        PdfTable after = ruled({0, 0, 50, 50}, 2, 3);
        std::vector<PdfTable> accepted = {before, grid, after};
        PdfTable candidate = text(box, c.candidate_columns, 9);
        add_candidate_tables(accepted, {candidate});
        // In place, never appended.
        EXPECT_EQ(accepted, (std::vector<PdfTable>{before, c.replaced ? candidate : grid, after}));
    }
}

TEST(AddCandidateTables, MeasuresOverlapByTheCandidateAndByTheUnion) {
    const TableBox accepted_box{0, 0, 100, 100};
    struct Case {
        const char* name;
        TableBox candidate;
        bool overlaps;
    };
    // At a left edge of 49 the shared area is 51 * 100 = 5100 of the candidate's 10000, more than
    // half; at 50 it is exactly half, which is not enough. The reversed box has two negative sides
    // whose product is a positive 10000, yet it must count as no overlap.
    const Case cases[] = {
        {"inside a much larger table", {10, 10, 20, 20}, true},
        {"just over half inside", {49, 0, 149, 100}, true},
        {"exactly half inside", {50, 0, 150, 100}, false},
        {"just under half inside", {51, 0, 151, 100}, false},
        {"covering most of a smaller table", {-10, -10, 110, 110}, true},  // 10000 / 14400
        {"covering a small table", {-100, -100, 200, 200}, false},         // 10000 / 90000
        {"touching edges", {100, 0, 200, 100}, false},
        {"flat candidate on the table", {10, 50, 90, 50}, false},
        {"reversed candidate over the table", {100, 100, 0, 0}, false},
        {"candidate with a NaN edge: no area to compare with", {nan, 10, 20, 20}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The accepted table is not ruled, so an overlapping candidate is dropped despite its 9
        // columns against 2. One table left means overlap, two mean none.
        std::vector<PdfTable> accepted = {hline(accepted_box, 2)};
        add_candidate_tables(accepted, {text(c.candidate, 9)});
        EXPECT_EQ(accepted.size(), c.overlaps ? 1u : 2u);
    }

    // A NaN edge of the accepted table gives way to the candidate's edge.
    std::vector<PdfTable> accepted = {hline({0, 0, nan, 100}, 2)};
    // With the missing right edge read as 20, the shared area is the candidate's whole 10 by 10,
    // so it is dropped.
    add_candidate_tables(accepted, {text({10, 10, 20, 20}, 9)});
    EXPECT_EQ(accepted.size(), 1u);
}

TEST(AddCandidateTables, LetsEarlierTablesWinAndAppendsTheRestInOrder) {
    const TableBox box{0, 0, 100, 100};
    const TableBox elsewhere{200, 0, 300, 100};
    const PdfTable first = ruled({0, 500, 100, 600}, 1, 1);
    std::vector<PdfTable> accepted = {first};
    // The 8 and 9 columns are more than twice the first candidate's 3, but a horizontal-rules
    // table is not replaced. Candidates are also compared with those appended earlier in the same
    // call.
    std::vector<PdfTable> candidates = {hline(box, 3, 2), hline(box, 8, 3), text(box, 9, 4), text(elsewhere, 3, 5),
                                        text(elsewhere, 3, 6)};
    add_candidate_tables(accepted, candidates);
    // The second h-rule candidate and the first text one overlap the first
    // h-rule candidate; the last overlaps the text candidate before it.
    EXPECT_EQ(accepted, (std::vector<PdfTable>{first, candidates[0], candidates[3]}));
}

TEST(AddCandidateTables, StopsAtTheFirstOverlappingTable) {
    // A ruled table the candidate could replace comes after a text table it
    // also overlaps: the first one decides and the candidate is dropped.
    const TableBox box{0, 0, 100, 100};
    std::vector<PdfTable> accepted = {text(box, 2, 1), ruled(box, 1, 2)};
    std::vector<PdfTable> before = accepted;
    add_candidate_tables(accepted, {hline(box, 6, 3)});
    EXPECT_EQ(accepted, before);

    // The other way round the ruled table is replaced.
    std::vector<PdfTable> swapped = {ruled(box, 1, 2), text(box, 2, 1)};
    // The search ends with the replacement, so the text table stays although it shares the new
    // table's box.
    add_candidate_tables(swapped, {hline(box, 6, 3)});
    EXPECT_EQ(swapped[0].column_boundaries, std::vector<double>{3});
    EXPECT_EQ(swapped[1].column_boundaries, std::vector<double>{1});
}

}  // namespace candidate_fold_test
}  // namespace zarn::pdf
