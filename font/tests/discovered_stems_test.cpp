/*
 * Tests finding vertical stems in glyph contours and assembling the final outline with them.
 * discover_stems pairs near-vertical edges that run in opposite directions into a position and a
 * width, leaving out stems that are already known. assemble_type1_outline cleans repeated declared
 * stems, puts the discovered ones in front of them and computes the box from the points.
 */
#include "font/src/postscript/discovered_stems.h"

#include "font/tests/type1_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn::font {
namespace discovered_stems_test {

using Contour = std::vector<OutlinePoint>;

// The right side runs up and the left side down, which gives the opposite directions a pair needs.
// The left side exists only as the closing segment from the last point back to the first.
Contour rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0, true}, {x1, y0, true}, {x1, y1, true}, {x0, y1, true}};
}

TEST(DiscoverStems, PairsOfOppositeNearVerticalEdges) {
    const StemDiscoveryParams params;
    struct Case {
        const char* name;
        std::vector<Contour> contours;
        std::vector<StemHint> known;
        std::vector<StemHint> expected;
    };
    // Stems are written as x and width. A slanted edge counts at its middle: the edge from x 0 to
    // 20 sits at 10 and the one from 100 to 80 at 90, giving {10, 80}. In the last case the
    // upright edges are 50 apart, a fitting width, so only their direction rules them out.
    const Case cases[] = {
        {"a rectangle", {rectangle(100, 0, 180, 700)}, {}, {{100, 80}}},
        {"20 apart is too narrow", {rectangle(100, 0, 120, 700)}, {}, {}},
        {"200 apart is too wide", {rectangle(100, 0, 300, 700)}, {}, {}},
        {"30 apart is enough", {rectangle(100, 0, 130, 700)}, {}, {{100, 30}}},
        {"180 apart is still a stem", {rectangle(100, 0, 280, 700)}, {}, {{100, 180}}},
        {"edges sharing 40 units of height", {{{0, 0, true}, {0, 100, true}, {80, 140, true}, {80, 60, true}}}, {}, {}},
        {"a known stem within the tolerance suppresses", {rectangle(100, 0, 180, 700)}, {{100.5, 79.5}}, {}},
        {"a known stem at the tolerance does not", {rectangle(100, 0, 180, 700)}, {{101, 80}}, {{100, 80}}},
        {"a slanted segment is no edge: 3 across for 10 up",
         {{{0, 0, true}, {3, 10, true}, {83, 10, true}, {80, 0, true}}}, {}, {}},
        {"a slope of 0.2 is still an edge", {{{0, 0, true}, {20, 100, true}, {100, 100, true}, {80, 0, true}}}, {},
         {{10, 80}}},
        {"one point is no contour", {{{0, 0, true}}}, {}, {}},
        {"same direction edges never pair",
         {{{0, 0, true}, {0, 100, true}, {-100, 0, true}}, {{50, 0, true}, {50, 100, true}, {-50, 0, true}}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(discover_stems(c.contours, c.known, params), c.expected);
    }
}

TEST(DiscoverStems, KeepsTheEightLeftmostAndMergesRepeats) {
    // Twelve separate bars 40 wide: twelve candidates, the eight leftmost kept.
    std::vector<Contour> bars;
    // Bars start 300 apart and leave gaps of 260, wider than a stem may be, so each bar pairs only
    // with itself.
    for (int i = 0; i < 12; ++i)
        bars.push_back(rectangle(i * 300, 0, i * 300 + 40, 500));
    std::vector<StemHint> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back({double(i * 300), 40});
    EXPECT_EQ(discover_stems(bars, {}, StemDiscoveryParams{}), expected);

    // The same bar twice, half a unit apart: one stem.
    EXPECT_EQ(discover_stems({rectangle(0, 0, 40, 500), rectangle(0.5, 0, 40.5, 500)}, {}, StemDiscoveryParams{}),
              (std::vector<StemHint>{{0, 40}}));
}

TEST(AssembleType1Outline, BoxStemsAndDiscovery) {
    struct Case {
        const char* name;
        std::vector<Contour> contours;
        std::vector<StemHint> hstems;
        std::vector<StemHint> vstems;
        GlyphOutline expected;
    };
    // The off-curve points set three of the four bounds. Truncation turns -10.5 and -20.9 into -10
    // and -20, where rounding down would give -11 and -21.
    const Contour curve = {{-10.5, -0.7, true}, {50.9, 300.2, false}, {60.1, -20.9, false}, {10, 5, true}};
    // Without points the box stays inverted, its lows at the 16-bit maximum and its highs at the
    // minimum. In the repeats case 50.06 is dropped as too close to 50, while 50.12 is measured
    // against the kept 50 and stays. The final 50 also stays, since only the stem kept just before
    // it, 50.12, is compared.
    const Case cases[] = {
        {"no contour", {}, {{0, 10}}, {}, {{}, {{0, 10}}, {}, {32767, 32767, -32768, -32768}}},
        {"control points count, values truncate towards zero", {curve}, {}, {},
         {{curve}, {}, {}, {-10, -20, 60, 300}}},
        {"values beyond 16 bits saturate", {{{-40000, 0, true}, {40000, 70000, true}}}, {}, {},
         {{{{-40000, 0, true}, {40000, 70000, true}}}, {}, {}, {-32768, 0, 32767, 32767}}},
        {"repeats cleaned against the stem kept before",
         {}, {{50, 80}, {50.06, 80}, {50.12, 80}, {50, 80}}, {{1, 2}, {1.05, 2.05}},
         {{}, {{50, 80}, {50.12, 80}, {50, 80}}, {{1, 2}}, {32767, 32767, -32768, -32768}}},
        {"discovered stems come before the declared ones", {rectangle(100, 0, 180, 700)}, {}, {{300, 50}},
         {{rectangle(100, 0, 180, 700)}, {}, {{100, 80}, {300, 50}}, {100, 0, 180, 700}}},
        {"a declared stem suppresses its discovery", {rectangle(100, 0, 180, 700)}, {}, {{100, 80}},
         {{rectangle(100, 0, 180, 700)}, {}, {{100, 80}}, {100, 0, 180, 700}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(assemble_type1_outline(c.contours, c.hstems, c.vstems), c.expected);
    }
}

}  // namespace discovered_stems_test
}  // namespace zarn::font
