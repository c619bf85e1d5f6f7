/*
 * Checks how parallel segments are gathered into edges and which pairs of edges count as
 * crossbars. Segments are built by hand and passed to detect_edges, which fills the edge list and
 * writes into each segment the index of its edge. Links and serifs start as indices into the
 * segment list and come out as indices into the edge list. The crossbar tests skip detection and
 * wire edges, segments and outline points together themselves. Positions are in font units, and
 * the scale turns pixel limits into units.
 */
#include "render/src/auto_hinter/edges.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn::render {
namespace edges_test {

// The direction keeps its default, so segments made here all face the same way and only distance
// decides whether they merge. The link is an index into the segment list, not an edge.
HintSegment segment_at(double position, std::optional<std::size_t> link = std::nullopt, bool round = false) {
    HintSegment s;
    s.position = position;
    s.link = link;
    s.round = round;
    s.min = 0;
    s.max = 100;
    return s;
}

// The segments come by reference because callers read the edge indices written into them.
std::vector<HintEdge> edges_of(std::vector<HintSegment>& segments, double scale) {
    std::vector<HintEdge> edges(3);  // stale content must go
    EdgeWork work;
    // Stale indices that lie outside most of the lists used here: an order that was not rebuilt
    // would reach past the end.
    work.segment_order = {7, 7};
    detect_edges(segments, 0, edges, scale, work);
    return edges;
}

TEST(EdgeDetection, SegmentsMergeWithTheRunningMean) {
    struct Case {
        const char* name;
        std::vector<double> positions;
        double scale;
        std::vector<double> edge_positions;
        std::vector<std::size_t> edge_of_segment;
    };
    // The reach is a quarter of a pixel, so 0.25 / 0.01 = 25 units at scale 0.01, and a fixed 10
    // units at scale 0. With 100, 125 and 150, the first two give a mean of 112.5; 150 is 37.5
    // from that mean and starts a new edge, though it is only 25 from its neighbour.
    const Case cases[] = {
        // 0.2 joins 0 (mean 0.1); 0.4 is 0.3 from the mean: a new edge.
        {"quarter pixel at scale 1", {0.4, 0, 0.2}, 1, {0.1, 0.4}, {1, 0, 0}},
        {"a quarter pixel exactly joins", {0, 0.25}, 1, {0.125}, {0, 0}},
        {"scale 0: 10 units", {0, 9, 19.5}, 0, {4.5, 19.5}, {0, 0, 1}},
        {"scale 0.01: 25 units", {100, 125, 150}, 0.01, {112.5, 150}, {0, 0, 1}},
        {"no segments", {}, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HintSegment> segments;
        for (const double p : c.positions)
            segments.push_back(segment_at(p));
        const auto edges = edges_of(segments, c.scale);
        ASSERT_EQ(edges.size(), c.edge_positions.size());
        for (std::size_t e = 0; e < edges.size(); ++e) {
            EXPECT_DOUBLE_EQ(edges[e].position, c.edge_positions[e]);
            // Detection never places an edge; that is left to the fitting step.
            EXPECT_FALSE(edges[e].done);
        }
        // Segments are taken in order of position but keep their places in the list: 0.4 comes
        // first there and still belongs to edge 1.
        for (std::size_t s = 0; s < segments.size(); ++s)
            EXPECT_EQ(segments[s].edge, c.edge_of_segment[s]);
    }
}

TEST(EdgeDetection, OppositeSidesOfAThinStrokeStayApart) {
    using D = PointDirection;
    struct Case {
        const char* name;
        std::vector<std::pair<double, D>> segments;  // position, direction
        std::vector<double> edge_positions;
    };
    // Distance alone would merge all of these pairs. In the first case 15 is within reach of 0 but
    // faces the other way, so it opens an edge, which 16 then joins for a mean of 15.5. In the
    // third, 0 and 10 average to 5, and 20 is kept out by its direction although it is only 15
    // away.
    const Case cases[] = {
        // A baseline and the top of a serif 15 units above it, at 10 pixels
        // per em (merge distance 25 units).
        {"a serif on the baseline", {{0, D::Right}, {15, D::Left}, {16, D::Left}}, {0, 15.5}},
        {"same side twice merges", {{0, D::Right}, {15, D::Right}}, {7.5}},
        // The edge's direction is its first segment's.
        {"a later opposite side starts its own edge",
         {{0, D::Right}, {10, D::Right}, {20, D::Left}},
         {5, 20}},
        {"equal positions, opposite sides", {{100, D::Left}, {100, D::Right}}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HintSegment> segments;
        for (const auto& [position, direction] : c.segments) {
            segments.push_back(segment_at(position));
            segments.back().direction = direction;
        }
        const auto edges = edges_of(segments, 0.01);
        ASSERT_EQ(edges.size(), c.edge_positions.size());
        for (std::size_t e = 0; e < edges.size(); ++e)
            EXPECT_DOUBLE_EQ(edges[e].position, c.edge_positions[e]);
    }
}

TEST(EdgeDetection, FittedStartsAtTheFirstSegmentsPosition) {
    std::vector<HintSegment> segments{segment_at(0), segment_at(0.2)};
    const auto edges = edges_of(segments, 1);
    ASSERT_EQ(edges.size(), 1u);
    // The edge's position is the mean, 0.1, but fitted holds the first segment's 0, so the two can
    // differ before an edge is placed.
    EXPECT_EQ(edges[0].fitted, 0);
    EXPECT_EQ(edges[0].segment_count, 2u);
}

TEST(EdgeDetection, RoundWhenRoundSegmentsAreAtLeastHalf) {
    struct Case {
        const char* name;
        std::vector<bool> round;
        bool edge_round;
    };
    // Half is enough: one of two passes, while one of three falls short.
    const Case cases[] = {
        {"one of two", {true, false}, true},
        {"one of three", {false, true, false}, false},
        {"all", {true}, true},
        {"none", {false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HintSegment> segments;
        // Equal positions put all the segments on one edge, so the round ones are counted against
        // the whole list.
        for (const bool r : c.round)
            segments.push_back(segment_at(0, std::nullopt, r));
        const auto edges = edges_of(segments, 1);
        ASSERT_EQ(edges.size(), 1u);
        EXPECT_EQ(edges[0].round, c.edge_round);
    }
}

TEST(EdgeDetection, LinksAndSerifsByVote) {
    // Edges by position: 0 (segments 0, 1), 100 (segment 2), 200 (segment 3).
    std::vector<HintSegment> segments{segment_at(0, 2), segment_at(0, 3), segment_at(100, 0), segment_at(200)};
    // Segment links 2, 3 and 0 turn into votes for edges 1, 2 and 0, through the edge each linked
    // segment belongs to.
    auto edges = edges_of(segments, 1);
    ASSERT_EQ(edges.size(), 3u);
    // One vote each for edges 1 and 2: the higher index wins.
    EXPECT_EQ(edges[0].link, 2u);
    EXPECT_EQ(edges[1].link, 0u);
    // Links need not be mutual: edge 0 points at edge 2, whose only segment has no link of its
    // own.
    EXPECT_FALSE(edges[2].link);
    // Edge 1 has one segment and links to edge 0, whose link is edge 2.
    EXPECT_EQ(edges[1].serif, 0u);
    EXPECT_FALSE(edges[0].serif);

    // Serif votes count only where no link vote is cast.
    std::vector<HintSegment> serifs{segment_at(0), segment_at(100), segment_at(100)};
    // Serif references are segment indices as well: segment 1 lies on edge 1, and segment 0 on
    // edge 0.
    serifs[0].serif = 1;
    serifs[1].serif = 0;
    serifs[2].link = 1;  // a link within its own edge casts no link vote
    serifs[2].serif = 0;
    edges = edges_of(serifs, 1);
    // The two segments at 100 share edge 1, which is why the link from segment 2 to segment 1
    // stays inside one edge.
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_FALSE(edges[0].link);
    EXPECT_EQ(edges[0].serif, 1u);
    EXPECT_FALSE(edges[1].link);
    EXPECT_EQ(edges[1].serif, 0u);
}

TEST(EdgeDetection, ALoneEdgeGetsNoLink) {
    // The segments link to each other but merge, being 0.1 pixel apart, so a link would lead from
    // the edge to itself.
    std::vector<HintSegment> segments{segment_at(0, 1), segment_at(0.1, 0)};
    const auto edges = edges_of(segments, 1);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_FALSE(edges[0].link);
    EXPECT_FALSE(edges[0].serif);
}

TEST(CrossbarMarking, WidePairsWithOutlineOnBothSides) {
    struct Case {
        const char* name;
        double span;  // the bar's extent along x, from 0; the glyph is 100 wide
        bool above;
        bool below;
        bool serif;
        bool both_round;
        bool crossbar;
    };
    // The cases of 56 and 54 units bracket the least share of the glyph's width that a bar must
    // span. The remaining ones each break a single condition of the full-width bar.
    const Case cases[] = {
        {"full width", 100, true, true, false, false, true},
        {"56 percent", 56, true, true, false, false, true},
        {"54 percent", 54, true, true, false, false, false},
        {"outline above only", 100, true, false, false, false, false},
        {"outline below only", 100, false, true, false, false, false},
        {"a serif edge", 100, true, true, true, false, false},
        {"both round", 100, true, true, false, true, false},
    };
    const double scale = 0.1;  // one pixel is 10 units
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HintEdge> edges(2);
        edges[0].position = 45;
        edges[1].position = 55;
        edges[0].link = 1;
        edges[1].link = 0;
        // Only the upper edge is made a serif, which is enough to rule out the pair.
        edges[1].serif = c.serif ? std::optional<std::size_t>(0) : std::nullopt;
        edges[0].round = edges[1].round = c.both_round;
        std::vector<HintSegment> segments{segment_at(45), segment_at(55)};
        segments[0].edge = 0;
        segments[1].edge = 1;
        segments[0].max = segments[1].max = c.span;
        // Outline more than a pixel above and below the bar, inside its span;
        // a point 10.5 units away is only just outside the pixel.
        std::vector<std::vector<HintPoint>> points{{{0, 50}, {100, 50}}};
        if (c.above)
            points[0].push_back({c.span / 2, 65.5});
        if (c.below)
            points[0].push_back({c.span / 2, 34.5});
        // These points lie far above and below the bar but one unit past its end. Were they
        // counted, the cases with outline on one side only would pass.
        points[0].push_back({c.span + 1, 200});  // outside the span: never counts
        points[0].push_back({c.span + 1, -200});
        mark_crossbars(edges, segments, points, scale);
        // The mark is set on both edges of a pair or on neither.
        EXPECT_EQ(edges[0].crossbar, c.crossbar);
        EXPECT_EQ(edges[1].crossbar, c.crossbar);
    }
}

// The one-pixel limit is strict: at scale 0.1 the points at 55 + 10 = 65 and 45 - 10 = 35 lie
// right on it, while 65.5 and 34.5 in the test above are past it.
TEST(CrossbarMarking, OutlineWithinOnePixelIsNotAboveOrBelow) {
    std::vector<HintEdge> edges(2);
    edges[0].position = 45;
    edges[1].position = 55;
    edges[0].link = 1;
    std::vector<HintSegment> segments{segment_at(45), segment_at(55)};
    segments[0].edge = 0;
    segments[1].edge = 1;
    // Exactly one pixel (10 units) beyond each edge is not enough.
    std::vector<std::vector<HintPoint>> points{{{0, 65}, {100, 35}}};
    mark_crossbars(edges, segments, points, 0.1);
    EXPECT_FALSE(edges[0].crossbar);
}

}  // namespace edges_test
}  // namespace zarn::render
