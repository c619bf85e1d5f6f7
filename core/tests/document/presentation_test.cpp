#include "core/src/document/presentation.h"

#include "core/src/document/paint.h"

#include <gtest/gtest.h>

#include <variant>

namespace zarn::core {
namespace {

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
    const Transform identity{1, 0, 0, 1, 0, 0};
    PositionedShape shape;
    PaintPath path;
    PaintShading shading;
    PaintPattern pattern;
    ImagePlacement placement;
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

}  // namespace
}  // namespace zarn::core
