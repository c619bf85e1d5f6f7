/*
 * Gets text clues out of an embedded font program by handing its bytes to the reader for its kind.
 * The characters found are listed by glyph id, with 0 for unknown, which is the form
 * glyph_id_tounicode turns into a map. A program that cannot supply them gives an empty result,
 * not an error.
 */
#include "font/src/program_text.h"

#include "font/src/cff/cff_encoding.h"
#include "font/src/cff/font_file3.h"
#include "font/src/font_decode.h"
#include "font/src/glyph_names.h"
#include "font/src/ttf/truetype_glyph_unicodes.h"
#include "font/src/ttf/truetype_program_encoding.h"
#include "font/src/type1_encoding.h"

#include <algorithm>
#include <string>

namespace zarn::font {

std::optional<std::vector<CodeGlyphName>> program_code_names(std::span<const std::uint8_t> program,
                                                             ProgramKind kind) {
    switch (kind) {
    case ProgramKind::FontFile:
        return type1_program_encoding(program);
    case ProgramKind::FontFile2:
        return truetype_program_encoding(program);
    case ProgramKind::FontFile3:
        return cff_program_encoding(font_file3_cff(program));
    case ProgramKind::None:
        break;
    }
    return std::nullopt;
}

std::vector<char32_t> program_glyph_characters(std::span<const std::uint8_t> program, ProgramKind kind) {
    if (kind == ProgramKind::FontFile2)
        return truetype_glyph_unicodes(program);
    if (kind != ProgramKind::FontFile3)
        return {};
    auto font = parse_font_file3(program);
    if (!font.ok() || font.value().is_cid)
        return {};
    const auto& names = font.value().names_by_glyph;
    // Sized by the glyph list and filled with 0, so skipped or unknown names leave a gap and the
    // index stays the glyph id.
    std::vector<char32_t> characters(names.size(), 0);
    for (std::size_t glyph = 0; glyph < names.size(); ++glyph) {
        if (names[glyph].empty())
            continue;
        if (auto character = glyph_name_to_unicode(names[glyph]))
            characters[glyph] = *character;
    }
    return characters;
}

std::optional<ToUnicodeMap> glyph_id_tounicode(std::span<const char32_t> characters) {
    ToUnicodeMap map;
    // Two bytes reach only glyph 65535; a higher id would lose its top bits and collide with a
    // lower one.
    const std::size_t count = std::min<std::size_t>(characters.size(), 0x10000);
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        if (!characters[glyph])
            continue;
        std::string text;
        append_character_text(characters[glyph], text);
        // The key is the glyph id with its high byte first: glyph 0x0123 is stored under the bytes
        // 01 23.
        map.exact.emplace(std::string{char(glyph >> 8), char(glyph & 0xFF)}, std::move(text));
    }
    if (map.exact.empty())
        return std::nullopt;
    return map;
}

}  // namespace zarn::font
