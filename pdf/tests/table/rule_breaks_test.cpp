/*
 * Checks how breaks in horizontal rules turn into column separators: when rules at two or more
 * heights are interrupted at about the same x, the middle of the break is reported. One table of
 * cases drives rule_break_separators, with values on both sides of each limit on break width,
 * height difference and clustering. Most cases use rows_of to repeat the same pieces at several
 * heights.
 */
#include "pdf/src/table/rule_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace rule_breaks_test {

// For a horizontal rule the position is its y, and start and end are x values.
RulingLine piece(double y, double start, double end) { return RulingLine{y, start, end, false}; }

// The same pieces on each of the given heights.
std::vector<RulingLine> rows_of(std::initializer_list<double> heights, std::initializer_list<RulingLine> pieces) {
    std::vector<RulingLine> lines;
    for (double y : heights)
        for (RulingLine p : pieces) {
            // The loop variable is a copy, so each height stamps its own y on the pieces. The 0
            // given as y in the cases is thereby overwritten.
            p.position = y;
            lines.push_back(p);
        }
    return lines;
}

TEST(RuleBreakSeparators, BreaksRecurringOnTwoRulesBecomeSeparators) {
    struct Case {
        std::string name;
        std::vector<RulingLine> lines;
        std::vector<double> separators;
    };
    // The breaks at 100.5 and 202.5 occur at height 699 alone, while the rules at 501 and 300 run
    // through, so neither break recurs.
    std::vector<RulingLine> one_broken = rows_of({699}, {piece(0, 0, 99), piece(0, 102, 201), piece(0, 204, 300)});
    one_broken.push_back(piece(501, 0, 300));
    one_broken.push_back(piece(300, 0, 300));
    // The break around 100.5 is on two rules and counts. The one from 150 to 160 is on the lowest
    // rule alone and must not add 155.
    std::vector<RulingLine> break_on_one_row = rows_of({699, 501}, {piece(0, 0, 99), piece(0, 102, 300)});
    break_on_one_row.push_back(piece(300, 0, 150));
    break_on_one_row.push_back(piece(300, 160, 300));
    std::vector<RulingLine> with_verticals = rows_of({699, 501}, {piece(0, 0, 99), piece(0, 102, 300)});
    with_verticals.push_back(RulingLine{99, 0, 600, true});
    with_verticals.push_back(RulingLine{102, 0, 600, true});
    // A separator is the middle of the break, as in (90 + 105) / 2 = 97.5. In the clustering cases
    // the middles 100.5 and 102.5 are 2 apart and merge into their mean, 101.5, while 100.5 and
    // 103.5 are 3 apart and each stay on a single rule. At heights 699 and 702 the two pieces are
    // separate rules without a break, which leaves one broken rule and no separator.
    const Case cases[] = {
        {"pieces on three heights",
         rows_of({699, 501, 300}, {piece(0, 0, 99), piece(0, 102, 201), piece(0, 204, 300)}),
         {100.5, 202.5}},
        {"pieces listed out of order",
         rows_of({300, 699}, {piece(0, 204, 300), piece(0, 0, 99), piece(0, 102, 201)}),
         {100.5, 202.5}},
        {"break 15 wide", rows_of({699, 501}, {piece(0, 0, 90), piece(0, 105, 300)}), {97.5}},
        {"pieces that meet", rows_of({699, 501}, {piece(0, 0, 99), piece(0, 99, 300)}), {}},
        {"pieces that overlap", rows_of({699, 501}, {piece(0, 0, 120), piece(0, 99, 300)}), {}},
        {"pieces 18 apart", rows_of({699, 501}, {piece(0, 0, 90), piece(0, 108, 300)}), {}},
        {"break of 0.5", rows_of({699, 501}, {piece(0, 0, 90), piece(0, 90.5, 300)}), {}},
        {"break of 0.6", rows_of({699, 501}, {piece(0, 0, 90), piece(0, 90.6, 300)}), {90.3}},
        {"only one rule broken", one_broken, {}},
        {"a break on one rule only", break_on_one_row, {100.5}},
        // Pieces less than 3 apart in height are one rule, 3 apart two.
        {"pieces 2.9 apart in height are one rule",
         {piece(699, 0, 99), piece(701.9, 102, 300), piece(501, 0, 99), piece(501, 102, 300)},
         {100.5}},
        {"pieces 3 apart in height are two rules",
         {piece(699, 0, 99), piece(702, 102, 300), piece(501, 0, 99), piece(501, 102, 300)},
         {}},
        // Breaks cluster when less than 3 from the cluster's mean.
        {"breaks 3 apart do not cluster",
         {piece(699, 0, 99), piece(699, 102, 300), piece(501, 0, 102), piece(501, 105, 300)},
         {}},
        {"breaks 2 apart cluster",
         {piece(699, 0, 99), piece(699, 102, 300), piece(501, 0, 101), piece(501, 104, 300)},
         {101.5}},
        {"vertical lines are passed over", with_verticals, {100.5}},
        {"no lines", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rule_break_separators(c.lines), c.separators);
    }
}

}  // namespace rule_breaks_test
}  // namespace zarn::pdf
