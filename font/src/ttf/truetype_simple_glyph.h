// The body of a simple TrueType glyph: its contour end indices, its
// instructions and its points with the flag-driven coordinate packing
// undone. Shared by the outline reader and the hinting record.
#pragma once

#include "font/src/types/glyph_outline.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarn::font {

// Views into the 'glyf' table the glyph was read from.
struct SimpleGlyphBody {
    std::span<const std::uint8_t> end_points;    // endPtsOfContours, 2 bytes each, as stored
    std::span<const std::uint8_t> instructions;  // the glyph's instruction stream
};

// The glyph's endPtsOfContours entry `index` (of end_points).
inline std::uint16_t simple_glyph_end_point(const SimpleGlyphBody& body, std::size_t index) {
    return std::uint16_t(body.end_points[2 * index] << 8 | body.end_points[2 * index + 1]);
}

// Reads the simple glyph whose 10-byte header starts at `offset` in `glyf`
// and whose numberOfContours is `contour_count` (above 0). `points` is
// replaced by the glyph's n points (n = the last end index + 1), x and y in
// font units, on-curve from flag bit 0; coordinates accumulate in 16 bits
// with wrap-around. None, with `points` unspecified, when the end indices,
// the instructions, the flags or either coordinate list run past the table.
// Allocates only `points` (reserved once), so a caller that keeps the vector
// decodes glyph after glyph without allocating.
std::optional<SimpleGlyphBody> read_simple_glyph(std::span<const std::uint8_t> glyf, std::size_t offset,
                                                 std::uint16_t contour_count, std::vector<OutlinePoint>& points);

}  // namespace zarn::font
