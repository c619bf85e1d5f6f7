// The simple-glyph record the TrueType hinting machine works on: every point
// of the glyph in order, the raw contour ends, the instructions and the
// metrics the phantom points are placed from. Composites are never hinted.
#pragma once

#include "font/src/ttf/truetype_font.h"
#include "font/src/types/glyph_outline.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zarn::font {

struct HintGlyph {
    std::vector<OutlinePoint> points;       // font units, glyph order, no contour cutting
    std::vector<std::size_t> contour_ends;  // endPtsOfContours as stored
    std::vector<std::uint8_t> instructions;
    std::uint16_t advance_width = 0;        // truetype_advance_width
    std::int16_t left_side_bearing = 0;     // the header's xMin
    std::int16_t x_min = 0;
    std::int16_t y_min = 0;

    bool operator==(const HintGlyph&) const = default;
};

// The simple glyph whose header is at `offset` in 'glyf', with `glyph_id`'s
// advance. None for numberOfContours 0 or below (composites) and for a glyph
// whose ends, instructions, flags or coordinates run past the table.
std::optional<HintGlyph> decode_simple_glyph_for_hinting(const TrueTypeFont& font, std::uint16_t glyph_id,
                                                         std::size_t offset);

// The glyph located through 'loca' and read by the function above; none for
// a missing, empty or composite glyph.
std::optional<HintGlyph> truetype_glyph_for_hinting(const TrueTypeFont& font, std::uint16_t glyph_id);

}  // namespace zarn::font
