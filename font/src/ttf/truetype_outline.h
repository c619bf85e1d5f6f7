// Glyph outlines and advances of a parsed TrueType font: glyphs located
// through 'loca', simple glyphs decoded from 'glyf', composite glyphs
// assembled from their components under a depth limit and a work budget.
// Lookups never fail: damaged or truncated data gives no glyph, a skipped
// component or a shortened list, and no read leaves its table.
#pragma once

#include "font/src/ttf/truetype_font.h"
#include "font/src/types/glyph_outline.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::font {

// The offset in 'glyf' of the glyph's header. None for an id at or beyond
// num_glyphs, a 'loca' too short for the id, an empty glyph (equal entries)
// or a start at or beyond the end of 'glyf'.
std::optional<std::size_t> truetype_glyph_offset(const TrueTypeFont& font, std::uint16_t glyph_id);

// The outline of the glyph whose header is at `offset` in 'glyf', reached
// `depth` composite levels below the glyph asked for (none beyond 16). Points
// are in font units, off-curve points are quadratic control points as stored
// (no implied midpoints), both stem lists are empty and the box is the
// glyph's own header box. None for an empty or unreadable glyph, a composite
// that collects no contour, or a glyph tree over its work budget.
std::optional<GlyphOutline> decode_glyf_glyph(const TrueTypeFont& font, std::size_t offset, unsigned depth);

// The points moved to (x · x_scale + x_offset, y · y_scale + y_offset), the
// on-curve flags kept: how a component is placed in its composite.
std::vector<OutlinePoint> transform_component_points(std::span<const OutlinePoint> points, double x_scale,
                                                     double x_offset, double y_scale, double y_offset);

// The glyph's outline (decode_glyf_glyph at depth 0 of the located glyph).
std::optional<GlyphOutline> truetype_glyph_outline(const TrueTypeFont& font, std::uint16_t glyph_id);

// The advance width in font units from 'hmtx'; ids past the long metrics
// take the last long metric's advance. 0 when there are no long metrics or
// 'hmtx' is too short.
std::uint16_t truetype_advance_width(const TrueTypeFont& font, std::uint16_t glyph_id);

// Consecutive byte pairs as big-endian signed 16-bit values; a last odd byte
// is ignored. How the raw 'cvt ' bytes become control values.
std::vector<std::int16_t> read_be_i16_values(std::span<const std::uint8_t> bytes);

}  // namespace zarn::font
