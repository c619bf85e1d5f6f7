/*
 * Gathers what the hinting machine needs from one simple glyph into a record that owns its data.
 * The header is read here, read_simple_glyph decodes the rest, and the advance comes from 'hmtx';
 * lookup by id only adds the 'loca' step in front.
 */
#include "font/src/ttf/truetype_hinting_glyph.h"

#include "font/src/ttf/truetype_outline.h"
#include "font/src/ttf/truetype_simple_glyph.h"

#include "core/src/byte_reader.h"

namespace zarn::font {

std::optional<HintGlyph> decode_simple_glyph_for_hinting(const TrueTypeFont& font, std::uint16_t glyph_id,
                                                         std::size_t offset) {
    std::span<const std::uint8_t> glyf = font.glyf;
    // The offset is compared first so that the subtraction cannot wrap.
    if (offset > glyf.size() || glyf.size() - offset < 10)
        return std::nullopt;
    core::ByteReader header(glyf.subspan(offset, 10));
    std::int16_t contour_count = header.i16_be();
    std::int16_t x_min = header.i16_be();
    std::int16_t y_min = header.i16_be();
    if (contour_count <= 0)
        return std::nullopt;

    HintGlyph glyph;
    auto body = read_simple_glyph(glyf, offset, std::uint16_t(contour_count), glyph.points);
    if (!body)
        return std::nullopt;
    glyph.contour_ends.reserve(std::size_t(contour_count));
    // Ends are copied without checking their order or range against the points; users of the
    // record must expect damaged lists.
    for (std::size_t i = 0; i < std::size_t(contour_count); ++i)
        glyph.contour_ends.push_back(simple_glyph_end_point(*body, i));
    // The body only views 'glyf', so the bytes are copied for the record to outlive the font.
    glyph.instructions.assign(body->instructions.begin(), body->instructions.end());
    glyph.advance_width = truetype_advance_width(font, glyph_id);
    glyph.left_side_bearing = x_min;
    glyph.x_min = x_min;
    glyph.y_min = y_min;
    return glyph;
}

std::optional<HintGlyph> truetype_glyph_for_hinting(const TrueTypeFont& font, std::uint16_t glyph_id) {
    auto offset = truetype_glyph_offset(font, glyph_id);
    if (!offset)
        return std::nullopt;
    return decode_simple_glyph_for_hinting(font, glyph_id, *offset);
}

}  // namespace zarn::font
