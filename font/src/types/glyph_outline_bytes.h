// The byte form of a glyph outline, in which Type 3 outlines travel from the
// PDF conversion to the renderer inside a document's font assets. All
// numbers are little-endian, with no header and no padding:
//
//   u32 contour count N, then N contours, each a u32 point count M and M
//   point records of 17 bytes (f64 x, f64 y, u8 on-curve), then the box as
//   four i16: x_min, y_min, x_max, y_max.
//
// Stem hints are not stored.
#pragma once

#include "font/src/types/glyph_outline.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::font {

using GlyphOutlineBytes = std::vector<std::uint8_t>;

// What a readable byte form may hold; they bound what damaged bytes can make
// the reader allocate.
inline constexpr std::uint32_t max_outline_bytes_contours = 1000;
inline constexpr std::uint32_t max_outline_bytes_points = 10'000;  // per contour

// The byte form of `outline`. The reader's limits are not enforced here: an
// outline beyond them is written but does not read back.
GlyphOutlineBytes serialize_glyph_outline(const GlyphOutline& outline);

// The outline of a byte form, with empty stem lists; none when the bytes are
// cut short, announce more than the limits allow, or lack the box. Bytes
// after the box are ignored. A nonzero on-curve byte reads as on.
std::optional<GlyphOutline> deserialize_glyph_outline(std::span<const std::uint8_t> bytes);

}  // namespace zarn::font
