// CFF programs of any bytes: parsing never crashes, and a parsed font is
// asked for the outline, advance and name of its first 512 glyphs (a glyph
// may run 100,000 steps, so all 65,535 would be too slow per input), glyphs
// for a spread of characters and names, its hint values and its own
// encoding. An outline always has a contour; a glyph found is in range.
#include "font/src/cff/cff_encoding.h"
#include "font/src/cff/cff_font.h"
#include "font/src/cff/cff_lookup.h"
#include "font/src/cff/type2_charstring.h"
#include "font/src/program_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn::font;
    std::span<const std::uint8_t> program(data, size);
    if (auto encoding = cff_program_encoding(program); encoding && encoding->size() > 256)
        std::abort();
    if (auto characters = program_glyph_characters(program, ProgramKind::FontFile3); characters.size() > 65535)
        std::abort();
    auto parsed = parse_cff(program);
    if (!parsed.ok())
        return 0;
    const CffFont& font = parsed.value();
    std::size_t glyphs = std::min<std::size_t>(font.num_glyphs, 512);
    for (std::size_t g = 0; g < glyphs; ++g) {
        auto glyph = std::uint16_t(g);
        (void)cff_glyph_advance(font, glyph);
        (void)cff_glyph_name(font, glyph);
        if (auto outline = cff_glyph_outline(font, glyph); outline && outline->contours.empty())
            std::abort();
        if (font.is_cid)
            (void)cff_cid_glyph_outline(font, glyph);
    }
    for (char32_t c : {U' ', U'A', U'z', char32_t(0xB5), char32_t(0x3BC), char32_t(0x2212), char32_t(0xFB01),
                       char32_t(0x4E00), char32_t(0x10FFFF)}) {
        if (auto glyph = cff_glyph_for_char(font, c); glyph && *glyph >= font.num_glyphs)
            std::abort();
    }
    for (const char* name : {".notdef", "A", "a.sc", ".x", "fi"}) {
        if (auto glyph = cff_glyph_by_name(font, name); glyph && *glyph >= font.num_glyphs)
            std::abort();
    }
    (void)cff_hint_params(font);
    return 0;
}
