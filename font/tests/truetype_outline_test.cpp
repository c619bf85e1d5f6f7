#include "font/src/ttf/truetype_outline.h"

#include "font/src/ttf/truetype_hinting_glyph.h"
#include "font/tests/sfnt_builder.h"

#include <gtest/gtest.h>

namespace zarn::font {
namespace truetype_outline_test {

using test::Bytes;
using test::Component;

using Contour = std::vector<OutlinePoint>;

const Contour triangle = {{0, 0, true}, {100, 0, true}, {50, 80, false}};
const Bytes triangle_glyph = test::simple_glyph({triangle}, {0, 0, 100, 80});

std::vector<Contour> contours_of(const TrueTypeFont& font, std::uint16_t glyph) {
    auto outline = truetype_glyph_outline(font, glyph);
    return outline ? outline->contours : std::vector<Contour>{};
}

TEST(TrueTypeOutline, SimpleGlyphs) {
    // Points as stored: off-curve points stay, no midpoints are made.
    auto font = test::truetype_font({Bytes{}, triangle_glyph});
    auto outline = truetype_glyph_outline(font, 1);
    ASSERT_TRUE(outline.has_value());
    EXPECT_EQ(outline->contours, std::vector<Contour>{triangle});
    EXPECT_EQ(outline->bbox, (GlyphBox{0, 0, 100, 80}));
    EXPECT_TRUE(outline->quadratic);  // its off-curve points are quadratic controls
    EXPECT_TRUE(outline->hstems.empty());
    EXPECT_TRUE(outline->vstems.empty());

    // The packed forms: short x positive, short y negative, x repeated by
    // the same-value bit, a repeat count, and a 16-bit sum that wraps.
    Bytes packed = test::be16s({1, 0, 0, 0, 0, 3, 0});      // 1 contour ending at point 3, no instructions
    packed.insert(packed.end(), {0x13, 0x35, 0x08, 0x01});  // flags; the third one twice
    packed.insert(packed.end(), {10});                      // x: +10, same, then two 16-bit deltas
    test::append(packed, test::be16s({0x7FF5, 2}));
    test::append(packed, test::be16s({5}));                 // y: 16-bit 5, short +7, -1, -1
    packed.insert(packed.end(), {7});
    test::append(packed, test::be16s({0xFFFF, 0xFFFF}));
    font = test::truetype_font({packed});
    EXPECT_EQ(contours_of(font, 0), (std::vector<Contour>{{{10, 5, true},
                                                           {10, 12, true},
                                                           {32767, 11, false},
                                                           {-32767, 10, false}}}));
}

TEST(TrueTypeOutline, ContourCutting) {
    // Four points; the stored end indices decide the contours.
    auto glyph_with_ends = [](std::vector<unsigned> ends) {
        Bytes out = test::be16s({unsigned(ends.size()), 0, 0, 0, 0});
        for (unsigned e : ends)
            test::put16(out, e);
        test::put16(out, 0);
        unsigned n = 4;  // every case ends on index 3
        for (unsigned i = 0; i < n; ++i)
            out.push_back(0x37);  // on curve, x and y short and positive
        for (unsigned i = 0; i < 2 * n; ++i)
            out.push_back(1);
        return out;
    };
    const OutlinePoint p0{1, 1, true}, p1{2, 2, true}, p2{3, 3, true}, p3{4, 4, true};
    struct Case {
        const char* name;
        std::vector<unsigned> ends;
        std::vector<Contour> contours;
    };
    const Case cases[] = {
        {"in order", {1, 3}, {{p0, p1}, {p2, p3}}},
        {"end below its start", {2, 1, 3}, {{p0, p1, p2}, {p2, p3}}},
        {"stops at an end beyond the points", {0, 5, 3}, {{p0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = test::truetype_font({glyph_with_ends(c.ends)});
        EXPECT_EQ(contours_of(font, 0), c.contours);
    }
}

TEST(TrueTypeOutline, GlyphsWithoutOutline) {
    Bytes no_contours = test::be16s({0, 0, 0, 0, 0});
    Bytes short_flags = test::be16s({1, 0, 0, 0, 0, 9, 0, 0x0101});  // ten points, two flags
    Bytes repeat_past_end = test::be16s({1, 0, 0, 0, 0, 9, 0});
    repeat_past_end.push_back(0x08);  // a repeat flag with no count byte
    Bytes short_coordinates = test::simple_glyph({triangle});
    short_coordinates.resize(short_coordinates.size() - 1);
    Bytes instructions_past_end = test::be16s({1, 0, 0, 0, 0, 0, 40, 0});
    Bytes out_of_range_component = test::composite_glyph({{0x0003, 9, 0, 0, {}}});

    struct Case {
        const char* name;
        std::vector<Bytes> glyphs;
        std::uint16_t id;
    };
    const Case cases[] = {
        {"id equal to the glyph count", {triangle_glyph}, 1},
        {"equal loca entries", {Bytes{}, triangle_glyph}, 0},
        {"numberOfContours 0", {no_contours}, 0},
        {"flags end early", {short_flags}, 0},
        {"repeat count past the table", {repeat_past_end}, 0},
        {"coordinates end early", {short_coordinates}, 0},
        {"instructions past the table", {instructions_past_end}, 0},
        {"only component beyond the glyph count", {out_of_range_component}, 0},
        {"header cut short", {Bytes{0, 1, 0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = test::truetype_font(c.glyphs);
        EXPECT_EQ(truetype_glyph_outline(font, c.id), std::nullopt);
        EXPECT_EQ(truetype_glyph_for_hinting(font, c.id), std::nullopt);
    }

    // A short 'loca' and a start beyond 'glyf'.
    auto font = test::truetype_font({triangle_glyph, triangle_glyph});
    auto short_loca = font;
    short_loca.loca.resize(8);  // entries 0 and 1 only
    EXPECT_TRUE(truetype_glyph_outline(short_loca, 0).has_value());
    EXPECT_EQ(truetype_glyph_outline(short_loca, 1), std::nullopt);
    auto short_glyf = font;
    short_glyf.glyf.resize(triangle_glyph.size());
    EXPECT_EQ(truetype_glyph_outline(short_glyf, 1), std::nullopt);
    // The short form counts in words.
    auto short_form = font;
    short_form.long_loca = false;
    short_form.loca = test::be16s({0, unsigned(triangle_glyph.size() / 2)});
    short_form.num_glyphs = 1;
    EXPECT_EQ(contours_of(short_form, 0), std::vector<Contour>{triangle});
}

TEST(TrueTypeOutline, CompositeTransforms) {
    const int half = 0x2000;  // 0.5 in F2Dot14
    const int minus_half = 0xE000;
    // Built by a function: g++ 12 warns falsely of an uninitialised vector
    // when a Component is brace-initialised inside an array of cases.
    auto component = [](std::uint16_t flags, int arg1, int arg2, std::vector<int> transform) {
        test::Component made;
        made.flags = flags;
        made.glyph = 1;
        made.arg1 = arg1;
        made.arg2 = arg2;
        made.transform = std::move(transform);
        return made;
    };
    struct Case {
        const char* name;
        Component component;
        Contour expected;
    };
    const std::vector<Case> cases = {
        {"offset words", component(0x0003, -10, 300, {}), {{-10, 300, true}, {90, 300, true}, {40, 380, false}}},
        {"offset bytes", component(0x0002, -10, 20, {}), {{-10, 20, true}, {90, 20, true}, {40, 100, false}}},
        {"point matching stays at the origin", component(0x0001, 5, 7, {}), triangle},
        {"one scale", component(0x000B, 0, 0, {half}), {{0, 0, true}, {50, 0, true}, {25, 40, false}}},
        {"x and y scales", component(0x0043, 1, 0, {half, 0x4000}), {{1, 0, true}, {51, 0, true}, {26, 80, false}}},
        {"2x2 keeps the diagonal only",
         component(0x0083, 0, 0, {half, half, minus_half, half}),
         {{0, 0, true}, {50, 0, true}, {25, 40, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = test::truetype_font({test::composite_glyph({c.component}, {-1, -2, 3, 4}), triangle_glyph});
        auto outline = truetype_glyph_outline(font, 0);
        ASSERT_TRUE(outline.has_value());
        EXPECT_EQ(outline->contours, std::vector<Contour>{c.expected});
        EXPECT_EQ(outline->bbox, (GlyphBox{-1, -2, 3, 4}));  // the composite's own box
    }

    EXPECT_EQ(transform_component_points(triangle, 2, 1, -1, 0),
              (Contour{{1, 0, true}, {201, 0, true}, {101, -80, false}}));
}

TEST(TrueTypeOutline, CompositeComponentsInOrderAndSkipped) {
    // Component 1 (the triangle), one beyond the glyph count, an empty glyph
    // (2), then the triangle again moved up.
    auto font = test::truetype_font({test::composite_glyph({{0x0003, 1, 0, 0, {}},
                                                            {0x0003, 9, 0, 0, {}},
                                                            {0x0003, 2, 0, 0, {}},
                                                            {0x0003, 1, 0, 1000, {}}}),
                                     triangle_glyph, Bytes{}});
    auto contours = contours_of(font, 0);
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0], triangle);
    EXPECT_EQ(contours[1][2], (OutlinePoint{50, 1080, false}));

    // Component lists cut short at the end of 'glyf' (reads stay within the
    // table, not the glyph): arguments that do not fit place the component
    // at the origin, a scale that does not fit leaves it unscaled.
    Bytes cut = test::composite_glyph({{0x000B, 0, 0, 0, {}}});
    cut.resize(14);
    Bytes cut_scale = test::composite_glyph({{0x000B, 0, 7, 8, {}}});
    font = test::truetype_font({triangle_glyph, cut});
    EXPECT_EQ(contours_of(font, 1), std::vector<Contour>{triangle});
    font = test::truetype_font({triangle_glyph, cut_scale});
    EXPECT_EQ(contours_of(font, 1), (std::vector<Contour>{{{7, 8, true}, {107, 8, true}, {57, 88, false}}}));
}

// Glyph i (i < depth) is a composite of glyph i + 1 moved right by 1; the
// last glyph is the triangle. Glyph 0's triangle lies `depth` levels down.
TrueTypeFont nested_font(unsigned depth) {
    std::vector<Bytes> glyphs;
    for (unsigned i = 0; i < depth; ++i)
        glyphs.push_back(test::composite_glyph({{0x0003, std::uint16_t(i + 1), 1, 0, {}}}));
    glyphs.push_back(triangle_glyph);
    return test::truetype_font(glyphs);
}

TEST(TrueTypeOutline, CompositeDepthLimit) {
    auto font = nested_font(16);
    auto contours = contours_of(font, 0);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0][0], (OutlinePoint{16, 0, true}));
    EXPECT_EQ(truetype_glyph_outline(nested_font(17), 0), std::nullopt);
    // From one level down the 17-deep chain is 16 deep again.
    EXPECT_TRUE(truetype_glyph_outline(nested_font(17), 1).has_value());
}

TEST(TrueTypeOutline, CompositeWorkBudget) {
    // Glyph 1 names glyph 2 32 times, glyph 0 names glyph 1 32 times: 1,056
    // component visits, each within the depth limit.
    std::vector<Component> to_2(32, Component{0x0003, 2, 0, 0, {}});
    std::vector<Component> to_1(32, Component{0x0003, 1, 0, 0, {}});
    std::vector<Component> to_1_few(31, Component{0x0003, 1, 0, 0, {}});
    auto font = test::truetype_font({test::composite_glyph(to_1), test::composite_glyph(to_2), triangle_glyph,
                                     test::composite_glyph(to_1_few)});
    EXPECT_EQ(truetype_glyph_outline(font, 0), std::nullopt);
    auto within = truetype_glyph_outline(font, 3);  // 31 + 31 · 32 = 1,023 visits
    ASSERT_TRUE(within.has_value());
    EXPECT_EQ(within->contours.size(), 31u * 32u);

    // A composite naming itself stops at the depth limit after 17 visits
    // per level; one naming itself twice per level stops on the budget.
    auto self = test::truetype_font({test::composite_glyph({{0x0003, 0, 0, 0, {}}})});
    EXPECT_EQ(truetype_glyph_outline(self, 0), std::nullopt);
    auto self_twice = test::truetype_font(
        {test::composite_glyph({{0x0003, 0, 0, 0, {}}, {0x0003, 0, 0, 0, {}}, {0x0003, 1, 0, 0, {}}}),
         triangle_glyph});
    EXPECT_EQ(truetype_glyph_outline(self_twice, 0), std::nullopt);

    // Points: a glyph of 65,535 points named 16 times passes a million.
    Contour big(65535, OutlinePoint{0, 0, true});
    std::vector<Component> big_16(16, Component{0x0003, 1, 0, 0, {}});
    std::vector<Component> big_15(15, Component{0x0003, 1, 0, 0, {}});
    font = test::truetype_font(
        {test::composite_glyph(big_16), test::simple_glyph({big}), test::composite_glyph(big_15)});
    EXPECT_EQ(truetype_glyph_outline(font, 0), std::nullopt);
    EXPECT_TRUE(truetype_glyph_outline(font, 2).has_value());
}

TEST(TrueTypeOutline, AdvanceWidths) {
    auto font = test::truetype_font({triangle_glyph, triangle_glyph, triangle_glyph});  // 100, 200, 300
    font.num_glyphs = 6;
    struct Case {
        std::uint16_t long_metrics;
        std::size_t hmtx_size;
        std::uint16_t id;
        std::uint16_t advance;
    };
    const Case cases[] = {
        {3, 12, 0, 100}, {3, 12, 2, 300}, {2, 12, 5, 200},  // past the long metrics: the last one
        {0, 12, 0, 0},   {3, 10, 2, 300}, {3, 9, 2, 0},     {3, 9, 1, 200}, {3, 5, 1, 0}, {2, 5, 5, 0},
        {2, 6, 5, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.long_metrics << " " << c.hmtx_size << " " << c.id);
        auto f = font;
        f.num_h_metrics = c.long_metrics;
        f.hmtx.resize(c.hmtx_size);
        EXPECT_EQ(truetype_advance_width(f, c.id), c.advance);
    }
}

TEST(TrueTypeOutline, ReadBigEndianSigned16) {
    const Bytes bytes = {0xFF, 0xFE, 0x00, 0x01, 0x07};
    EXPECT_EQ(read_be_i16_values(bytes), (std::vector<std::int16_t>{-2, 1}));
    EXPECT_TRUE(read_be_i16_values(Bytes{0x80}).empty());
}

TEST(TrueTypeHinting, SimpleGlyphRecord) {
    const Bytes instructions = {0xB0, 0x05, 0x2B};
    Bytes glyph = test::simple_glyph({triangle}, {-5, -6, 100, 80}, instructions);
    auto font = test::truetype_font({glyph, test::composite_glyph({{0x0003, 0, 0, 0, {}}})});
    auto record = truetype_glyph_for_hinting(font, 0);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->points, triangle);
    EXPECT_EQ(record->contour_ends, std::vector<std::size_t>{2});
    EXPECT_EQ(record->instructions, instructions);
    EXPECT_EQ(record->advance_width, 100);
    EXPECT_EQ(record->left_side_bearing, -5);
    EXPECT_EQ(record->x_min, -5);
    EXPECT_EQ(record->y_min, -6);
    EXPECT_EQ(truetype_glyph_for_hinting(font, 1), std::nullopt);  // composites are not hinted

    // All points and the ends as stored, though the outline stops at the
    // end beyond the points and keeps only the first.
    Bytes odd_ends = test::be16s({3, 0, 0, 0, 0, 0, 5, 3, 0});
    odd_ends.insert(odd_ends.end(), {0x37, 0x37, 0x37, 0x37, 1, 1, 1, 1, 1, 1, 1, 1});
    font = test::truetype_font({odd_ends});
    record = truetype_glyph_for_hinting(font, 0);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->points.size(), 4u);
    EXPECT_EQ(record->contour_ends, (std::vector<std::size_t>{0, 5, 3}));
    EXPECT_EQ(contours_of(font, 0), (std::vector<Contour>{{{1, 1, true}}}));
}

}  // namespace truetype_outline_test
}  // namespace zarn::font
