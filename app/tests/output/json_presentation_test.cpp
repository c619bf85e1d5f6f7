#include "app/src/output/json_presentation.h"

#include "app/tests/output/golden.h"
#include "app/tests/output/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zarn::app {
namespace {

using testing::json_text;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::string compact(const core::Presentation& presentation, bool include_raw_spans) {
    return json_text([&](JsonWriter& json) { write_presentation_json(json, presentation, include_raw_spans); });
}
template <class Overlay>
std::string compact_overlay(const Overlay& overlay) {
    return json_text([&](JsonWriter& json) {
        if constexpr (requires { overlay.slot_count(); })
            write_dense_overlay_json(json, overlay);
        else
            write_sparse_overlay_json(json, overlay);
    });
}
std::string compact(const core::RawSpan& span) {
    return json_text([&](JsonWriter& json) { write_raw_span_json(json, span); });
}

// The pretty form differs from the compact one only by spaces and line feeds
// between tokens; dropping those outside strings must give the compact text.
std::string without_layout(const std::string& pretty) {
    std::string out;
    bool in_string = false;
    bool escaped = false;
    for (char c : pretty) {
        if (in_string) {
            out += c;
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == ' ' || c == '\n')
            continue;
        if (c == '"')
            in_string = true;
        out += c;
    }
    return out;
}

// A default record changed by `edit`, so each case names only the fields it
// is about.
template <class T, class Edit>
T make(Edit edit) {
    T value{};
    edit(value);
    return value;
}

const std::string empty_members_before_raw_spans =
    R"("pages":[],"page_assignments":{},"geometry":{},"text_styling":{},"block_layout":{},)"
    R"("column_specs":{},"layout_info":{},)";
const std::string empty_paint_members =
    R"("shapes":[],"image_placements":[],"paint_paths":[],"shadings":[],"patterns":[])";

const std::string default_span_text =
    R"({"text":"","bbox":{"x_min":0.0,"y_min":0.0,"x_max":0.0,"y_max":0.0},"page_index":0,"font_name":null,)"
    R"("font_size":null,"is_bold":false,"is_italic":false,"color":null,"letter_spacing":null,)"
    R"("is_superscript":false,"is_subscript":false,"char_advances":null,"advance_scale":1.0,"char_codes":null,)"
    R"("char_gids":null,"glyph_bboxes":null,"rotation":0.0,"z_index":0,"font_id":null,)"
    R"("font_resolution":{"status":"Exact"},"active_clips":[],"active_soft_masks":[]})";

TEST(JsonPresentation, EmptyLayerWritesAllThirteenMembers) {
    EXPECT_EQ(compact(core::Presentation{}, true),
              "{" + empty_members_before_raw_spans + R"("raw_spans":[],)" + empty_paint_members + "}");
}

TEST(JsonPresentation, RawSpansOnlyWhenRequested) {
    core::Presentation presentation;
    presentation.raw_spans.push_back(make<core::RawSpan>([](auto& span) { span.text = "first"; }));
    presentation.raw_spans.push_back(core::RawSpan{});

    EXPECT_EQ(compact(presentation, false),
              "{" + empty_members_before_raw_spans + R"("raw_spans":[],)" + empty_paint_members + "}");

    std::string first_span = default_span_text;
    first_span.replace(first_span.find(R"("text":"")"), 9, R"("text":"first")");
    EXPECT_EQ(compact(presentation, true), "{" + empty_members_before_raw_spans + R"("raw_spans":[)" + first_span +
                                               "," + default_span_text + "]," + empty_paint_members + "}");
}

TEST(JsonPresentation, DenseOverlaysWriteSetSlotsInNodeOrder) {
    core::DenseOverlay<std::uint64_t> pages;
    ASSERT_TRUE(pages.set(10, 2).ok());
    ASSERT_TRUE(pages.set(0, 0).ok());
    ASSERT_TRUE(pages.set(9, 1).ok());
    EXPECT_EQ(compact_overlay(pages), R"({"0":0,"9":1,"10":2})");

    core::DenseOverlay<core::BoundingBox> geometry;
    EXPECT_EQ(compact_overlay(geometry), "{}");
    ASSERT_TRUE(geometry.set(3, {0, 0, 612, 792}).ok());
    EXPECT_EQ(compact_overlay(geometry), R"({"3":{"x_min":0.0,"y_min":0.0,"x_max":612.0,"y_max":792.0}})");
}

TEST(JsonPresentation, SparseOverlaysWriteEntriesInNumericNodeOrder) {
    core::SparseOverlay<core::LayoutInfo> few;
    EXPECT_EQ(compact_overlay(few), "{}");
    for (core::NodeId id : {100, 2, 30})
        ASSERT_TRUE(few.set(id, core::LayoutInfo{}).ok());
    const std::string info = R"({"mode":"flow","direction":null,"gap":null,"padding":null,"wrap":false})";
    EXPECT_EQ(compact_overlay(few), R"({"2":)" + info + R"(,"30":)" + info + R"(,"100":)" + info + "}");

    // More than twenty entries, inserted out of order, with keys of one to
    // three digits so a textual order would differ from the numeric one.
    core::SparseOverlay<std::vector<core::ColumnSpec>> many;
    std::string expected = "{";
    for (core::NodeId id = 0; id < 25; ++id) {
        ASSERT_TRUE(many.set((id * 7 % 25) * 9, {}).ok());
        expected += (id == 0 ? "\"" : ",\"") + std::to_string(id * 9) + "\":[]";
    }
    expected += "}";
    EXPECT_EQ(compact_overlay(many), expected);
}

TEST(JsonPresentation, OverlayRecordsWriteEveryKey) {
    core::SparseOverlay<core::TextStyling> styling;
    ASSERT_TRUE(styling.set(1, {}).ok());
    ASSERT_TRUE(styling.set(2, {"Serif \"Bold\"", 11.5, core::Color{1, 2, 3}, core::Color{255, 255, 0}, -0.25}).ok());

    core::SparseOverlay<core::BlockLayout> layout;
    ASSERT_TRUE(layout.set(4, {}).ok());
    ASSERT_TRUE(layout.set(5, {core::Alignment::Justify, 36, 0, 6, 12, core::Color{9, 9, 9}}).ok());

    core::SparseOverlay<std::vector<core::ColumnSpec>> columns;
    ASSERT_TRUE(columns.set(7, {{}, {120.5, core::Alignment::Center}}).ok());

    core::SparseOverlay<core::LayoutInfo> info;
    ASSERT_TRUE(info.set(8, {core::LayoutMode::Absolute, std::nullopt, std::nullopt, std::nullopt, true}).ok());
    ASSERT_TRUE(info.set(9, {core::LayoutMode::FlexColumn, core::LayoutDirection::TopToBottom, 4,
                             core::Insets{1, 2, 3, 4}, false})
                    .ok());

    struct Case {
        std::string name;
        std::string actual;
        std::string expected;
    };
    const Case cases[] = {
        {"text styling", compact_overlay(styling),
         R"({"1":{"font_name":null,"font_size":null,"color":null,"background_color":null,"letter_spacing":null},)"
         R"("2":{"font_name":"Serif \"Bold\"","font_size":11.5,"color":{"r":1,"g":2,"b":3},)"
         R"("background_color":{"r":255,"g":255,"b":0},"letter_spacing":-0.25}})"},
        {"block layout", compact_overlay(layout),
         R"({"4":{"alignment":null,"indent_left":null,"indent_right":null,"space_before":null,"space_after":null,)"
         R"("background_color":null},"5":{"alignment":"justify","indent_left":36.0,"indent_right":0.0,)"
         R"("space_before":6.0,"space_after":12.0,"background_color":{"r":9,"g":9,"b":9}}})"},
        {"column specs", compact_overlay(columns),
         R"({"7":[{"width":null,"alignment":null},{"width":120.5,"alignment":"center"}]})"},
        {"layout info", compact_overlay(info),
         R"({"8":{"mode":"absolute","direction":null,"gap":null,"padding":null,"wrap":true},)"
         R"("9":{"mode":"flex_column","direction":"top_to_bottom","gap":4.0,)"
         R"("padding":{"top":1.0,"right":2.0,"bottom":3.0,"left":4.0},"wrap":false}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(JsonPresentation, LayoutEnumerationTexts) {
    struct Case {
        std::string_view actual;
        std::string_view expected;
    };
    const Case cases[] = {
        {layout_mode_json_text(core::LayoutMode::Flow), "flow"},
        {layout_mode_json_text(core::LayoutMode::FlexRow), "flex_row"},
        {layout_mode_json_text(core::LayoutMode::FlexColumn), "flex_column"},
        {layout_mode_json_text(core::LayoutMode::Grid), "grid"},
        {layout_mode_json_text(core::LayoutMode::Absolute), "absolute"},
        {layout_direction_json_text(core::LayoutDirection::LeftToRight), "left_to_right"},
        {layout_direction_json_text(core::LayoutDirection::RightToLeft), "right_to_left"},
        {layout_direction_json_text(core::LayoutDirection::TopToBottom), "top_to_bottom"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(JsonPresentation, PagesWriteFloatsWithAFractionAndRotationAsAnInteger) {
    std::string text = json_text([](JsonWriter& json) {
        write_page_def_json(json, core::PageDef{4, 612, 792.5, 270, -18, 0});
    });
    EXPECT_EQ(text, R"({"index":4,"width":612.0,"height":792.5,"rotation":270,"origin_x":-18.0,"origin_y":0.0})");
}

TEST(JsonPresentation, RawSpanGlyphData) {
    struct Case {
        std::string name;
        core::RawSpan span;
        std::string expected;
    };
    const Case cases[] = {
        {"no glyph data", core::RawSpan{}, default_span_text},
        {"non-finite advance keeps the array length", make<core::RawSpan>([](auto& span) {
             span.text = "a\tb";
             span.glyphs = core::GlyphLists(
                 core::SpanGlyphs{.char_advances = std::vector<double>{0.5, nan, 0.25},
                                  .char_codes = std::vector<std::uint8_t>{97, 9, 255},
                                  .char_gids = std::vector<std::uint16_t>{0, 65535, 12},
                                  .glyph_bboxes = std::vector<core::BoundingBox>{{1, 2, 3, 4}}});
             span.advance_scale = 0.001;
             span.rotation = 90;
         }),
         R"({"text":"a\tb","bbox":{"x_min":0.0,"y_min":0.0,"x_max":0.0,"y_max":0.0},"page_index":0,"font_name":null,)"
         R"("font_size":null,"is_bold":false,"is_italic":false,"color":null,"letter_spacing":null,)"
         R"("is_superscript":false,"is_subscript":false,"char_advances":[0.5,null,0.25],"advance_scale":0.001,)"
         R"("char_codes":[97,9,255],"char_gids":[0,65535,12],)"
         R"("glyph_bboxes":[{"x_min":1.0,"y_min":2.0,"x_max":3.0,"y_max":4.0}],"rotation":90.0,"z_index":0,)"
         R"("font_id":null,"font_resolution":{"status":"Exact"},"active_clips":[],"active_soft_masks":[]})"},
        {"empty glyph lists stay arrays", make<core::RawSpan>([](auto& span) {
             span.glyphs = core::GlyphLists(core::SpanGlyphs{.char_advances = std::vector<double>{},
                                                              .char_codes = std::vector<std::uint8_t>{},
                                                              .char_gids = std::vector<std::uint16_t>{},
                                                              .glyph_bboxes = std::vector<core::BoundingBox>{}});
         }),
         R"({"text":"","bbox":{"x_min":0.0,"y_min":0.0,"x_max":0.0,"y_max":0.0},"page_index":0,"font_name":null,)"
         R"("font_size":null,"is_bold":false,"is_italic":false,"color":null,"letter_spacing":null,)"
         R"("is_superscript":false,"is_subscript":false,"char_advances":[],"advance_scale":1.0,"char_codes":[],)"
         R"("char_gids":[],"glyph_bboxes":[],"rotation":0.0,"z_index":0,"font_id":null,)"
         R"("font_resolution":{"status":"Exact"},"active_clips":[],"active_soft_masks":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compact(c.span), c.expected);
    }
}

// One of every member kind: both dense and all four sparse overlays, a raw
// span with every optional field and one with none, and every paint variant.
core::Presentation full_presentation() {
    core::Presentation p;
    p.pages = {{0, 612, 792, 0, 0, 0}, {1, 595.5, 842, 90, 10, -5.25}};
    // The identifiers are far below the overlays' limit, so no set can fail.
    (void)p.page_assignments.set(0, 0);
    (void)p.page_assignments.set(2, 0);
    (void)p.page_assignments.set(10, 1);
    (void)p.geometry.set(2, {72, 700, 540, 720.5});
    (void)p.geometry.set(10, {72, 100, 300, 112});
    (void)p.text_styling.set(12, {"Sans", 10, core::Color{0, 0, 128}, std::nullopt, 0.5});
    (void)p.text_styling.set(3, {});
    (void)p.block_layout.set(
        2, {core::Alignment::Right, 18, std::nullopt, 6, std::nullopt, core::Color{240, 240, 240}});
    (void)p.column_specs.set(5, {{144, core::Alignment::Left}, {std::nullopt, std::nullopt}});
    (void)p.column_specs.set(4, {});
    (void)p.layout_info.set(1, {core::LayoutMode::Grid, core::LayoutDirection::RightToLeft, 8, core::Insets{1, 2, 3, 4},
                                true});
    (void)p.layout_info.set(6, {});

    const core::ClipPath clip{{{{0, 0}, {612, 0}, {612, 792}}}, core::ClipFillRule::EvenOdd};
    const core::SoftMask mask{core::SoftMaskSubtype::Alpha, {0, 255}, 2, 1, core::BoundingBox{0, 0, 2, 1}, 128};
    p.raw_spans.push_back(make<core::RawSpan>([&](auto& span) {
        span.text = "Hé\"llo/";
        span.bbox = core::BoundingBox{72, 700, 110.25, 712};
        span.page_index = 0;
        span.font_name = core::SharedName("Sans-Bold");
        span.font_size = 12;
        span.is_bold = true;
        span.is_italic = true;
        span.color = core::Color{200, 0, 0};
        span.letter_spacing = 0.1;
        span.is_superscript = true;
        span.is_subscript = false;
        span.glyphs = core::GlyphLists(core::SpanGlyphs{
            .char_advances = std::vector<double>{6, nan},
            .char_codes = std::vector<std::uint8_t>{72, 233},
            .char_gids = std::vector<std::uint16_t>{43, 1000},
            .glyph_bboxes = std::vector<core::BoundingBox>{{72, 700, 78, 712}, {78, 700, 84, 712}}});
        span.advance_scale = 0.012;
        span.rotation = -90;
        span.z_index = 3;
        span.font_id = core::SharedName("F1");
        span.font_resolution = core::SharedValue(core::FontResolution{core::SubstitutedFont{
            "Sans-Bold", "Fallback Sans", core::FallbackReason{core::EmbeddedCorrupt{"bad glyf"}}}});
        span.active_clips = {clip};
        span.active_soft_masks = {mask};
    }));
    p.raw_spans.push_back(core::RawSpan{});

    p.shapes.push_back(make<core::PositionedShape>([](auto& shape) {
        shape.kind = {core::LineShape{0, 0, 100, 0}};
        shape.stroked = true;
        shape.line_width = 0.5;
        shape.stroke_color = core::Color{0, 0, 0};
        shape.z_index = 1;
    }));
    p.shapes.push_back(core::PositionedShape{0, {core::RectShape{10, 20, 30, 40}}, false, true, 0, std::nullopt,
                                             core::Color{255, 0, 0}, 2, 128, 255, {clip}, {mask}});
    p.shapes.push_back(make<core::PositionedShape>([](auto& shape) {
        shape.page_index = 1;
        shape.kind = {core::PolygonShape{{{{0, 0}, {10, 0}, {5, 8}}}, core::FillRule::EvenOdd}};
        shape.filled = true;
        shape.z_index = 3;
    }));
    p.image_placements.push_back(core::ImagePlacement{0, core::BoundingBox{0, 0, 100, 50}, 0, 2, 1, "DeviceRGB", 4,
                                                      false, core::Color{0, 0, 0}, std::vector<std::uint8_t>{255, 0},
                                                      2, 1, core::Transform{100, 0, 0, 50, 0, 0}});
    p.image_placements.push_back(make<core::ImagePlacement>([](auto& placement) {
        placement.page_index = 1;
        placement.asset_index = 7;
        placement.is_mask = true;
        placement.mask_color = {0, 128, 255};
    }));
    p.paint_paths.push_back(core::PaintPath{
        0,
        {{core::MoveTo{0, 0}}, {core::LineTo{10, 0}}, {core::CurveTo{12, 0, 12, 5, 10, 5}}, {core::ClosePath{}}},
        core::FillRule::NonZeroWinding,
        core::Color{0, 255, 0},
        255,
        core::StrokeStyle{0.1f, core::LineCap::Round, core::LineJoin::Bevel, 4, {2, 1}, 0.5f, core::Color{1, 1, 1},
                          200},
        core::Transform{1, 0, 0, -1, 0, 792},
        5,
    });
    p.shadings.push_back(core::PaintShading{
        0, {core::AxialShading{0, 0, 1, 0, {{255, 0, 0}, {0, 0, 255}}, true, false}}, core::Transform{}, 255, 6});
    p.shadings.push_back(core::PaintShading{
        0, {core::RadialShading{5, 5, 0, 5, 5, 10, {{0, 0, 0}}, false, true}}, core::Transform{}, 64, 7});
    p.shadings.push_back(core::PaintShading{1, {core::UnsupportedShading{6}}, core::Transform{}, 255, 8});
    p.patterns.push_back(core::PaintPattern{0, "P0", {0, 0, 4, 4}, 4, 4, core::Transform{}, {'f'}, core::Transform{},
                                            255, 9, {{{0, 0}, {4, 0}, {4, 4}}}, core::FillRule::NonZeroWinding,
                                            core::Color{128, 128, 128}});
    return p;
}

TEST(JsonPresentation, FullLayerGolden) {
    const core::Presentation presentation = full_presentation();
    auto write = [&](JsonWriter& json) { write_presentation_json(json, presentation, true); };
    const std::string pretty = json_text(write, JsonStyle::Pretty);
    const std::string compact_text = json_text(write, JsonStyle::Compact);
    testing::expect_golden("presentation_full_pretty.json", pretty);
    testing::expect_golden("presentation_full_compact.json", compact_text);
    EXPECT_EQ(without_layout(pretty), compact_text);
}

}  // namespace
}  // namespace zarn::app
