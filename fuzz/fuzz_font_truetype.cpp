// TrueType programs of any bytes: parsing may fail, but every lookup on a
// parsed font (outline, hinting record and advance of the first 4,096
// glyphs, cmap lookups by character and by byte code) must return without a
// read outside its table. The 'post' names, a simple font's code-to-name
// pairs and the per-glyph characters are read from the raw bytes too, and
// must stay within their bounds: names and characters at most one per
// glyph, at most one pair per byte code.
#include "font/src/program_text.h"
#include "font/src/ttf/truetype_cmap.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/ttf/truetype_glyph_unicodes.h"
#include "font/src/ttf/truetype_hinting_glyph.h"
#include "font/src/ttf/truetype_outline.h"
#include "font/src/ttf/truetype_post_names.h"
#include "font/src/ttf/truetype_program_encoding.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zarn::font;
    std::span<const std::uint8_t> program(data, size);

    auto names = truetype_post_glyph_names(program);
    auto unicodes = truetype_glyph_unicodes(program);
    if (names.size() > 65535 || unicodes.size() > 65535)
        std::abort();
    if (auto encoding = truetype_program_encoding(program); encoding && encoding->size() > 256)
        std::abort();
    (void)sfnt_table(program, "CFF ");
    // The text of a composite PDF font built from those characters.
    if (auto map = glyph_id_tounicode(unicodes); map && map->exact.size() > unicodes.size())
        std::abort();
    // The same bytes as a FontFile3 program: an OpenType font's CFF table.
    (void)program_glyph_characters(program, ProgramKind::FontFile3);

    auto parsed = parse_truetype(program);
    if (!parsed.ok())
        return 0;
    const TrueTypeFont& font = parsed.value();
    if (font.units_per_em == 0)
        std::abort();
    const unsigned glyphs = font.num_glyphs < 4096 ? font.num_glyphs : 4096;
    for (unsigned id = 0; id <= glyphs; ++id) {
        auto outline = truetype_glyph_outline(font, std::uint16_t(id));
        if (outline && outline->contours.empty())
            std::abort();
        (void)truetype_glyph_for_hinting(font, std::uint16_t(id));
        (void)truetype_advance_width(font, std::uint16_t(id));
    }
    const char32_t characters[] = {0, U' ', U'A', U'a', 0xE9, 0xFF, 0x100, 0x3042, 0xF041, 0xFFFF, 0x10000, 0x1F600,
                                   0x10FFFF, 0xFFFFFFFF};
    for (char32_t c : characters)
        (void)truetype_glyph_for_char(font.cmap, c);
    for (unsigned code = 0; code < 256; ++code)
        (void)truetype_glyph_for_byte_code(font.cmap, std::uint8_t(code));
    (void)read_be_i16_values(font.cvt);
    return 0;
}
