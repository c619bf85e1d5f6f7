// The outline of a Type 3 glyph, whose shape is a small content stream
// rather than a font program: its path operators are followed, everything
// else is passed over, and the points come out in thousandths of an em
// through the font matrix, like those of the other font readers.
#pragma once

#include "core/src/geometry.h"
#include "font/src/types/glyph_outline.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zarn::font {

// What one glyph procedure may build. Past either cap the scan stops as if
// the data ended there, so every outline made here also reads back from its
// byte form; no real glyph comes near them.
inline constexpr std::size_t max_type3_outline_points = 100'000;  // all contours together
// Operands kept; a longer run of numbers keeps its most recent ones, which
// are all that any path operator reads.
inline constexpr std::size_t max_type3_operands = 4096;

// The outline of the decoded glyph procedure `procedure` drawn through
// `font_matrix`, cubic segments written as two off-curve points and the
// on-curve end point. None when the procedure leaves no contour of at least
// two points. Path operators take missing operands as 0; "cm" and every
// other non-path operator only clear the operands; text, images and colour
// are not drawn.
std::optional<GlyphOutline> type3_outline(std::span<const std::uint8_t> procedure, const core::Transform& font_matrix);

}  // namespace zarn::font
