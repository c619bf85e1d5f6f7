#include "render/src/auto_hinter/segments.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn::render {
namespace segments_test {

using Contour = std::vector<font::OutlinePoint>;
using D = PointDirection;

std::vector<std::vector<HintPoint>> classify_all(const std::vector<Contour>& contours) {
    std::vector<std::vector<HintPoint>> points;
    for (const Contour& contour : contours)
        points.push_back(classify_contour(contour));
    return points;
}

std::vector<HintSegment> segments_of(const std::vector<Contour>& contours, std::uint8_t axis,
                                     std::uint16_t units_per_em = 1000) {
    std::vector<HintSegment> segments{HintSegment{}};  // stale content must go
    detect_segments(classify_all(contours), axis, units_per_em, segments);
    return segments;
}

// A rectangle drawn counter-clockwise from its lower-left corner.
Contour rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0, true}, {x1, y0, true}, {x1, y1, true}, {x0, y1, true}};
}

TEST(PointClassification, DirectionOfTheStepToTheNextPoint) {
    struct Case {
        const char* name;
        double dx, dy;
        PointDirection direction;
    };
    const Case cases[] = {
        {"right", 10, 0, D::Right},
        {"left", -10, 0, D::Left},
        {"up", 0, 10, D::Up},
        {"down", 0, -10, D::Down},
        {"nearly vertical", 0.7, 10, D::Up},
        {"exactly 14 times steeper is diagonal", 1, 14, D::None},
        {"just over 14 times steeper", 1, 14.01, D::Up},
        {"exactly 14 times flatter is diagonal", -14, 1, D::None},
        {"a step below half a unit both ways", 0.49, -0.49, D::None},
        {"half a unit is a step", 0.5, 0, D::Right},
        {"diagonal", 10, 10, D::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto points = classify_contour(Contour{{0, 0, true}, {c.dx, c.dy, true}, {0, 0, false}});
        ASSERT_EQ(points.size(), 3u);
        EXPECT_EQ(points[0].direction, c.direction);
        EXPECT_FALSE(points[2].on_curve);
    }
}

TEST(PointClassification, ShortContoursAndTheClosingStep) {
    EXPECT_TRUE(classify_contour(Contour{}).empty());
    const auto single = classify_contour(Contour{{5, 6, false}});
    EXPECT_EQ(single, (std::vector<HintPoint>{{5, 6, D::None, false}}));
    // The last point steps back to the first.
    const auto square = classify_contour(rectangle(0, 0, 100, 100));
    ASSERT_EQ(square.size(), 4u);
    EXPECT_EQ(square[0].direction, D::Right);
    EXPECT_EQ(square[1].direction, D::Up);
    EXPECT_EQ(square[2].direction, D::Left);
    EXPECT_EQ(square[3].direction, D::Down);

    std::vector<HintPoint> reused(7);
    classify_contour_into(rectangle(0, 0, 1, 1), reused);
    EXPECT_EQ(reused.size(), 4u);
}

TEST(SegmentDetection, SquareGivesTwoLinkedSegmentsPerAxis) {
    const std::vector<Contour> square{rectangle(0, 0, 100, 100)};
    const auto horizontal = segments_of(square, 0);
    ASSERT_EQ(horizontal.size(), 2u);
    EXPECT_EQ(horizontal[0].direction, D::Right);
    EXPECT_EQ(horizontal[0].position, 0);
    EXPECT_EQ(horizontal[0].min, 0);
    EXPECT_EQ(horizontal[0].max, 100);
    EXPECT_EQ(horizontal[1].direction, D::Left);
    EXPECT_EQ(horizontal[1].position, 100);
    EXPECT_EQ(horizontal[0].link, 1u);
    EXPECT_EQ(horizontal[1].link, 0u);
    EXPECT_FALSE(horizontal[0].round);
    EXPECT_FALSE(horizontal[0].edge);

    const auto vertical = segments_of(square, 1);
    ASSERT_EQ(vertical.size(), 2u);
    EXPECT_EQ(vertical[0].direction, D::Up);
    EXPECT_EQ(vertical[0].position, 100);
    EXPECT_EQ(vertical[1].direction, D::Down);
    EXPECT_EQ(vertical[1].position, 0);
    EXPECT_EQ(vertical[0].link, 1u);
    EXPECT_EQ(vertical[1].link, 0u);
    EXPECT_EQ(vertical[0].axis, 1);

    using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(mutual_segment_pairs(horizontal), (Pairs{{0, 1}}));
}

TEST(SegmentDetection, RunLengthAgainstTheScaledMinimum) {
    struct Case {
        const char* name;
        double length;
        std::uint16_t units_per_em;
        std::size_t horizontal;
    };
    const Case cases[] = {
        {"9.9 units at 1000", 9.9, 1000, 0},
        {"10 units at 1000", 10, 1000, 2},
        {"19.9 units at 2000", 19.9, 2000, 0},
        {"20 units at 2000", 20, 2000, 2},
        {"units per em 0 counts as 1000", 10, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(segments_of({rectangle(0, 0, c.length, 100)}, 0, c.units_per_em).size(), c.horizontal);
    }
}

TEST(SegmentDetection, ThresholdsScaleWithTheEm) {
    const SegmentThresholds at_2048 = segment_thresholds(2048);
    EXPECT_DOUBLE_EQ(at_2048.min_length, 20.48);
    EXPECT_DOUBLE_EQ(at_2048.round_limit, 2048.0 / 14);
    EXPECT_DOUBLE_EQ(at_2048.link_range, 614.4);
    const SegmentThresholds unknown = segment_thresholds(0);
    EXPECT_DOUBLE_EQ(unknown.min_length, 10);
    EXPECT_DOUBLE_EQ(unknown.round_limit, 1000.0 / 14);
    EXPECT_DOUBLE_EQ(unknown.link_range, 300);
}

TEST(SegmentDetection, LinkDistanceBounds) {
    struct Case {
        const char* name;
        double height;
        bool linked;
    };
    const Case cases[] = {
        {"half a unit apart", 0.5, false},
        {"one unit apart", 1, true},
        {"300 units apart", 300, true},
        {"301 units apart", 301, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto segments = segments_of({rectangle(0, 0, 100, c.height)}, 0);
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_EQ(segments[0].link.has_value(), c.linked);
    }
}

TEST(SegmentDetection, LinkPrefersLongOverlapThenNearness) {
    // A bottom run 0..400 at y 0 faces two top runs: a near one overlapping
    // 20 units and a farther one overlapping 300.
    const std::vector<Contour> contours{
        rectangle(0, 0, 400, 300),  // its top (Left, y 300) overlaps 400
        {{380, 50, true}, {400, 50, true}, {400, 60, true}, {380, 60, true}},
    };
    const auto segments = segments_of(contours, 0);
    ASSERT_EQ(segments.size(), 4u);
    // Bottom of the big box (0): scores 6000/400 + 300 = 315 against its
    // top and 6000/20 + 60 = 360 against the small top: the big top wins.
    EXPECT_EQ(segments[0].link, 1u);
    // The small box's bottom (2) at y 50 links to its own top 10 away
    // (6000/20 + 10 = 310) rather than the big top (6000/20 + 250).
    EXPECT_EQ(segments[2].link, 3u);
}

TEST(SegmentDetection, OneSidedLinksBecomeSerifsOnTheVerticalAxisOnly) {
    // Three vertical runs: A (x 0, Down), B (x 40, Up), C (x 50, Down),
    // from two boxes side by side. B links to C (nearer), C links to B;
    // A links to B, whose link is C: on axis 1 A gets C as its serif.
    const std::vector<Contour> boxes{rectangle(0, 0, 40, 200), rectangle(50, 0, 90, 200)};
    const auto vertical = segments_of(boxes, 1);
    ASSERT_EQ(vertical.size(), 4u);
    // Order: box 0 right side (x 40, Up), box 0 left side (x 0, Down),
    // box 1 right side (x 90, Up), box 1 left side (x 50, Down).
    EXPECT_EQ(vertical[0].position, 40);
    EXPECT_EQ(vertical[1].position, 0);
    EXPECT_EQ(vertical[0].link, 3u);  // 40 faces 50 (distance 10)
    EXPECT_EQ(vertical[3].link, 0u);
    EXPECT_FALSE(vertical[1].link);  // 0 linked to 40, which links to 50
    EXPECT_EQ(vertical[1].serif, 3u);
    EXPECT_FALSE(vertical[2].link);  // 90 linked to 50, which links to 40
    EXPECT_EQ(vertical[2].serif, 0u);

    // The same one-sided links stay links on axis 0.
    std::vector<Contour> turned;
    for (const Contour& box : boxes) {
        Contour t;
        for (const font::OutlinePoint& p : box)
            t.push_back({p.y, -p.x, true});
        turned.push_back(t);
    }
    const auto horizontal = segments_of(turned, 0);
    ASSERT_EQ(horizontal.size(), 4u);
    std::size_t serifs = 0, links = 0;
    for (const HintSegment& s : horizontal) {
        serifs += s.serif.has_value();
        links += s.link.has_value();
    }
    EXPECT_EQ(serifs, 0u);
    EXPECT_EQ(links, 4u);
}

TEST(SegmentDetection, RunCrossingTheContourStart) {
    // The contour starts in the middle of its bottom edge: the run from
    // (50,0) to (100,0) is closed by the scan, and the run from (0,0) wraps
    // past the end into it: both segments exist.
    const Contour contour{{50, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}, {0, 0, true}};
    const auto segments = segments_of({contour}, 0);
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].min, 50);  // 50..100, closed by the scan
    EXPECT_EQ(segments[0].max, 100);
    EXPECT_EQ(segments[1].direction, D::Left);
    EXPECT_EQ(segments[2].min, 0);  // points 4, 0, 1: 0..100
    EXPECT_EQ(segments[2].max, 100);
    EXPECT_EQ(segments[2].direction, D::Right);
}

TEST(SegmentDetection, RoundRunsAndSkippedContours) {
    struct Case {
        const char* name;
        Contour bottom;  // the bowl's flat bottom, left to right, on y 0
        bool round;
    };
    const Case cases[] = {
        {"handles reach the run's ends", {{-30, 0, false}, {0, 0, true}, {30, 0, false}}, true},
        {"on-curve ends", {{-30, 0, true}, {0, 0, true}, {30, 0, true}}, false},
        {"one handle end is enough", {{-30, 0, true}, {0, 0, true}, {30, 0, false}}, true},
        {"on-curve stretch of 80 is not below U / 14",
         {{-100, 0, false}, {-40, 0, true}, {40, 0, true}, {100, 0, false}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Contour bowl = c.bottom;
        bowl.insert(bowl.end(), {{200, 40, true}, {0, 100, true}, {-200, 40, true}});
        const auto segments = segments_of({bowl}, 0);
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_EQ(segments[0].min, c.bottom.front().x);
        EXPECT_EQ(segments[0].max, c.bottom.back().x);
        EXPECT_EQ(segments[0].round, c.round);
    }
    // A contour of two points is skipped.
    EXPECT_TRUE(segments_of({{{0, 0, true}, {100, 0, true}}}, 0).empty());
    // Every run below the minimum length: no segments and no links.
    EXPECT_TRUE(segments_of({rectangle(0, 0, 5, 5)}, 1).empty());
}

TEST(SegmentDetection, OutlinesBeyondThePointLimitGetNoSegments) {
    struct Case {
        const char* name;
        std::size_t points;
        bool segments;
    };
    const Case cases[] = {
        {"at the limit", max_hinted_points, true},
        {"one point over", max_hinted_points + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A square, then enough two-point contours to reach the count.
        std::vector<Contour> contours{rectangle(0, 0, 100, 100)};
        for (std::size_t n = 4; n + 2 <= c.points; n += 2)
            contours.push_back({{0, 0, true}, {0, 0, true}});
        if ((c.points - 4) % 2 == 1)
            contours.push_back({{0, 0, true}});
        EXPECT_EQ(segments_of(contours, 0).empty(), !c.segments);
    }
}

}  // namespace segments_test
}  // namespace zarn::render
