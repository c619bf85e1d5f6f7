// JSON form of the paint records of a presentation layer: shapes, image
// placements, paint paths, shadings and patterns, with their clip paths, soft
// masks, stroke styles and path segments. Every field is always written, an
// absent one as null. Tagged unions are written externally tagged
// ({"Rect": {...}}), a variant without fields as its bare name ("ClosePath").
// Byte buffers are arrays of integers, one per byte.
//
// The writers only append through the JsonWriter; a sink failure is kept
// there and reported when the caller finishes its output.
#pragma once

#include "app/src/output/json_writer.h"
#include "core/src/document/paint.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarn::app {

void write_positioned_shape_json(JsonWriter& json, const core::PositionedShape& shape);
void write_image_placement_json(JsonWriter& json, const core::ImagePlacement& placement);
void write_paint_path_json(JsonWriter& json, const core::PaintPath& path);
void write_paint_shading_json(JsonWriter& json, const core::PaintShading& shading);
void write_paint_pattern_json(JsonWriter& json, const core::PaintPattern& pattern);

void write_path_shape_json(JsonWriter& json, const core::PathShape& shape);
void write_path_segment_json(JsonWriter& json, const core::PathSegment& segment);
void write_shading_kind_json(JsonWriter& json, const core::ShadingKind& kind);
void write_stroke_style_json(JsonWriter& json, const core::StrokeStyle& stroke);
void write_clip_path_json(JsonWriter& json, const core::ClipPath& clip);
void write_soft_mask_json(JsonWriter& json, const core::SoftMask& mask);

// Arrays shared with the raw spans of the presentation writer.
void write_clip_paths_json(JsonWriter& json, const std::vector<core::ClipPath>& clips);
void write_soft_masks_json(JsonWriter& json, const std::vector<core::SoftMask>& masks);
// [a, b, c, d, e, f].
void write_transform_json(JsonWriter& json, const core::Transform& transform);
// An array of subpaths, each an array of [x, y] points.
void write_subpaths_json(JsonWriter& json, const std::vector<core::Subpath>& subpaths);
// One integer from 0 to 255 per byte; [] when empty.
void write_byte_array_json(JsonWriter& json, std::span<const std::uint8_t> bytes);

std::string_view fill_rule_json_text(core::FillRule rule);
std::string_view clip_fill_rule_json_text(core::ClipFillRule rule);
std::string_view line_cap_json_text(core::LineCap cap);
std::string_view line_join_json_text(core::LineJoin join);
std::string_view soft_mask_subtype_json_text(core::SoftMaskSubtype subtype);

}  // namespace zarn::app
