/*
 * Checks the starting values of the presentation records and when two text stylings may share one
 * stored copy. The defaults matter because a record that is only partly filled in must still paint
 * opaque and in place. The sharing test sets two stylings on nodes 1 and 2 of a
 * TextStylingOverlay, then looks at the number kept and at what node 2 reads back.
 */
#include "core/src/document/presentation.h"

#include "core/src/document/paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

namespace zarn::core {
namespace presentation_test {

TEST(PresentationDefaults, RawSpanHasUnitAdvanceScaleAndExactFont) {
    RawSpan span;
    EXPECT_EQ(span.advance_scale, 1.0);
    EXPECT_TRUE(std::holds_alternative<ExactFont>(span.font_resolution->value));
    // Writers emit null for absent glyph data and [] for the clip lists.
    EXPECT_EQ(span.glyphs.unpacked(), core::SpanGlyphs{});
    EXPECT_TRUE(span.glyphs.empty());
    EXPECT_FALSE(span.font_name->has_value() || span.font_id->has_value() || span.font_size || span.color ||
                 span.letter_spacing);
    EXPECT_TRUE(span.active_clips.empty());
    EXPECT_TRUE(span.active_soft_masks.empty());
}

TEST(PresentationDefaults, NewLayerIsEmpty) {
    Presentation layer;
    EXPECT_TRUE(layer.pages.empty());
    // Both figures are checked because a dense overlay can have slots without values; a new layer
    // must have neither.
    EXPECT_EQ(layer.page_assignments.count(), 0u);
    EXPECT_EQ(layer.page_assignments.slot_count(), 0u);
    EXPECT_EQ(layer.geometry.count(), 0u);
    EXPECT_EQ(layer.geometry.slot_count(), 0u);
    EXPECT_TRUE(layer.text_styling.empty());
    EXPECT_TRUE(layer.block_layout.empty());
    EXPECT_TRUE(layer.column_specs.empty());
    EXPECT_TRUE(layer.layout_info.empty());
    EXPECT_TRUE(layer.raw_spans.empty());
    EXPECT_TRUE(layer.shapes.empty());
    EXPECT_TRUE(layer.image_placements.empty());
    EXPECT_TRUE(layer.paint_paths.empty());
    EXPECT_TRUE(layer.shadings.empty());
    EXPECT_TRUE(layer.patterns.empty());
}

TEST(PresentationDefaults, PaintRecordsStartOpaqueAndUntransformed) {
    // These six numbers map each point to itself. An all-zero transform would instead collapse
    // everything onto one point, so plain zero initialisation is not enough for the records below.
    const Transform identity{1, 0, 0, 1, 0, 0};
    PositionedShape shape;
    PaintPath path;
    PaintShading shading;
    PaintPattern pattern;
    ImagePlacement placement;
    // 255 is the top of the 8-bit alpha range. A default of zero would make a shape vanish
    // wherever its alpha was never set.
    EXPECT_EQ(shape.fill_alpha, 255);
    EXPECT_EQ(shape.stroke_alpha, 255);
    EXPECT_EQ(path.fill_alpha, 255);
    EXPECT_EQ(StrokeStyle().alpha, 255);
    EXPECT_EQ(shading.alpha, 255);
    EXPECT_EQ(pattern.alpha, 255);
    EXPECT_EQ(SoftMask().backdrop_alpha, 255);
    EXPECT_EQ(path.ctm, identity);
    EXPECT_EQ(shading.ctm, identity);
    EXPECT_EQ(pattern.matrix, identity);
    EXPECT_EQ(pattern.ctm_at_paint, identity);
    EXPECT_EQ(placement.ctm, identity);
}

// Stylings kept once for many nodes must still write what each node was
// set: a zero's sign and a NaN's bits reach the JSON writer.
TEST(TextStylingOverlay, StylingsThatWriteDifferentlyAreKeptApart) {
    // A styling with a font name and nothing else, for the cases where an absent field is the
    // point.
    auto named = [](const char* name) {
        return TextStyling{name, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        TextStyling first;
        TextStyling second;
        bool shared;
    };
    // Ordinary == on doubles gives the wrong answer in both directions here: NaN differs from
    // itself, though two identical ones should be shared, and 0.0 equals -0.0, though the two must
    // stay apart. The other rows differ in one field each, including a size that is present on one
    // side only.
    const Case cases[] = {
        {"equal", {"F1", 9.0, Color{1, 2, 3}, std::nullopt, 0.5}, {"F1", 9.0, Color{1, 2, 3}, std::nullopt, 0.5},
         true},
        {"both NaN sized", {"F1", nan, std::nullopt, std::nullopt, std::nullopt},
         {"F1", nan, std::nullopt, std::nullopt, std::nullopt}, true},
        {"zero and negative zero size", {"F1", 0.0, std::nullopt, std::nullopt, std::nullopt},
         {"F1", -0.0, std::nullopt, std::nullopt, std::nullopt}, false},
        {"negative zero spacing", {"F1", 9.0, std::nullopt, std::nullopt, 0.0},
         {"F1", 9.0, std::nullopt, std::nullopt, -0.0}, false},
        {"size and no size", {"F1", 9.0, std::nullopt, std::nullopt, std::nullopt}, named("F1"), false},
        {"font name", named("F1"), named("F2"), false},
        {"highlight", {"F1", 9.0, std::nullopt, Color{255, 255, 0}, std::nullopt},
         {"F1", 9.0, std::nullopt, std::nullopt, std::nullopt}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextStylingOverlay overlay;
        ASSERT_TRUE(overlay.set(1, c.first).ok());
        ASSERT_TRUE(overlay.set(2, c.second).ok());
        EXPECT_EQ(overlay.kept_count(), c.shared ? 1u : 2u);
        // Node 2 is the one to read, since wrongly sharing the first styling would show up as node
        // 2 returning the values of node 1.
        ASSERT_NE(overlay.get(2), nullptr);
        // Presence must match before the next step reads through the optional.
        ASSERT_EQ(overlay.get(2)->font_size.has_value(), c.second.font_size.has_value());
        if (c.second.font_size) {
            // The sign bit is compared because 0.0 == -0.0 holds, so comparing the numbers would
            // hide a lost sign; it also works for the NaN case, where comparing the numbers would
            // fail.
            EXPECT_EQ(std::signbit(*overlay.get(2)->font_size), std::signbit(*c.second.font_size));
        }
        ASSERT_EQ(overlay.get(2)->letter_spacing.has_value(), c.second.letter_spacing.has_value());
        if (c.second.letter_spacing) {
            EXPECT_EQ(std::signbit(*overlay.get(2)->letter_spacing), std::signbit(*c.second.letter_spacing));
        }
        EXPECT_EQ(overlay.get(2)->font_name, c.second.font_name);
        EXPECT_EQ(overlay.get(2)->background_color, c.second.background_color);
    }
}

}  // namespace presentation_test
}  // namespace zarn::core
