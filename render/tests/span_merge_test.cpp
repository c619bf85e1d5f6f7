/*
 * Checks how the raw text spans of one page are merged into runs. Spans are picked by page, put in
 * reading order and then compared with the run being built, which either takes the span in or
 * ends. The tests cover in turn the conditions for joining, the fields a run keeps from its first
 * span, the order of runs, and what becomes of glyph lists, opacity, clips and advances. Most
 * inputs come from one small span builder, with a single property changed so that only the rule
 * under test can decide.
 */
#include "render/src/span_merge.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zarn::render {
namespace span_merge_test {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A span on page 0 in Helvetica, 8 points tall above y0.
core::RawSpan span(std::string text, double x0, double x1, double y0 = 700, std::optional<double> size = 10) {
    // Fields not set here keep their defaults, so two built spans differ only in what the caller
    // passes or changes later.
    core::RawSpan s;
    s.text = std::move(text);
    s.bbox = {x0, y0, x1, y0 + 8};
    s.font_size = size;
    s.font_name = core::SharedName(std::string("Helvetica"));
    return s;
}

// Takes the span by value and returns the altered copy, so a shared base span stays as it was.
// Calls can be nested to change several fields, as the row with one font id and two names does.
template <class Change>
core::RawSpan changed(core::RawSpan s, Change change) {
    change(s);
    return s;
}

// Reduces runs to their texts in order, which is enough to show both where the runs were split and
// how they were sorted.
std::vector<std::string> texts(const std::vector<core::RawSpan>& runs) {
    std::vector<std::string> out;
    for (const core::RawSpan& run : runs)
        out.push_back(run.text);
    return out;
}

TEST(MergeRawSpans, JoinsASpanThatContinuesTheRun) {
    // The right edge at 115 and the size of 10 fix the limits for the rows below: a gap must stay
    // under 1.5 and an overlap under 3.
    const core::RawSpan hel = span("Hel", 100, 115);
    // Returns a function to pass to changed. The captured pointer refers to a string literal, so
    // it stays valid for as long as the row needs it.
    const auto with_id = [](const char* id) {
        return [id](core::RawSpan& s) { s.font_id = core::SharedName(std::string(id)); };
    };
    const auto named = [](std::optional<std::string> name) {
        return [name](core::RawSpan& s) { s.font_name = core::SharedName(name); };
    };
    const auto sized = [](std::optional<double> size) { return [size](core::RawSpan& s) { s.font_size = size; }; };
    // Rotation is in degrees and is compared between the two spans, but a nonzero rotation also
    // matters by itself, so rows set it on one side or on both.
    const auto turned = [](double rotation) { return [rotation](core::RawSpan& s) { s.rotation = rotation; }; };
    const auto invisible = [](core::RawSpan& s) { s.is_invisible = true; };
    const auto coloured = [](std::optional<core::Color> color) {
        return [color](core::RawSpan& s) { s.color = color; };
    };
    const core::Color red{200, 0, 0};
    const core::Color blue{0, 0, 200};
    struct Case {
        const char* name;
        core::RawSpan first;
        core::RawSpan second;
        bool joined;
    };
    // Boundary rows come in pairs, one just inside a limit and one on it. A left edge of 116.49
    // leaves a gap of 1.49 and joins, 116.5 leaves 1.5 and does not; 112.1 overlaps by 2.9 and
    // joins, 112 by 3 and does not. A missing size is taken as 12, so it matches 12.2 but would be
    // too far from 10. Comparisons with NaN are false, so a NaN in a tested value keeps spans
    // apart, while the second span's right edge plays no part in the decision.
    const Case cases[] = {
        {"gap 0.5 at size 10", hel, span("lo", 115.5, 125), true},
        {"gap 1.49", hel, span("lo", 116.49, 125), true},
        {"gap 1.5 is not below 0.15 of the size", hel, span("lo", 116.5, 125), false},
        {"overlap 2.9", hel, span("lo", 112.1, 125), true},
        {"overlap 3.0 is not below 0.3 of the size", hel, span("lo", 112, 125), false},
        {"sizes 10 and 10.4", hel, span("lo", 115.5, 125, 700, 10.4), true},
        {"sizes 10 and 10.5", hel, span("lo", 115.5, 125, 700, 10.5), false},
        {"no size counts as 12", span("Hel", 100, 115, 700, std::nullopt), span("lo", 115.5, 125, 700, 12.2), true},
        {"y0 2.9 lower", hel, span("lo", 115.5, 125, 697.1), true},
        {"y0 3.0 lower is another line", hel, span("lo", 115.5, 125, 697), false},
        {"rotations 90 and 90.5", changed(hel, turned(90)), changed(span("lo", 115.5, 125), turned(90.5)), true},
        {"rotations 90 and 91", changed(hel, turned(90)), changed(span("lo", 115.5, 125), turned(91)), false},
        {"turned pieces are drawn alone", changed(hel, turned(30)), changed(span("lo", 115.5, 125), turned(30)),
         false},
        {"a turned piece never joins a flat run", hel, changed(span("lo", 115.5, 125), turned(0.5)), false},
        {"a flat piece never joins a turned run", changed(hel, turned(0.5)), span("lo", 115.5, 125), false},
        {"same colour", changed(hel, coloured(red)), changed(span("lo", 115.5, 125), coloured(red)), true},
        {"other colours", changed(hel, coloured(red)), changed(span("lo", 115.5, 125), coloured(blue)), false},
        {"a coloured piece after black", hel, changed(span("lo", 115.5, 125), coloured(red)), false},
        {"no colour is black", hel, changed(span("lo", 115.5, 125), coloured(core::Color{0, 0, 0})), true},
        {"same font id", changed(hel, with_id("F1")), changed(span("lo", 115.5, 125), with_id("F1")), true},
        {"same font id, other names",
         changed(hel, with_id("F1")),
         changed(changed(span("lo", 115.5, 125), with_id("F1")), named("Times")),
         true},
        {"other font ids", changed(hel, with_id("F1")), changed(span("lo", 115.5, 125), with_id("F2")), false},
        {"a font id never joins a run without one", hel, changed(span("lo", 115.5, 125), with_id("F1")), false},
        {"a span without a font id never joins a run with one",
         changed(hel, with_id("F1")),
         span("lo", 115.5, 125),
         false},
        {"other font names", hel, changed(span("lo", 115.5, 125), named("Times")), false},
        {"both names absent",
         changed(hel, named(std::nullopt)),
         changed(span("lo", 115.5, 125), named(std::nullopt)),
         true},
        {"one name absent", hel, changed(span("lo", 115.5, 125), named(std::nullopt)), false},
        {"invisible text never joins visible text", hel, changed(span("lo", 115.5, 125), invisible), false},
        {"visible text never joins invisible text", changed(hel, invisible), span("lo", 115.5, 125), false},
        {"invisible text joins invisible text",
         changed(hel, invisible),
         changed(span("lo", 115.5, 125), invisible),
         true},
        {"the run's size is not a number",
         changed(hel, sized(nan)),
         changed(span("lo", 115.5, 125), sized(nan)),
         false},
        {"the span's right edge is not a number", hel, span("lo", 115.5, nan), true},
        {"the span's left edge is not a number", hel, span("lo", nan, 125), false},
        {"the span's rotation is not a number", hel, changed(span("lo", 115.5, 125), turned(nan)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<core::RawSpan> raw{c.first, c.second};
        const std::vector<core::RawSpan> runs = merge_raw_spans(raw, 0);
        // A joined text is the plain concatenation: no space is put in, even for the widest gap
        // that still joins.
        if (c.joined)
            EXPECT_EQ(texts(runs), std::vector<std::string>{"Hello"});
        else
            EXPECT_EQ(texts(runs), (std::vector<std::string>{"Hel", "lo"}));
    }
}

// Shows which fields play no part in joining. The z-index and letter spacing differ between the
// pieces and only the first is set bold, yet all three become one run that carries the first
// span's values.
TEST(MergeRawSpans, TheRunKeepsItsFirstSpanAndSpansThePieces) {
    core::RawSpan hel = span("Hel", 100, 115);
    hel.color = core::Color{10, 20, 30};
    hel.z_index = 4;
    hel.is_bold = true;
    hel.letter_spacing = 0.5;
    core::RawSpan lo = span("lo", 115.5, 125);
    // Taller than the first span's top of 708, so the merged box must take its top from a later
    // piece.
    lo.bbox.y_max = 712;
    // The colour has to match the first span's, or the pieces would stay apart.
    lo.color = hel.color;
    lo.z_index = 9;
    lo.letter_spacing = 2;
    // Lies inside the run near its right end (overlap 2 is below 3), a
    // little lower, so that it sorts last.
    core::RawSpan inside = span("!", 123, 124, 699);
    inside.color = hel.color;

    const std::vector<core::RawSpan> raw{hel, lo, inside};
    const std::vector<core::RawSpan> runs = merge_raw_spans(raw, 0);
    core::RawSpan expected = hel;
    expected.text = "Hello!";
    // The bottom is the lowest of the pieces (699) and the top the highest (712), but the right
    // edge is that of the last piece joined: 124, although the piece before it reached 125.
    expected.bbox = {100, 699, 124, 712};
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], expected);

    // A run of one span is that span.
    const std::vector<core::RawSpan> alone{hel};
    // Compares whole spans, so a run that nothing joins must come back with every field unchanged.
    EXPECT_EQ(merge_raw_spans(alone, 0), alone);
}

// Reading order is higher y0 first, then smaller x0, and the sort is stable. Only spans of the
// requested page take part.
TEST(MergeRawSpans, RunsFollowReadingOrderOfTheSelectedPage) {
    const auto on_page = [](core::RawSpan s, std::uint64_t page) {
        s.page_index = page;
        return s;
    };
    // Listed first but lower on the page: a later run.
    const std::vector<core::RawSpan> raw{
        span("low", 100, 120, 600), on_page(span("other page", 0, 10, 800), 1), span("right", 300, 320, 700),
        span("left", 100, 120, 700),
        // Two spans at one place keep their list order (sizes far apart
        // keep them from joining).
        span("first", 50, 60, 500, 10), span("second", 50, 60, 500, 20)};
    // The two spans at y0 700 come first, left before right although they were listed the other
    // way round. Their distance of 180 keeps them separate runs.
    EXPECT_EQ(texts(merge_raw_spans(raw, 0)),
              (std::vector<std::string>{"left", "right", "low", "first", "second"}));
    EXPECT_EQ(texts(merge_raw_spans(raw, 1)), std::vector<std::string>{"other page"});
    // A page without spans and an empty input both give an empty list.
    EXPECT_TRUE(merge_raw_spans(raw, 2).empty());
    EXPECT_TRUE(merge_raw_spans({}, 0).empty());

    // A y0 that is not a number ties with every y0, so x0 places the span.
    const std::vector<core::RawSpan> unplaced{span("c", 200, 210, nan), span("b", 150, 160, 700),
                                              span("a", 100, 110, nan)};
    EXPECT_EQ(texts(merge_raw_spans(unplaced, 0)), (std::vector<std::string>{"a", "b", "c"}));
}

// The pieces touch exactly (110 to 110, 115 to 115), so there is no gap to add to an advance and
// the numbers show only how the lists are combined.
TEST(MergeRawSpans, GlyphListsLastOnlyWhileEverySpanHasThem) {
    // Packs the four optional lists into the span. In order they are advances, character codes,
    // glyph ids and boxes, and an absent one is nullopt.
    const auto with_glyphs = [](core::RawSpan s, core::SpanGlyphs glyphs) {
        s.glyphs = core::GlyphLists(glyphs);
        return s;
    };
    const std::vector<core::BoundingBox> boxes{{100, 700, 105, 708}, {105, 700, 110, 708}};
    const core::RawSpan first = with_glyphs(span("ab", 100, 110), {std::vector<double>{1, 2},
                                                                   std::vector<std::uint8_t>{65, 66},
                                                                   std::vector<std::uint16_t>{3, 4}, boxes});
    // No codes: the run's codes go.
    const core::RawSpan second = with_glyphs(span("c", 110, 115), {std::vector<double>{3}, std::nullopt,
                                                                   std::vector<std::uint16_t>{5},
                                                                   std::vector<core::BoundingBox>{{}}});
    // Codes again do not bring them back; no glyph ids drop those.
    const core::RawSpan third = with_glyphs(span("d", 115, 120), {std::vector<double>{4},
                                                                  std::vector<std::uint8_t>{68}, std::nullopt,
                                                                  std::nullopt});
    const std::vector<core::RawSpan> raw{first, second, third};
    const std::vector<core::RawSpan> runs = merge_raw_spans(raw, 0);
    ASSERT_EQ(runs.size(), 1u);
    // Every span has advances, so they grow to four. Codes end at the second span and glyph ids at
    // the third. The boxes stay the two of the first span: the second adds none to them and the
    // third, which has none, does not remove them.
    const core::SpanGlyphs expected{std::vector<double>{1, 2, 3, 4}, std::nullopt, std::nullopt, boxes};
    EXPECT_EQ(runs[0].glyphs.unpacked(), expected);

    // A run without lists stays without them.
    const std::vector<core::RawSpan> bare_first{span("ab", 100, 110), second};
    const std::vector<core::RawSpan> bare_runs = merge_raw_spans(bare_first, 0);
    ASSERT_EQ(bare_runs.size(), 1u);
    // The second span's lists are not taken up, because they would describe only the last
    // character of the run.
    EXPECT_TRUE(bare_runs[0].glyphs.empty());
}

// Pieces of one line painted at different opacities stay apart: each run
// is drawn at one opacity.
TEST(MergeRawSpans, OpacityKeepsRunsApart) {
    // Apart from its opacity this span would join: the gap is 0.5, and size, font and line are the
    // same.
    core::RawSpan faint = span("lo", 115.5, 125);
    faint.alpha = 64;
    const std::vector<core::RawSpan> raw{span("Hel", 100, 115), faint};
    EXPECT_EQ(texts(merge_raw_spans(raw, 0)), (std::vector<std::string>{"Hel", "lo"}));
}

// Each run is blended through one clip plane: pieces under different clips
// stay apart, pieces under the same clips join, whether they share the list
// or hold equal ones.
TEST(MergeRawSpans, ClipsKeepRunsApart) {
    // The two rectangles overlap between x 118 and 120, but it is the clip lists that are
    // compared, not the area they leave visible.
    const core::ClipPath left{{{{0, 0}, {120, 0}, {120, 800}, {0, 800}}}, core::ClipFillRule::NonZero};
    const core::ClipPath right{{{{118, 0}, {600, 0}, {600, 800}, {118, 800}}}, core::ClipFillRule::NonZero};
    const core::ClipPaths shared = core::ClipPaths{}.with(left);
    struct Case {
        const char* name;
        core::ClipPaths first;
        core::ClipPaths second;
        std::vector<std::string> runs;
    };
    // The second row builds its own list with equal contents, so the join cannot depend on the
    // list being shared. The last row has the same first clip and one more, which is enough to
    // keep the spans apart.
    const Case cases[] = {
        {"one shared list", shared, shared, {"Hello"}},
        {"equal lists", shared, core::ClipPaths{}.with(left), {"Hello"}},
        {"other clips", shared, core::ClipPaths{}.with(right), {"Hel", "lo"}},
        {"a clipped piece after an unclipped one", core::ClipPaths{}, shared, {"Hel", "lo"}},
        {"one more clip", shared, shared.with(right), {"Hel", "lo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::RawSpan hel = span("Hel", 100, 115);
        hel.clip = c.first;
        core::RawSpan lo = span("lo", 115.5, 125);
        lo.clip = c.second;
        const std::vector<core::RawSpan> runs = merge_raw_spans(std::vector<core::RawSpan>{hel, lo}, 0);
        EXPECT_EQ(texts(runs), c.runs);
        // The run must hold the very list of its first span, not an equal copy. This also holds
        // where the spans stay apart, since the first run is then the first span.
        EXPECT_TRUE(runs.front().clip.same_list(c.first));
    }
}

// The gap before each joined piece is added to the advance before it, so
// the advances reach across the run as the pieces did: a kern narrows, the
// stretch of a justified line widens. Advances are in text space, so the
// gap is taken there too: a run set at size 1 through a text matrix that
// scales by 10 has advances a tenth of the page's.
TEST(MergeRawSpans, GapsBetweenPiecesJoinTheAdvanceBeforeThem) {
    struct Case {
        const char* name;
        double advance_scale;
        std::vector<std::vector<double>> pieces;
        std::vector<double> joined;
    };
    // The gaps on the page are 115.5 − 115 = 0.5 and 124 − 125 = −1. At scale 1 they turn the 5
    // before each into 5.5 and 4. At scale 10 they are divided by 10 first, so 0.5 becomes 0.55
    // and then 0.4.
    const Case cases[] = {
        {"text space is page space", 1, {{5, 5, 5}, {4.5, 5}, {3}}, {5, 5, 5.5, 4.5, 4, 3}},
        {"text space scaled by 10", 10, {{0.5, 0.5, 0.5}, {0.45, 0.5}, {0.3}}, {0.5, 0.5, 0.55, 0.45, 0.4, 0.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index picks the piece's advances from the current row, while the positions on the
        // page are the same for both rows.
        const auto piece = [&](core::RawSpan s, std::size_t index) {
            s.advance_scale = c.advance_scale;
            s.glyphs = core::GlyphLists(core::SpanGlyphs{c.pieces[index], std::nullopt, std::nullopt, std::nullopt});
            return s;
        };
        const std::vector<core::RawSpan> raw{piece(span("Hel", 100, 115), 0), piece(span("lo", 115.5, 125), 1),
                                             piece(span("!", 124, 127), 2)};
        const std::vector<core::RawSpan> runs = merge_raw_spans(raw, 0);
        ASSERT_EQ(runs.size(), 1u);
        // The list is optional, so its presence is asserted before it is dereferenced.
        ASSERT_TRUE(runs[0].glyphs.char_advances());
        // A view into the run's own storage, valid only while runs is alive and unchanged.
        const std::span<const double> advances = *runs[0].glyphs.char_advances();
        ASSERT_EQ(advances.size(), c.joined.size());
        for (std::size_t i = 0; i < advances.size(); ++i)
            EXPECT_NEAR(advances[i], c.joined[i], 1e-9) << i;
        // The box is as wide as the joined advances at scale 1: 5 + 5 + 5.5 + 4.5 + 4 + 3 = 27.
        EXPECT_EQ(runs[0].bbox.x_max - runs[0].bbox.x_min, 27);
    }
}

}  // namespace span_merge_test
}  // namespace zarn::render
