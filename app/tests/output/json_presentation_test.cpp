/*
 * Compares the exact JSON text of a document's presentation layer, meaning its pages, per-node
 * overlays, raw text spans and the object that holds them, with literals. Small tests render one
 * record or overlay through a helper, and several build their expectation from shared default
 * fragments declared ahead of them. The last test writes a filled presentation in both styles and
 * checks each against a golden file. Reducing pretty text to its tokens lets the two styles be
 * compared with each other.
 */
#include "app/src/output/json_presentation.h"

#include "app/tests/output/full_document.h"
#include "app/tests/output/golden.h"
#include "app/tests/output/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zarn::app {
namespace json_presentation_test {

using testing::json_text;
using testing::make;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

std::string compact(const core::Presentation& presentation, bool include_raw_spans) {
    return json_text([&](JsonWriter& json) { write_presentation_json(json, presentation, include_raw_spans); });
}
template <class Overlay>
std::string compact_overlay(const Overlay& overlay) {
    return json_text([&](JsonWriter& json) {
        // Chosen at compile time: an overlay type that has slot_count() goes to the dense writer,
        // other types to the sparse one. The branch not taken is not instantiated, so neither
        // writer has to accept both kinds.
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
            // The escape has to be tested before the quote. In a\"b the backslash sets the flag
            // and the quote after it is copied without ending the string; in a\\" the second
            // backslash clears the flag, so the quote does end it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        // Other whitespace is kept, so a tab or carriage return between tokens makes the
        // comparison with the compact text fail.
        if (c == ' ' || c == '\n')
            continue;
        if (c == '"')
            in_string = true;
        out += c;
    }
    return out;
}

// Seven members with a trailing comma, so a test can append raw_spans and the five paint members
// to get the thirteen-member object. Pages form an array, while the overlays are objects keyed by
// node.
const std::string empty_members_before_raw_spans =
    R"("pages":[],"page_assignments":{},"geometry":{},"text_styling":{},"block_layout":{},)"
    R"("column_specs":{},"layout_info":{},)";
const std::string empty_paint_members =
    R"("shapes":[],"image_placements":[],"paint_paths":[],"shadings":[],"patterns":[])";

// The text of a default span, which other tests build on: one patches its text member, another
// expects it unchanged. A member added to the span writer has to be added here and in the literals
// of RawSpanGlyphData.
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

    // Without the request the raw_spans key stays, with an empty array, so the set of keys does
    // not depend on the flag.
    EXPECT_EQ(compact(presentation, false),
              "{" + empty_members_before_raw_spans + R"("raw_spans":[],)" + empty_paint_members + "}");

    std::string first_span = default_span_text;
    // 9 is the length of "text":"" with its quotes and colon. If that fragment is no longer in the
    // default text, find gives npos and replace throws std::out_of_range.
    first_span.replace(first_span.find(R"("text":"")"), 9, R"("text":"first")");
    EXPECT_EQ(compact(presentation, true), "{" + empty_members_before_raw_spans + R"("raw_spans":[)" + first_span +
                                               "," + default_span_text + "]," + empty_paint_members + "}");
}

TEST(JsonPresentation, DenseOverlaysWriteSetSlotsInNodeOrder) {
    core::DenseOverlay<std::uint64_t> pages;
    // Set out of order on purpose; slots 1 to 8 stay unset and are left out. The value 0 at node 0
    // is written, so a stored zero is not taken for an unset slot.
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
    // As text these keys would sort 100, 2, 30; the expected order is 2, 30, 100.
    for (core::NodeId id : {100, 2, 30})
        ASSERT_TRUE(few.set(id, core::LayoutInfo{}).ok());
    const std::string info = R"({"mode":"flow","direction":null,"gap":null,"padding":null,"wrap":false})";
    EXPECT_EQ(compact_overlay(few), R"({"2":)" + info + R"(,"30":)" + info + R"(,"100":)" + info + "}");

    // More than twenty entries, inserted out of order, with keys of one to
    // three digits so a textual order would differ from the numeric one.
    core::SparseOverlay<std::vector<core::ColumnSpec>> many;
    std::string expected = "{";
    for (core::NodeId id = 0; id < 25; ++id) {
        // 7 and 25 share no factor, so id * 7 % 25 takes each value from 0 to 24 once, out of
        // order: ids 0 to 4 give keys 0, 63, 126, 189, 27. The expected text is built in ascending
        // order.
        ASSERT_TRUE(many.set((id * 7 % 25) * 9, {}).ok());
        expected += (id == 0 ? "\"" : ",\"") + std::to_string(id * 9) + "\":[]";
    }
    expected += "}";
    EXPECT_EQ(compact_overlay(many), expected);
}

TEST(JsonPresentation, OverlayRecordsWriteEveryKey) {
    core::TextStylingOverlay styling;
    // The first record is left at its defaults to show its keys written as null; the second fills
    // each of them.
    ASSERT_TRUE(styling.set(1, {}).ok());
    ASSERT_TRUE(styling.set(2, {"Serif \"Bold\"", 11.5, core::Color{1, 2, 3}, core::Color{255, 255, 0}, -0.25}).ok());

    core::SparseOverlay<core::BlockLayout> layout;
    ASSERT_TRUE(layout.set(4, {}).ok());
    // The 0 for indent_right is a set value and gives 0.0, not null.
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

// A styling kept once for many nodes is written for each of them, its
// text made once: nodes that take turns among more stylings than the writer
// remembers, and stylings that differ only in a late member, must each
// still come out with their own.
TEST(JsonPresentation, SharedStylingsComeOutForEveryNode) {
    core::TextStylingOverlay styling;
    std::string expected = "{";
    for (core::NodeId id = 0; id < 60; ++id) {
        // Runs 0, 7, 14, 1 and so on, returning to a styling after 20 nodes, so each of the 20 is
        // used by three nodes and neighbours do not share one.
        const int which = int(id * 7 % 20);
        // Sizes 0 and -0 write differently, so the overlay keeps both.
        const double size = which == 19 ? -0.0 : which;
        // Stylings 9 and 19 share the font F9 and a letter spacing of 1 and differ in size, 9
        // against -0, so matching on the font name is not enough.
        ASSERT_TRUE(styling.set(id, {"F" + std::to_string(which % 10), size, std::nullopt, std::nullopt,
                                     which % 10 == 9 ? std::optional<double>(1) : std::nullopt})
                        .ok());
        expected += (id == 0 ? "\"" : ",\"") + std::to_string(id) + R"(":{"font_name":"F)" +
                    std::to_string(which % 10) + R"(","font_size":)" +
                    (which == 19 ? std::string("-0.0") : std::to_string(which) + ".0") +
                    R"(,"color":null,"background_color":null,"letter_spacing":)" +
                    (which % 10 == 9 ? "1.0" : "null") + "}";
    }
    expected += "}";
    EXPECT_EQ(compact_overlay(styling), expected);

    // Pretty, inside two containers: each styling's lines are indented as
    // the node's depth puts them.
    const std::string pretty = json_text(
        [&](JsonWriter& json) {
            // The extra array moves the overlay one level in: node keys stand at four spaces and
            // their members at six, which the checks below look for.
            json.begin_array();
            write_sparse_overlay_json(json, styling);
            json.end_array();
        },
        JsonStyle::Pretty);
    EXPECT_EQ(without_layout(pretty), "[" + expected + "]");
    // 59 * 7 % 20 is 13, hence font F3 and, in the next check, a null letter spacing. Node 59 is
    // the last, so the closing marks of the overlay and the array follow its own.
    EXPECT_NE(pretty.find("\n    \"59\": {\n      \"font_name\": \"F3\",\n"), std::string::npos) << pretty;
    EXPECT_NE(pretty.find("\n      \"letter_spacing\": null\n    }\n  }\n]"), std::string::npos) << pretty;
}

TEST(JsonPresentation, LayoutEnumerationTexts) {
    struct Case {
        std::string_view actual;
        std::string_view expected;
    };
    // Called directly because the overlay records above do not use some of these values, such as
    // grid and right_to_left.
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
    // Width 612 is written 612.0 but rotation 270 has no fraction; a raw span's rotation does, so
    // 90 gives 90.0 there. The page has no name, so no name key follows.
    std::string text = json_text([](JsonWriter& json) {
        write_page_def_json(json, core::PageDef{4, 612, 792.5, 270, -18, 0});
    });
    EXPECT_EQ(text, R"({"index":4,"width":612.0,"height":792.5,"rotation":270,"origin_x":-18.0,"origin_y":0.0})");
}

// A sheet's name is the last key, written only when the page has one, so an
// unnamed page (PDF, slide) keeps the form above.
TEST(JsonPresentation, PageNameOnlyWhenPresent) {
    struct Case {
        std::optional<std::string> name;
        std::string expected;
    };
    const std::string fixed = R"({"index":1,"width":0.0,"height":0.0,"rotation":0,"origin_x":0.0,"origin_y":0.0)";
    const Case cases[] = {
        {std::nullopt, fixed + "}"},
        {"Costs", fixed + R"(,"name":"Costs"})"},
        {"", fixed + R"(,"name":""})"},
        {"Q1 \"final\"\n", fixed + R"(,"name":"Q1 \"final\"\n"})"},
    };
    for (const Case& c : cases) {
        core::PageDef page;
        page.index = 1;
        // An empty name is still a name and is written as "", while nullopt leaves the key out.
        // This differs from members such as font_name, which are written as null when unset.
        page.name = c.name;
        EXPECT_EQ(json_text([&](JsonWriter& json) { write_page_def_json(json, page); }), c.expected);
    }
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
             // The lists differ in length, three advances against one box, and each is written as
             // it stands. NaN becomes null, so the advance after it keeps its index. 65535 is the
             // largest value a uint16_t holds.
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
             // Lists that are set but empty give [], where the default span's unset ones give
             // null, so a reader can tell the two apart.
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

TEST(JsonPresentation, RawSpanInvisibleFlagStaysInMemory) {
    // The flag has no key in the output: the text equals that of a default span, so invisibility
    // cannot be read back from the JSON.
    const auto hidden = make<core::RawSpan>([](auto& span) { span.is_invisible = true; });
    EXPECT_EQ(compact(hidden), default_span_text);
}

TEST(JsonPresentation, FullLayerGolden) {
    const core::Presentation presentation = testing::full_presentation();
    auto write = [&](JsonWriter& json) { write_presentation_json(json, presentation, true); };
    const std::string pretty = json_text(write, JsonStyle::Pretty);
    const std::string compact_text = json_text(write, JsonStyle::Compact);
    testing::expect_golden("presentation_full_pretty.json", pretty);
    testing::expect_golden("presentation_full_compact.json", compact_text);
    // Compares the two fresh texts and not the golden files, so a difference in content between
    // the styles shows even if both goldens were regenerated.
    EXPECT_EQ(without_layout(pretty), compact_text);
}

}  // namespace json_presentation_test
}  // namespace zarn::app
