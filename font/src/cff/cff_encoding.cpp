/*
 * Works out which glyph name each of the 256 codes has in a CFF program's encoding. The program is
 * parsed first, and its encoding offset then decides between a predefined table (0 or 1) and a
 * table inside the program. Both routes fill the same array of optional names, which is finally
 * turned into pairs in code order.
 */
#include "font/src/cff/cff_encoding.h"

#include "core/src/byte_reader.h"
#include "font/src/cff/cff_font.h"
#include "font/src/cff/cff_lookup.h"
#include "font/src/cff_standard_strings.h"
#include "font/src/tables/cff_encodings_data.h"

#include <array>
#include <string_view>

namespace zarn::font {
namespace {

using CodeNames = std::array<std::optional<std::string_view>, 256>;

// Format 0 (a code per glyph from glyph 1) or 1 (ranges of codes for
// consecutive glyphs from glyph 1), then the supplements; false for another
// format. A table cut off by the end gives what was read before the cut.
bool read_own_encoding(const CffFont& font, std::span<const std::uint8_t> table, CodeNames& names) {
    core::ByteReader in(table);
    std::uint8_t format = in.u8();
    // Codes past 255 and glyphs without a name are passed over, so a slot filled earlier keeps its
    // name.
    auto name_glyph = [&](std::uint32_t code, std::size_t glyph) {
        if (code < 256 && glyph < 0x10000)
            if (auto name = cff_glyph_name(font, std::uint16_t(glyph)))
                names[code] = *name;
    };
    // The top bit only announces supplements; the low seven bits are the format.
    switch (format & 0x7f) {
    case 0: {
        std::uint8_t count = in.u8();
        for (std::size_t i = 0; i < count && in.remaining() >= 1; ++i)
            name_glyph(in.u8(), i + 1);
        break;
    }
    case 1: {
        std::uint8_t ranges = in.u8();
        std::size_t glyph = 1;
        for (std::size_t r = 0; r < ranges && in.remaining() >= 2; ++r) {
            std::uint32_t first = in.u8();
            std::uint32_t left = in.u8();
            // `left` leaves out the first code, so first 65 with left 2 names codes 65, 66 and 67.
            // The glyph advances for dropped codes too: first 250 with left 10 uses eleven glyphs
            // but names codes 250 to 255.
            for (std::uint32_t k = 0; k <= left; ++k)
                name_glyph(first + k, glyph++);
        }
        break;
    }
    default:
        return false;
    }
    if (format & 0x80) {
        std::uint8_t count = in.u8();
        // Each supplement takes three bytes, a code and a string identifier. They are read after
        // the main table, so that their names replace the ones it gave.
        for (std::size_t i = 0; i < count && in.remaining() >= 3; ++i) {
            std::uint8_t code = in.u8();
            if (auto name = cff_string_for_sid(font, in.u16_be()))
                names[code] = *name;
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<CodeGlyphName>> cff_program_encoding(std::span<const std::uint8_t> program) {
    auto parsed = parse_cff(program);
    if (!parsed.ok() || parsed.value().is_cid)
        return std::nullopt;
    const CffFont& font = parsed.value();

    CodeNames names;
    if (font.encoding_offset <= 1) {
        const auto& sids = font.encoding_offset == 0 ? tables::cff_standard_encoding : tables::cff_expert_encoding;
        for (std::size_t code = 0; code < 256; ++code) {
            // Identifier 0 is .notdef, taken here as a code the encoding leaves empty.
            if (sids[code] != 0)
                names[code] = cff_standard_string(sids[code]);
        }
    } else if (font.encoding_offset >= program.size() || !read_own_encoding(font, program.subspan(font.encoding_offset), names)) {
        return std::nullopt;
    }

    // The names may be views into the parsed font, which is destroyed on return, so each is copied
    // into a string of its own.
    std::vector<CodeGlyphName> pairs;
    for (std::size_t code = 0; code < 256; ++code) {
        if (names[code])
            pairs.push_back({std::uint8_t(code), std::string(*names[code])});
    }
    return pairs;
}

}  // namespace zarn::font
