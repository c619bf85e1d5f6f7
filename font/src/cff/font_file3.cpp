/*
 * Strips the OpenType wrapper, when the first four bytes show one, and hands the bare CFF bytes to
 * parse_cff.
 */
#include "font/src/cff/font_file3.h"

#include "font/src/ttf/truetype_font.h"

#include <algorithm>
#include <array>

namespace zarn::font {

std::span<const std::uint8_t> font_file3_cff(std::span<const std::uint8_t> program) {
    static constexpr std::array<std::uint8_t, 4> opentype{'O', 'T', 'T', 'O'};
    // The size test comes first because std::equal reads four bytes of program.
    if (program.size() >= opentype.size() && std::equal(opentype.begin(), opentype.end(), program.begin()))
        return sfnt_table_view(program, "CFF ");
    return program;
}

core::Result<CffFont> parse_font_file3(std::span<const std::uint8_t> program) {
    return parse_cff(font_file3_cff(program));
}

}  // namespace zarn::font
