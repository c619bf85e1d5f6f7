/*
 * Checks the two halves of hint snapping: finishing a table of source and fitted pairs, and moving
 * a value by that table. The finishing tests supply unsorted, crowded or non-finite pairs and
 * compare the whole table afterwards, while the snapping tests use ready tables in ascending
 * source order. Both are table-driven, with one row per rule or boundary, and the trace names the
 * row that fails.
 */
#include "render/src/snap_zone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarn::render {
namespace snap_zone_test {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(SnapToZone, ShiftsWithTheNearestPairOrInterpolates) {
    struct Case {
        const char* name;
        HintTable table;
        double v;
        double snapped;
    };
    // The single pair carries a shift of +2. The second table has shifts of 0 and −4, so a result
    // shows which pair was followed or whether both were blended: 50 is far from both and gives 50
    // × 96 / 100 = 48, while 90 follows the upper pair to 86.
    const HintTable one{{100, 102}};
    const HintTable two{{0, 0}, {100, 96}};
    const Case cases[] = {
        {"empty table", {}, 37.5, 37.5},
        {"within 15 of the only pair", one, 110, 112},
        {"exactly 15 away still follows the pair", one, 115, 117},
        {"above every pair: the last pair's shift", one, 200, 202},
        {"below every pair: the first pair's shift", one, 0, 2},
        {"between two pairs far apart: interpolated", two, 50, 48},
        {"16 from the lower pair is interpolated", two, 16, 15.36},
        {"within 15 of the lower pair", two, 10, 10},
        {"within 15 of the upper pair", two, 90, 86},
        {"on a pair: its fitted value", two, 100, 96},
        {"on the first pair", two, 0, 0},
        {"a tie goes to the lower pair", {{0, 2}, {20, 24}}, 10, 12},
        {"the strictly nearer upper pair wins", {{0, 2}, {20, 24}}, 10.5, 14.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(snap_to_zone(c.table, c.v), c.snapped);
    }
    // NaN equals nothing, itself included, so this input needs isnan and cannot be a row in the
    // table above.
    EXPECT_TRUE(std::isnan(snap_to_zone(two, nan)));
}

TEST(FinishHintTable, SortsDropsNearDuplicatesAndRoundsGaps) {
    struct Case {
        const char* name;
        HintTable table;
        double scale;
        HintTable finished;
    };
    // Rounding works on the fitted distance times the scale. At scale 0.1 a distance of 9.6 is
    // 0.96 pixels, which rounds to 1 and so puts the pair at 10. In the chained row 1.6 moves to
    // 2, and the next gap is then 2.2 − 2 = 0.2, small enough to stay.
    const Case cases[] = {
        {"sources 0.3 apart keep the first", {{100.0, 101}, {100.3, 99}}, 0, {{100.0, 101}}},
        {"0.5 apart are both kept", {{100.0, 101}, {100.5, 99}}, 0, {{100.0, 101}, {100.5, 99}}},
        {"sorted stably: the first added of equal sources stays",
         {{50, 51}, {0, 0}, {50, 49}},
         0,
         {{0, 0}, {50, 51}}},
        {"a gap of 1.2 pixels becomes 1", {{0, 0}, {50, 1.2}}, 1, {{0, 0}, {50, 1.0}}},
        {"a gap of 0.4 pixels stays", {{0, 0}, {50, 0.4}}, 1, {{0, 0}, {50, 0.4}}},
        {"a negative gap stays", {{0, 5}, {10, 1}}, 1, {{0, 5}, {10, 1}}},
        {"each gap is taken from the pair before as adjusted",
         {{0, 0}, {10, 1.6}, {20, 2.2}},
         1,
         {{0, 0}, {10, 2}, {20, 2.2}}},
        {"gaps in pixels at scale 0.1", {{0, 0}, {100, 9.6}}, 0.1, {{0, 0}, {100, 10}}},
        {"no rounding without a scale", {{0, 0}, {50, 1.2}}, 0, {{0, 0}, {50, 1.2}}},
        {"pairs that are not finite go", {{nan, 1}, {10, inf}, {5, 5}, {-inf, 0}}, 1, {{5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Finishing edits the table in place, so each const row is copied first.
        HintTable table = c.table;
        finish_hint_table(table, c.scale);
        // A wrong size must stop the test here, since the loop indexes both tables with one
        // counter.
        ASSERT_EQ(table.size(), c.finished.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_DOUBLE_EQ(table[i].source, c.finished[i].source);
            EXPECT_DOUBLE_EQ(table[i].fitted, c.finished[i].fitted);
        }
    }
}

}  // namespace snap_zone_test
}  // namespace zarn::render
