// JSON form of the shared value records: boxes, colours, alignment, image
// formats and font resolution.
#pragma once

#include "app/src/output/json_writer.h"
#include "core/src/values.h"

#include <cstdint>
#include <string_view>

namespace zarn::app {

void write_bounding_box_json(JsonWriter& json, const core::BoundingBox& box);
// The box as the member of the number key `key` (a node's, in an overlay).
void write_bounding_box_member_json(JsonWriter& json, std::uint64_t key, const core::BoundingBox& box);
void write_color_json(JsonWriter& json, const core::Color& color);
void write_font_resolution_json(JsonWriter& json, const core::FontResolution& resolution);
void write_fallback_reason_json(JsonWriter& json, const core::FallbackReason& reason);
std::string_view alignment_json_text(core::Alignment alignment);
std::string_view image_format_json_text(core::ImageFormat format);

}  // namespace zarn::app
