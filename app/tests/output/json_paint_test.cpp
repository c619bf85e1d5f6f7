/*
 * Compares the exact JSON text written for paint records, such as paths, strokes, shadings,
 * shapes, patterns and image placements, with literals. An overloaded helper renders a record
 * through json_text, and the table tests pass pairs of actual and expected text to one comparing
 * loop. Many records start as defaults and are edited in a lambda, so the literals also pin
 * default values. Further tests cover byte arrays and the indented layout. Because strings are
 * compared and not parsed JSON, member order and number spelling count.
 */
#include "app/src/output/json_paint.h"

#include "app/tests/output/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zarn::app {
namespace json_paint_test {

using testing::json_text;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Overloading on the record type lets the tables use one name, while each overload fixes which
// writer runs. Calls without a style, as here, rely on json_text defaulting to the compact form.
std::string compact(const core::PaintPath& path) {
    return json_text([&](JsonWriter& json) { write_paint_path_json(json, path); });
}
std::string compact(const core::StrokeStyle& stroke) {
    return json_text([&](JsonWriter& json) { write_stroke_style_json(json, stroke); });
}
std::string compact(const core::PaintShading& shading) {
    return json_text([&](JsonWriter& json) { write_paint_shading_json(json, shading); });
}
std::string compact(const core::PositionedShape& shape) {
    return json_text([&](JsonWriter& json) { write_positioned_shape_json(json, shape); });
}
std::string compact(const core::PaintPattern& pattern) {
    return json_text([&](JsonWriter& json) { write_paint_pattern_json(json, pattern); });
}
std::string compact(const core::ImagePlacement& placement) {
    return json_text([&](JsonWriter& json) { write_image_placement_json(json, placement); });
}
std::string compact(const core::SoftMask& mask) {
    return json_text([&](JsonWriter& json) { write_soft_mask_json(json, mask); });
}
std::string compact(const core::ClipPath& clip) {
    return json_text([&](JsonWriter& json) { write_clip_path_json(json, clip); });
}

// One table row. The actual text is rendered while the row is built, so a table runs its writers
// before the first comparison, and a crash in one of them stops the test with no row reported.
struct Case {
    std::string name;
    std::string actual;
    std::string expected;
};

void expect_cases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        // The rows share one EXPECT_EQ line, so this name is what identifies the row that failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

// A default record changed by `edit`, so each case names only the fields it
// is about.
template <class T, class Edit>
T make(Edit edit) {
    // The braces matter: an aggregate member without a default of its own becomes zero or empty,
    // so the whole text can be compared without reading indeterminate values.
    T value{};
    edit(value);
    return value;
}

const core::Subpath page_box = {{0, 0}, {612, 0}, {612, 792}, {0, 792}};

// Rows with plain braces fill fields by position, so reordering a struct's members breaks or
// changes them. In the row on 32-bit digits, 0.1f widened to double would print as
// 0.10000000149011612; expecting 0.1 shows that the float's own shortest digits are used. That row
// also pins the notation: 1e-6f gives 0.000001 but 1e13f gives 1e+13.
TEST(JsonPaint, RecordsInCompactForm) {
    expect_cases({
        {"filled triangle with a curved side", compact(make<core::PaintPath>([](auto& path) {
             // A segment with fields becomes an object whose single key is its kind; ClosePath has
             // no fields and becomes a bare string. The CurveTo numbers are written in the order
             // c1x, c1y, c2x, c2y, ex, ey.
             path.segments = {{core::MoveTo{10, 10}},
                              {core::LineTo{110, 10}},
                              {core::CurveTo{120, 10, 120, 20, 110, 20}},
                              {core::ClosePath{}}};
             // Paint and clip fill rules are separate enumerations. Both write EvenOdd, but the
             // other value is NonZeroWinding for paint and NonZero for a clip, so one text mapping
             // cannot serve both.
             path.fill = core::FillRule::EvenOdd;
             path.fill_color = core::Color{255, 0, 0};
             path.z_index = 4;
         })),
         R"({"page_index":0,"segments":[{"MoveTo":{"x":10.0,"y":10.0}},{"LineTo":{"x":110.0,"y":10.0}},)"
         R"({"CurveTo":{"c1x":120.0,"c1y":10.0,"c2x":120.0,"c2y":20.0,"ex":110.0,"ey":20.0}},"ClosePath"],)"
         R"("fill":"EvenOdd","fill_color":{"r":255,"g":0,"b":0},"fill_alpha":255,"stroke":null,)"
         R"("ctm":[1.0,0.0,0.0,1.0,0.0,0.0],"z_index":4})"},
        {"dashed stroke style", compact(make<core::StrokeStyle>([](auto& stroke) {
             // These lengths are exact in binary, so the row leaves rounding to the next one and
             // checks that whole numbers gain a fraction. Cap and join stay unset, which pins
             // their defaults, Butt and Miter.
             stroke.line_width = 0.5f;
             stroke.miter_limit = 10.0f;
             stroke.dash_pattern = {3.0f, 1.5f};
         })),
         R"({"line_width":0.5,"line_cap":"Butt","line_join":"Miter","miter_limit":10.0,"dash_pattern":[3.0,1.5],)"
         R"("dash_phase":0.0,"color":{"r":0,"g":0,"b":0},"alpha":255})"},
        {"stroke lengths keep their 32-bit digits",
         compact(core::StrokeStyle{0.1f, core::LineCap::ProjectingSquare, core::LineJoin::Bevel, 1e-6f, {0.3f}, 1e13f,
                                   core::Color{1, 2, 3}, 0}),
         R"({"line_width":0.1,"line_cap":"ProjectingSquare","line_join":"Bevel","miter_limit":0.000001,)"
         R"("dash_pattern":[0.3],"dash_phase":1e+13,"color":{"r":1,"g":2,"b":3},"alpha":0})"},
        {"round caps and joins", compact(make<core::StrokeStyle>([](auto& stroke) {
             stroke.line_cap = core::LineCap::Round;
             stroke.line_join = core::LineJoin::Round;
         })),
         R"({"line_width":0.0,"line_cap":"Round","line_join":"Round","miter_limit":0.0,"dash_pattern":[],)"
         R"("dash_phase":0.0,"color":{"r":0,"g":0,"b":0},"alpha":255})"},
        {"axial shading with two samples",
         compact(core::PaintShading{1, {core::AxialShading{0, 0, 100, 0, {{255, 0, 0}, {0, 0, 255}}, true, false}},
                                    core::Transform{2, 0, 0, 2, 50, 60}, 255, 7, {}}),
         R"({"page_index":1,"kind":{"Axial":{"p0x":0.0,"p0y":0.0,"p1x":100.0,"p1y":0.0,)"
         R"("samples":[[255,0,0],[0,0,255]],"extend_start":true,"extend_end":false}},)"
         R"("ctm":[2.0,0.0,0.0,2.0,50.0,60.0],"alpha":255,"z_index":7})"},
        {"radial shading", compact(make<core::PaintShading>([](auto& shading) {
             // Two circles with the same centre (1, 2) and radii 0 and 30.5, then one sample. A
             // sample is written as a three-element array, unlike the r, g, b object of
             // fill_color. The two flags are the reverse of the axial row's, so a swapped pair
             // shows.
             shading.kind = {core::RadialShading{1, 2, 0, 1, 2, 30.5, {{9, 8, 7}}, false, true}};
             shading.alpha = 128;
         })),
         R"({"page_index":0,"kind":{"Radial":{"c0x":1.0,"c0y":2.0,"r0":0.0,"c1x":1.0,"c1y":2.0,"r1":30.5,)"
         R"("samples":[[9,8,7]],"extend_start":false,"extend_end":true}},)"
         R"("ctm":[1.0,0.0,0.0,1.0,0.0,0.0],"alpha":128,"z_index":0})"},
        {"shading type without an axial or radial form; its clip is not written",
         compact(make<core::PaintShading>([](auto& shading) {
             shading.kind = {core::UnsupportedShading{4}};
             // Set so that a writer which emitted it would fail this row. A PositionedShape, by
             // contrast, writes its active_clips member even when the list is empty.
             shading.active_clips = {core::ClipPath{{{{0, 0}, {10, 0}, {10, 10}}}, core::ClipFillRule::EvenOdd}};
         })),
         R"({"page_index":0,"kind":{"Unsupported":{"shading_type":4}},)"
         R"("ctm":[1.0,0.0,0.0,1.0,0.0,0.0],"alpha":255,"z_index":0})"},
        {"rectangle with an even-odd clip", compact(make<core::PositionedShape>([](auto& shape) {
             shape.kind = {core::RectShape{72, 100, 200, 0.5}};
             shape.filled = true;
             // The shape is not stroked, yet its line width is still written: the flags do not
             // decide which members appear.
             shape.line_width = 1;
             // Black is a set colour and comes out as an object of zeros, in contrast to the unset
             // stroke_color, which is null.
             shape.fill_color = core::Color{0, 0, 0};
             shape.z_index = 12;
             // The output nests a list of subpaths, each a list of points, each an [x, y] pair, so
             // one subpath starts with three opening brackets.
             shape.active_clips = {core::ClipPath{{page_box}, core::ClipFillRule::EvenOdd}};
         })),
         R"({"page_index":0,"kind":{"Rect":{"x":72.0,"y":100.0,"width":200.0,"height":0.5}},)"
         R"("stroked":false,"filled":true,"line_width":1.0,"stroke_color":null,"fill_color":{"r":0,"g":0,"b":0},)"
         R"("z_index":12,"fill_alpha":255,"stroke_alpha":255,)"
         R"("active_clips":[{"subpaths":[[[0.0,0.0],[612.0,0.0],[612.0,792.0],[0.0,792.0]]],"fill_rule":"EvenOdd"}],)"
         R"("active_soft_masks":[]})"},
        {"stroked line under a soft mask", compact(make<core::PositionedShape>([](auto& shape) {
             shape.page_index = 2;
             shape.kind = {core::LineShape{0, 1, 2, 3}};
             shape.stroked = true;
             shape.line_width = 0.25;
             shape.stroke_color = core::Color{10, 20, 30};
             // The shape is not filled, but its stored fill alpha of 0 is written. With 64 for the
             // stroke, exchanging the two members would not match.
             shape.fill_alpha = 0;
             shape.stroke_alpha = 64;
             // Three mask bytes match width 3 by height 1. The mask's bbox is an object with named
             // edges, unlike a pattern's four-element array.
             shape.active_soft_masks = {
                 core::SoftMask{core::SoftMaskSubtype::Alpha, {0, 128, 255}, 3, 1, core::BoundingBox{0, 0, 3, 1}, 0}};
         })),
         R"({"page_index":2,"kind":{"Line":{"x1":0.0,"y1":1.0,"x2":2.0,"y2":3.0}},)"
         R"("stroked":true,"filled":false,"line_width":0.25,"stroke_color":{"r":10,"g":20,"b":30},"fill_color":null,)"
         R"("z_index":0,"fill_alpha":0,"stroke_alpha":64,"active_clips":[],)"
         R"("active_soft_masks":[{"subtype":"Alpha","mask":[0,128,255],"width":3,"height":1,)"
         R"("bbox":{"x_min":0.0,"y_min":0.0,"x_max":3.0,"y_max":1.0},"backdrop_alpha":0}]})"},
        {"pattern with a tile stream",
         compact(core::PaintPattern{3, "P\"1", {0, 0, 10, 20}, 10, 20, core::Transform{1, 0, 0, 1, 5, 6},
                                    {'0', ' ', 'g'}, core::Transform{2, 0, 0, 2, 0, 0}, 200, 9,
                                    {{{0, 0}, {1, 1}}}, core::FillRule::EvenOdd, core::Color{7, 7, 7}}),
         R"({"page_index":3,"resource_name":"P\"1","bbox":[0.0,0.0,10.0,20.0],"xstep":10.0,"ystep":20.0,)"
         R"("matrix":[1.0,0.0,0.0,1.0,5.0,6.0],"content_stream":[48,32,103],"ctm_at_paint":[2.0,0.0,0.0,2.0,0.0,0.0],)"
         R"("alpha":200,"z_index":9,"fill_subpaths":[[[0.0,0.0],[1.0,1.0]]],"fill_rule":"EvenOdd",)"
         R"("fallback_color":{"r":7,"g":7,"b":7}})"},
        {"stencil placement with a soft mask",
         compact(core::ImagePlacement{1, core::BoundingBox{10, 20, 110, 70}, 5, 2, 1, "DeviceGray", 3, true,
                                      core::Color{255, 128, 0}, std::vector<std::uint8_t>{255, 0}, 2, 1,
                                      core::Transform{100, 0, 0, 50, 10, 20}}),
         R"({"page_index":1,"bbox":{"x_min":10.0,"y_min":20.0,"x_max":110.0,"y_max":70.0},"asset_index":5,)"
         R"("width":2,"height":1,"color_space":"DeviceGray","z_index":3,"is_mask":true,"mask_color":[255,128,0],)"
         R"("soft_mask":[255,0],"soft_mask_width":2,"soft_mask_height":1,"ctm":[100.0,0.0,0.0,50.0,10.0,20.0]})"},
    });
}

// Members stay in the output when they hold nothing: an unset optional becomes null and an empty
// list becomes []. The last two rows show the difference on one member, since soft_mask gives null
// when unset and [] once emplace() has put an empty vector in it.
TEST(JsonPaint, AbsentValuesAreNullAndEmptyListsAreEmptyArrays) {
    expect_cases({
        {"path neither filled nor stroked keeps its stored fill colour",
         compact(make<core::PaintPath>([](auto& path) { path.fill_color = core::Color{1, 2, 3}; })),
         R"({"page_index":0,"segments":[],"fill":null,"fill_color":{"r":1,"g":2,"b":3},"fill_alpha":255,)"
         R"("stroke":null,"ctm":[1.0,0.0,0.0,1.0,0.0,0.0],"z_index":0})"},
        {"path with a fill rule but no colour",
         compact(make<core::PaintPath>([](auto& path) { path.fill = core::FillRule::NonZeroWinding; })),
         R"({"page_index":0,"segments":[],"fill":"NonZeroWinding","fill_color":null,"fill_alpha":255,)"
         R"("stroke":null,"ctm":[1.0,0.0,0.0,1.0,0.0,0.0],"z_index":0})"},
        {"stroked path with a solid line", compact(make<core::PaintPath>([](auto& path) {
             // Assigning a style turns the optional stroke from null into an object. A solid line
             // is one with an empty dash_pattern.
             path.stroke = make<core::StrokeStyle>([](auto& stroke) { stroke.line_width = 2; });
         })),
         R"({"page_index":0,"segments":[],"fill":null,"fill_color":null,"fill_alpha":255,)"
         R"("stroke":{"line_width":2.0,"line_cap":"Butt","line_join":"Miter","miter_limit":0.0,"dash_pattern":[],)"
         R"("dash_phase":0.0,"color":{"r":0,"g":0,"b":0},"alpha":255},)"
         R"("ctm":[1.0,0.0,0.0,1.0,0.0,0.0],"z_index":0})"},
        {"polygon without subpaths under the non-zero rule",
         compact(make<core::PositionedShape>([](auto& shape) { shape.kind = {core::PolygonShape{}}; })),
         R"({"page_index":0,"kind":{"Polygon":{"subpaths":[],"fill_rule":"NonZeroWinding"}},)"
         R"("stroked":false,"filled":false,"line_width":0.0,"stroke_color":null,"fill_color":null,)"
         R"("z_index":0,"fill_alpha":255,"stroke_alpha":255,"active_clips":[],"active_soft_masks":[]})"},
        {"clip path under the non-zero rule", compact(core::ClipPath{}), R"({"subpaths":[],"fill_rule":"NonZero"})"},
        {"soft mask without samples", compact(core::SoftMask{}),
         R"({"subtype":"Luminosity","mask":[],"width":0,"height":0,)"
         R"("bbox":{"x_min":0.0,"y_min":0.0,"x_max":0.0,"y_max":0.0},"backdrop_alpha":255})"},
        {"axial shading without samples",
         compact(make<core::PaintShading>([](auto& shading) { shading.kind = {core::AxialShading{}}; })),
         R"({"page_index":0,"kind":{"Axial":{"p0x":0.0,"p0y":0.0,"p1x":0.0,"p1y":0.0,"samples":[],)"
         R"("extend_start":false,"extend_end":false}},"ctm":[1.0,0.0,0.0,1.0,0.0,0.0],"alpha":255,"z_index":0})"},
        {"pattern with nothing in it", compact(core::PaintPattern{}),
         R"({"page_index":0,"resource_name":"","bbox":[0.0,0.0,0.0,0.0],"xstep":0.0,"ystep":0.0,)"
         R"("matrix":[1.0,0.0,0.0,1.0,0.0,0.0],"content_stream":[],"ctm_at_paint":[1.0,0.0,0.0,1.0,0.0,0.0],)"
         R"("alpha":255,"z_index":0,"fill_subpaths":[],"fill_rule":"NonZeroWinding","fallback_color":null})"},
        {"plain placement without a soft mask keeps its dimensions and mask colour",
         compact(make<core::ImagePlacement>([](auto& placement) {
             // The placement has is_mask false, but its colour is written all the same, as a
             // three-element array. It is not nullable like fill_color: left unset it reads
             // [0,0,0], as the next row shows.
             placement.mask_color = {4, 5, 6};
             placement.soft_mask_width = 8;
             placement.soft_mask_height = 9;
         })),
         R"({"page_index":0,"bbox":{"x_min":0.0,"y_min":0.0,"x_max":0.0,"y_max":0.0},"asset_index":0,)"
         R"("width":0,"height":0,"color_space":null,"z_index":0,"is_mask":false,"mask_color":[4,5,6],)"
         R"("soft_mask":null,"soft_mask_width":8,"soft_mask_height":9,"ctm":[1.0,0.0,0.0,1.0,0.0,0.0]})"},
        {"placement with an empty soft mask",
         compact(make<core::ImagePlacement>([](auto& placement) { placement.soft_mask.emplace(); })),
         R"({"page_index":0,"bbox":{"x_min":0.0,"y_min":0.0,"x_max":0.0,"y_max":0.0},"asset_index":0,)"
         R"("width":0,"height":0,"color_space":null,"z_index":0,"is_mask":false,"mask_color":[0,0,0],)"
         R"("soft_mask":[],"soft_mask_width":0,"soft_mask_height":0,"ctm":[1.0,0.0,0.0,1.0,0.0,0.0]})"},
    });
}

// Putting null where the number would be leaves the positions after it unchanged, so a matrix
// still has six entries. The kind of value is lost: NaN, infinity and minus infinity give the same
// text.
TEST(JsonPaint, NonFiniteNumbersAreNullInTheirPlace) {
    // Stroke lengths are 32-bit floats, so their row uses float values; the other rows take the
    // double constants.
    constexpr float float_nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float float_inf = std::numeric_limits<float>::infinity();
    expect_cases({
        {"matrix entry and segment coordinates", compact(make<core::PaintPath>([](auto& path) {
             path.segments = {{core::MoveTo{nan, 1}}, {core::LineTo{2, -inf}}};
             // e is the fifth of the six matrix entries, so null is expected at index 4.
             path.ctm.e = nan;
         })),
         R"({"page_index":0,"segments":[{"MoveTo":{"x":null,"y":1.0}},{"LineTo":{"x":2.0,"y":null}}],)"
         R"("fill":null,"fill_color":null,"fill_alpha":255,"stroke":null,)"
         R"("ctm":[1.0,0.0,0.0,1.0,null,0.0],"z_index":0})"},
        {"stroke lengths",
         compact(core::StrokeStyle{float_inf, core::LineCap::Butt, core::LineJoin::Miter, float_nan,
                                   {1.0f, float_nan, 2.0f}, -float_inf, core::Color{0, 0, 0}, 255}),
         R"({"line_width":null,"line_cap":"Butt","line_join":"Miter","miter_limit":null,"dash_pattern":[1.0,null,2.0],)"
         R"("dash_phase":null,"color":{"r":0,"g":0,"b":0},"alpha":255})"},
        {"shape width and clip points", compact(make<core::PositionedShape>([](auto& shape) {
             shape.kind = {core::RectShape{0, 0, inf, 1}};
             shape.line_width = nan;
             shape.active_clips = {core::ClipPath{{core::Subpath{{nan, 0}, {1, inf}}}, core::ClipFillRule::NonZero}};
         })),
         R"({"page_index":0,"kind":{"Rect":{"x":0.0,"y":0.0,"width":null,"height":1.0}},)"
         R"("stroked":false,"filled":false,"line_width":null,"stroke_color":null,"fill_color":null,)"
         R"("z_index":0,"fill_alpha":255,"stroke_alpha":255,)"
         R"("active_clips":[{"subpaths":[[[null,0.0],[1.0,null]]],"fill_rule":"NonZero"}],"active_soft_masks":[]})"},
        {"pattern cell and steps", compact(make<core::PaintPattern>([](auto& pattern) {
             // A pattern's bbox is a plain array read by position, so the null has to hold the
             // second place.
             pattern.bbox = {0, nan, 1, 1};
             pattern.xstep = inf;
             pattern.ystep = nan;
         })),
         R"({"page_index":0,"resource_name":"","bbox":[0.0,null,1.0,1.0],"xstep":null,"ystep":null,)"
         R"("matrix":[1.0,0.0,0.0,1.0,0.0,0.0],"content_stream":[],"ctm_at_paint":[1.0,0.0,0.0,1.0,0.0,0.0],)"
         R"("alpha":255,"z_index":0,"fill_subpaths":[],"fill_rule":"NonZeroWinding","fallback_color":null})"},
    });
}

// The compact byte array is formatted in chunks outside the token calls;
// check it against a plain rendering across several chunks and in each
// position a value can take.
TEST(JsonPaint, ByteArraysCoverEveryByteValueAndAnyLength) {
    std::vector<std::uint8_t> bytes;
    std::string elements;
    for (int i = 0; i < 5000; ++i) {
        // The cast keeps i * 7 modulo 256. Since 7 is odd, 256 steps in a row visit each byte
        // value once, with changes in digit count along the way: i = 14, 15 gives 98, 105 and i =
        // 36, 37 gives 252, 3.
        auto byte = static_cast<std::uint8_t>(i * 7);
        bytes.push_back(byte);
        if (i > 0)
            elements += ',';
        // to_string promotes the byte to int and gives its digits; appending the byte itself would
        // add a character.
        elements += std::to_string(byte);
    }
    // A byte lost or doubled where two chunks meet changes the text, so this single comparison
    // catches it.
    EXPECT_EQ(json_text([&](JsonWriter& json) { write_byte_array_json(json, bytes); }), "[" + elements + "]");

    // Values on both sides of each change in digit count, plus the two ends of the range.
    const std::vector<std::uint8_t> small = {0, 9, 10, 99, 100, 255};
    auto in_context = [&](JsonStyle style) {
        return json_text(
            [&](JsonWriter& json) {
                json.begin_array();
                // A value in front means the byte array has to put a comma before itself, although
                // it formats its elements itself.
                json.uint(1);
                write_byte_array_json(json, small);
                // An empty array still needs its separating comma, and the pretty form keeps it as
                // [] with no line break inside.
                write_byte_array_json(json, {});
                json.begin_object();
                json.key("mask");
                write_byte_array_json(json, small);
                json.end_object();
                json.end_array();
            },
            style);
    };
    EXPECT_EQ(in_context(JsonStyle::Compact), "[1,[0,9,10,99,100,255],[],{\"mask\":[0,9,10,99,100,255]}]");
    // Indentation is two spaces a level: bytes directly in the outer list's array stand at four,
    // those under the mask key at six because the object adds a level.
    EXPECT_EQ(in_context(JsonStyle::Pretty),
              "[\n  1,\n  [\n    0,\n    9,\n    10,\n    99,\n    100,\n    255\n  ],\n  [],\n  {\n"
              "    \"mask\": [\n      0,\n      9,\n      10,\n      99,\n      100,\n      255\n    ]\n  }\n]");
}

TEST(JsonPaint, PrettySegmentsKeepTagsAroundTheirFields) {
    // One segment with fields and one without, because they lay out differently: LineTo opens an
    // object inside an object, putting x and y at eight spaces, while ClosePath stays a string on
    // its own line.
    const auto path = make<core::PaintPath>(
        [](auto& p) { p.segments = {{core::LineTo{1, 2}}, {core::ClosePath{}}}; });
    std::string pretty = json_text([&](JsonWriter& json) { write_paint_path_json(json, path); }, JsonStyle::Pretty);
    EXPECT_EQ(pretty,
              "{\n"
              "  \"page_index\": 0,\n"
              "  \"segments\": [\n"
              "    {\n"
              "      \"LineTo\": {\n"
              "        \"x\": 1.0,\n"
              "        \"y\": 2.0\n"
              "      }\n"
              "    },\n"
              "    \"ClosePath\"\n"
              "  ],\n"
              "  \"fill\": null,\n"
              "  \"fill_color\": null,\n"
              "  \"fill_alpha\": 255,\n"
              "  \"stroke\": null,\n"
              "  \"ctm\": [\n"
              "    1.0,\n"
              "    0.0,\n"
              "    0.0,\n"
              "    1.0,\n"
              "    0.0,\n"
              "    0.0\n"
              "  ],\n"
              "  \"z_index\": 0\n"
              "}");
}

}  // namespace json_paint_test
}  // namespace zarn::app
