#include "render/src/auto_hinter/fitting.h"

#include "render/src/snap_setting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zarn::render {
namespace fitting_test {

HintEdge edge_at(double position, std::optional<std::size_t> link = std::nullopt, std::uint8_t axis = 0) {
    HintEdge e;
    e.position = e.fitted = position;
    e.link = link;
    e.axis = axis;
    e.segment_count = 1;
    return e;
}

GlobalMetrics metrics_with(std::vector<BlueZone> zones, double std_h = 0, double std_v = 0,
                           std::uint16_t units_per_em = 1000) {
    GlobalMetrics m;
    m.zones = std::move(zones);
    m.std_widths = {std_h, std_v};
    m.units_per_em = units_per_em;
    return m;
}

void fit(std::vector<HintEdge>& edges, const GlobalMetrics& metrics, FitMode mode, double scale) {
    FitWork work;
    work.order = {9};  // stale content must go
    fit_edges(edges, metrics, mode, scale, work);
}

TEST(EdgeFitting, ZoneTableAlignsReferenceAndOvershoot) {
    struct Case {
        const char* name;
        BlueZone zone;
        double scale;
        double edge;    // an edge at the reference or at the overshoot
        double pixels;  // where it lands
    };
    const Case cases[] = {
        {"small overshoot vanishes: reference", {500, 510}, 0.012, 500, 6},
        {"small overshoot vanishes: overshoot", {500, 510}, 0.012, 510, 6},
        {"0.6 pixel overshoot becomes half a pixel", {500, 510}, 0.06, 510, 30.5},
        {"reference rounded", {500, 510}, 0.06, 500, 30},
        {"exactly 0.75 pixel: a whole pixel", {480, 492}, 0.0625, 492, 31},
        {"exactly 0.75 pixel: reference", {480, 492}, 0.0625, 480, 30},
        {"descender: reference rounds away from zero", {-200, -212}, 0.0625, -200, -13},
        {"descender: overshoot a pixel below", {-200, -212}, 0.0625, -212, -14},
        {"beyond 0.75 pixel both stay as scaled", {500, 520}, 0.05, 520, 26},
        {"beyond 0.75 pixel, reference not rounded", {505, 525}, 0.05, 505, 25.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HintEdge> edges{edge_at(c.edge)};
        fit(edges, metrics_with({c.zone}), FitMode::Cascade, c.scale);
        ASSERT_TRUE(edges[0].done);
        EXPECT_NEAR(edges[0].fitted * c.scale, c.pixels, 1e-9);
    }
}

TEST(EdgeFitting, BlueSnappingReachAndChoice) {
    struct Case {
        const char* name;
        std::vector<BlueZone> zones;
        double edge;
        double fitted;  // font units at scale 0.1; NAN: not snapped
    };
    const Case cases[] = {
        {"9.9 units from the reference", {{500, 500}}, 509.9, 500},
        {"10 units away does not snap", {{500, 500}}, 510, NAN},
        {"no zones", {}, 500, NAN},
        {"nearer to the overshoot", {{500, 512}}, 509, 512},
        {"the nearer zone wins", {{0, 0}, {20, 20}}, 12, 20},
        {"equal distances: the earlier zone", {{0, 0}, {16, 16}}, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HintEdge> edges{edge_at(c.edge)};
        fit(edges, metrics_with(c.zones), FitMode::Cascade, 0.1);
        if (std::isnan(c.fitted)) {
            EXPECT_FALSE(edges[0].done);
        } else {
            ASSERT_TRUE(edges[0].done);
            EXPECT_NEAR(edges[0].fitted, c.fitted, 1e-9);
        }
    }
}

TEST(EdgeFitting, BluesApplyToAxisZeroOnly) {
    std::vector<HintEdge> edges{edge_at(500, std::nullopt, 1)};
    fit(edges, metrics_with({{500, 500}}), FitMode::Anchored, 0.0123);
    EXPECT_FALSE(edges[0].done);
}

TEST(EdgeFitting, CascadeStemWidths) {
    struct Case {
        const char* name;
        double distance;
        double standard;
        bool small_crossbar;
        double width;
    };
    const Case cases[] = {
        {"no standard: 1.4", 1.4, 0, false, 1},
        {"no standard: 0.6", 0.6, 0, false, 1},
        {"no standard: 2.5 rounds away from zero", 2.5, 0, false, 3},
        {"standard 1: 1.4 is close to it", 1.4, 1, false, 1},
        {"standard 1: 1.6 gives floor(1.85)", 1.6, 1, false, 1},
        {"standard 1: 2.2 gives floor(2.45)", 2.2, 1, false, 2},
        {"standard 3: 2.4 gives floor(3.15)", 2.4, 3, false, 3},
        {"standard 3: 2.2 gives floor(2.95)", 2.2, 3, false, 2},
        {"near a standard of 2.6: its rounding", 2.3, 2.6, false, 3},
        {"near a standard below 1", 0.5, 0.7, false, 1},
        {"far below a standard: at least 1", 0.1, 2, false, 1},
        {"crossbar of 0.8 at a small size", 0.8, 0, true, 2},
        {"crossbar of 2.2 at a small size", 2.2, 0, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cascade_stem_width(c.distance, c.standard, c.small_crossbar), c.width);
    }
}

TEST(EdgeFitting, CascadeCrossbarWideningDependsOnTheSize) {
    struct Case {
        const char* name;
        double ppem;
        double width_pixels;
    };
    // A crossbar stem of 0.8 pixels at each size, 2048 units per em.
    const Case cases[] = {
        {"5.5 pixels per em", 5.5, 1},
        {"6 pixels per em", 6, 2},
        {"12 pixels per em", 12, 2},
        {"16 pixels per em", 16, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double scale = c.ppem / 2048;
        const double stem = 0.8 / scale;
        std::vector<HintEdge> edges{edge_at(1000, 1), edge_at(1000 + stem, 0)};
        edges[0].crossbar = edges[1].crossbar = true;
        fit(edges, metrics_with({}, 0, 0, 2048), FitMode::Cascade, scale);
        ASSERT_TRUE(edges[0].done && edges[1].done);
        EXPECT_NEAR((edges[1].fitted - edges[0].fitted) * scale, c.width_pixels, 1e-9);
    }
}

TEST(EdgeFitting, CascadePropagatesFromSnappedEdges) {
    // A stem from the baseline up, 1.4 pixels thick at scale 0.01, and a
    // stem hanging below the x-height zone.
    std::vector<HintEdge> edges{edge_at(2, 1), edge_at(142, 0), edge_at(355, 3), edge_at(498, 2)};
    fit(edges, metrics_with({{0, 0}, {500, 500}}), FitMode::Cascade, 0.01);
    for (const HintEdge& e : edges)
        ASSERT_TRUE(e.done);
    EXPECT_NEAR(edges[0].fitted, 0, 1e-9);
    EXPECT_NEAR(edges[1].fitted, 100, 1e-9);  // one pixel up from the baseline
    EXPECT_NEAR(edges[3].fitted, 500, 1e-9);
    EXPECT_NEAR(edges[2].fitted, 400, 1e-9);  // 1.43 pixels: one pixel below
}

TEST(EdgeFitting, CascadeFreeStemOnWholePixelsNearItsCentre) {
    struct Case {
        const char* name;
        double lower, upper;  // font units at scale 0.01
        double lower_px, upper_px;
    };
    const Case cases[] = {
        // Centre 2.6 px, width 1: the lower edge at round(2.1).
        {"width 1, centre below the middle of a pixel", 240, 280, 2, 3},
        // Centre 3.0 px, width 1: round(2.5) goes up; never 2.5 and 3.5.
        {"width 1 on a whole centre", 280, 320, 3, 4},
        // 2.2 px rounds to 2; centre 3.0.
        {"even width", 190, 410, 2, 4},
        // 2.6 px rounds to 3; centre 3.1: round(1.6).
        {"odd width of 3", 180, 440, 2, 5},
        {"below the baseline", -280, -240, -3, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HintEdge> edges{edge_at(c.upper, 1), edge_at(c.lower, 0)};
        fit(edges, metrics_with({}), FitMode::Cascade, 0.01);
        ASSERT_TRUE(edges[0].done && edges[1].done);
        EXPECT_NEAR(edges[1].fitted * 0.01, c.lower_px, 1e-9);
        EXPECT_NEAR(edges[0].fitted * 0.01, c.upper_px, 1e-9);
    }
}

TEST(SnapTable, BuiltFromTheDoneEdges) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> edges;  // (position, fitted); fitted NAN: not done
        double scale;
        HintTable table;
    };
    const double no = NAN;
    const Case cases[] = {
        {"no done edge", {{100, no}, {200, no}}, 1, {}},
        {"sorted by position; scale 0 rounds no gap", {{50, 51}, {0, 0}}, 0, {{0, 0}, {50, 51}}},
        {"positions closer than 0.5: the first kept", {{100, 100}, {100.3, 104}}, 1, {{100, 100}}},
        {"a gap above half a pixel becomes whole", {{0, 0}, {50, 1.2}}, 1, {{0, 0}, {50, 1}}},
        {"a gap of at most half a pixel stays", {{0, 0}, {50, 0.4}}, 1, {{0, 0}, {50, 0.4}}},
        {"a negative gap stays", {{0, 0}, {50, -3}}, 1, {{0, 0}, {50, -3}}},
        // The pair at 21 sits 0.378 pixel above the baseline; the pairs
        // above it are measured from the baseline, not from it.
        {"a small gap does not carry its fraction up",
         {{0, 0}, {21, 0.378}, {41, 1}, {662, 12}},
         1,
         {{0, 0}, {21, 0.378}, {41, 1}, {662, 12}}},
        {"each rounded pair is the base of the next gap",
         {{0, 0.5}, {10, 1.7}, {20, 3.1}},
         1,
         {{0, 0.5}, {10, 1.5}, {20, 3.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HintEdge> edges;
        for (const auto& [position, fitted] : c.edges) {
            HintEdge e = edge_at(position);
            e.done = !std::isnan(fitted);
            e.fitted = e.done ? fitted : position;
            edges.push_back(e);
        }
        HintTable table{{7, 7}};
        build_snap_table(edges, c.scale, table);
        ASSERT_EQ(table.size(), c.table.size());
        for (std::size_t i = 0; i < table.size(); ++i) {
            EXPECT_DOUBLE_EQ(table[i].source, c.table[i].source);
            EXPECT_DOUBLE_EQ(table[i].fitted, c.table[i].fitted);
        }
    }
}

TEST(EdgeFitting, PartnerThatIsASerifStillGivesAFreeStem) {
    // Edge 0 links to edge 1, which is a serif of edge 2 and cannot be
    // placed by propagation; the free-stem pass places both.
    for (const FitMode mode : {FitMode::Cascade, FitMode::Anchored}) {
        SCOPED_TRACE(mode == FitMode::Cascade ? "cascade" : "anchored");
        std::vector<HintEdge> edges{edge_at(100, 1, 1), edge_at(170, 0, 1), edge_at(400, std::nullopt, 1)};
        edges[1].serif = 2;
        fit(edges, metrics_with({}), mode, 1.0 / 64);
        EXPECT_TRUE(edges[0].done);
        EXPECT_TRUE(edges[1].done);
        // Edge 2 has no link: interpolated from the others.
        EXPECT_TRUE(edges[2].done);
    }
}

TEST(EdgeFitting, UnlinkedEdgesAreInterpolatedOrLeft) {
    // No links: the two edges near zones snap, the rest follow them.
    std::vector<HintEdge> edges{edge_at(-3), edge_at(250), edge_at(503), edge_at(700)};
    fit(edges, metrics_with({{0, 0}, {500, 500}}), FitMode::Cascade, 0.01);
    for (const HintEdge& e : edges)
        ASSERT_TRUE(e.done);
    EXPECT_NEAR(edges[0].fitted, 0, 1e-9);
    EXPECT_NEAR(edges[2].fitted, 500, 1e-9);
    EXPECT_NEAR(edges[1].fitted, 0 + 500 * (250 + 3) / 506.0, 1e-9);
    EXPECT_NEAR(edges[3].fitted, 697, 1e-9);  // above every fitted edge: the last one's shift

    // Nothing near a zone, nothing linked: nothing is placed.
    std::vector<HintEdge> loose{edge_at(100, std::nullopt, 1), edge_at(300, std::nullopt, 1)};
    fit(loose, metrics_with({{0, 0}}), FitMode::Cascade, 0.01);
    EXPECT_FALSE(loose[0].done);
    EXPECT_FALSE(loose[1].done);
}

TEST(EdgeFitting, SerifEdgesMoveWithTheirEdge) {
    std::vector<HintEdge> edges{edge_at(3), edge_at(40), edge_at(520)};
    edges[1].serif = 0;
    fit(edges, metrics_with({{0, 0}}), FitMode::Cascade, 0.01);
    EXPECT_NEAR(edges[0].fitted, 0, 1e-9);
    EXPECT_NEAR(edges[1].fitted, 37, 1e-9);
    EXPECT_NEAR(edges[2].fitted, 517, 1e-9);  // interpolation: the last pair's shift
}

TEST(EdgeFitting, NothingHappensWithoutEdgesOrScale) {
    std::vector<HintEdge> edges{edge_at(3)};
    fit(edges, metrics_with({{0, 0}}), FitMode::Cascade, 0);
    EXPECT_FALSE(edges[0].done);
    fit(edges, metrics_with({{0, 0}}), FitMode::Cascade, -1);
    EXPECT_FALSE(edges[0].done);
    std::vector<HintEdge> none;
    fit(none, metrics_with({{0, 0}}), FitMode::Cascade, 1);
}

TEST(EdgeFitting, AnchoredWidthRule) {
    struct Case {
        const char* name;
        std::int64_t d;
        bool round;
        std::int64_t std64;
        std::int64_t width;
    };
    const Case cases[] = {
        {"no standard", 70, false, 0, 70},
        {"no standard, thin", 50, false, 0, 56},
        {"no standard, round", 70, true, 0, 64},
        {"no standard, wide round", 80, true, 0, 80},
        {"near the standard", 70, false, 64, 64},
        {"thin, raised to 56, near the standard", 30, false, 64, 64},
        {"standard below 48: the floor width", 40, false, 20, 48},
        {"fraction 36 goes up to 54", 100, false, 150, 118},
        {"fraction 11 goes down to 10", 75, false, 150, 74},
        {"fraction 9 stays", 73, false, 150, 73},
        {"fraction 54 stays", 118, false, 200, 118},
        {"wide stems round to the pixel", 200, false, 100, 192},
        {"wide stems round up", 230, false, 100, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(anchored_stem_width(c.d, c.round, c.std64), c.width);
    }
}

TEST(EdgeFitting, AnchoredFirstStemAndTheStemsAfterIt) {
    // At S = 1 (scale 1/64), positions in font units are 1/64 pixels.
    const double scale = 1.0 / 64;
    std::vector<HintEdge> edges{edge_at(100, 1, 1), edge_at(170, 0, 1)};
    fit(edges, metrics_with({}), FitMode::Anchored, scale);
    ASSERT_TRUE(edges[0].done && edges[1].done);
    // w 70, centre 135, u 128, candidates 90 and 154: 154 is nearer.
    EXPECT_DOUBLE_EQ(edges[0].fitted, 119);
    EXPECT_DOUBLE_EQ(edges[1].fitted, 189);

    // A narrow first stem picks between u - 32 and u + 32.
    std::vector<HintEdge> narrow{edge_at(10, 1, 1), edge_at(60, 0, 1)};
    fit(narrow, metrics_with({}), FitMode::Anchored, scale);
    // d 50 -> w 56, centre 35, u 64: 32 (3 away) beats 96; 32 - 28.
    EXPECT_DOUBLE_EQ(narrow[0].fitted, 4);
    EXPECT_DOUBLE_EQ(narrow[1].fitted, 60);

    // A wide first stem starts on the pixel; a second stem keeps the
    // anchor's shift.
    std::vector<HintEdge> two{edge_at(100, 1, 1), edge_at(250, 0, 1), edge_at(400, 3, 1), edge_at(470, 2, 1)};
    fit(two, metrics_with({}), FitMode::Anchored, scale);
    EXPECT_DOUBLE_EQ(two[0].fitted, 128);
    EXPECT_DOUBLE_EQ(two[1].fitted, 278);
    // Shift 28: start 428, centre 463, u 448; 410 or 474: 474; 474 ∓ 35.
    EXPECT_DOUBLE_EQ(two[2].fitted, 439);
    EXPECT_DOUBLE_EQ(two[3].fitted, 509);
}

TEST(EdgeFitting, AnchoredEdgeFromAPlacedPartner) {
    // The lower edge sits near a zone (axis 0, snapped to 0), the upper
    // one takes W from the partner's round flag.
    struct Case {
        const char* name;
        bool partner_round;
        double upper_fitted;
    };
    const Case cases[] = {
        {"partner not round: 56", false, 56},
        {"partner round: 64", true, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HintEdge> edges{edge_at(5, 1), edge_at(50, 0)};
        edges[0].round = c.partner_round;
        fit(edges, metrics_with({{0, 0}}), FitMode::Anchored, 1.0 / 64);
        ASSERT_TRUE(edges[0].done && edges[1].done);
        EXPECT_DOUBLE_EQ(edges[0].fitted, 0);
        EXPECT_DOUBLE_EQ(edges[1].fitted, c.upper_fitted);
    }
}

TEST(EdgeFitting, AnchoredSurvivesHugePositions) {
    std::vector<HintEdge> edges{edge_at(-1e300, 1, 1), edge_at(1e300, 0, 1), edge_at(0, 3, 1), edge_at(5, 2, 1)};
    fit(edges, metrics_with({}, 0, 1e300), FitMode::Anchored, 1);
    for (const HintEdge& e : edges)
        EXPECT_TRUE(e.done);
}

TEST(EdgeFitting, SnapSettingScalesZonesToTheXHeight) {
    // The x-height overshoot 510 reaches 10.4 pixels: with the setting on
    // the zones are scaled so that it reaches 11 (moving the em by about
    // 1.2 units, under 2), and the reference 500 lands on 11 instead of 10.
    const double scale = 10.4 / 510;
    const GlobalMetrics m = metrics_with({{500, 510, true}});
    std::vector<HintEdge> off{edge_at(500)};
    fit(off, m, FitMode::Cascade, scale);
    std::vector<HintEdge> on{edge_at(500)};
    {
        SnapScope snap(true);
        fit(on, m, FitMode::Cascade, scale);
    }
    ASSERT_TRUE(off[0].done && on[0].done);
    EXPECT_NEAR(off[0].fitted * scale, 10, 1e-9);
    EXPECT_NEAR(on[0].fitted * scale, 11, 1e-9);

    // Without an x-height zone the setting changes nothing.
    std::vector<HintEdge> plain{edge_at(500)};
    {
        SnapScope snap(true);
        fit(plain, metrics_with({{500, 510, false}}), FitMode::Cascade, scale);
    }
    EXPECT_NEAR(plain[0].fitted * scale, 10, 1e-9);
}

}  // namespace fitting_test
}  // namespace zarn::render
