/*
 * Builds a list with one identifier per glyph from a charset table in format 0, 1 or 2. The list
 * starts out filled with cff_charset_none, so each early return or cut-off table leaves the glyphs
 * not reached marked as having no identifier.
 */
#include "font/src/cff/cff_charset.h"

#include "core/src/byte_reader.h"

#include <algorithm>

namespace zarn::font {

std::vector<std::uint32_t> read_cff_charset(std::span<const std::uint8_t> data, std::size_t offset,
                                            std::size_t glyph_count) {
    std::vector<std::uint32_t> ids(glyph_count, cff_charset_none);
    if (glyph_count == 0)
        return ids;
    ids[0] = 0;
    if (glyph_count < 2)
        return ids;
    if (offset <= 2) {
        constexpr std::size_t iso_adobe_last = 228;
        for (std::size_t g = 1; g < std::min(glyph_count, iso_adobe_last + 1); ++g)
            ids[g] = std::uint32_t(g);
        return ids;
    }
    if (offset >= data.size())
        return ids;

    core::ByteReader in(data);
    in.seek(offset);
    std::uint8_t format = in.u8();
    std::size_t glyph = 1;
    if (format == 0) {
        for (; glyph < glyph_count && in.remaining() >= 2; ++glyph)
            ids[glyph] = in.u16_be();
    } else if (format == 1 || format == 2) {
        // Every range names at least one glyph, so this ends within
        // glyph_count rounds.
        std::size_t range_size = format == 1 ? 3 : 4;
        while (glyph < glyph_count && in.remaining() >= range_size) {
            std::uint32_t first = in.u16_be();
            std::uint32_t left = format == 1 ? in.u8() : in.u16_be();
            // The count in a range leaves out its first glyph, hence `<=`: first 100 with left 2
            // gives 100, 101 and 102 to three glyphs. The second test stops a range that runs past
            // the last glyph.
            for (std::uint32_t k = 0; k <= left && glyph < glyph_count; ++k)
                ids[glyph++] = first + k;
        }
    }
    return ids;
}

}  // namespace zarn::font
