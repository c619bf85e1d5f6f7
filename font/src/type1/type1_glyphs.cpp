/*
 * Turns stored glyph programs into outlines and advances by interpreting them on demand, and packs
 * the font's hint values for a hinter. An outline request goes through draw_glyph, which runs the
 * named program and calls itself for the two parts of an accented character, then hands contours
 * and stems to assemble_type1_outline. An advance request runs the program only for its width and
 * draws no components. Each run has its own Type1Machine and the font is only read, so no call
 * here depends on an earlier one.
 */
#include "font/src/type1/type1_glyphs.h"

#include "font/src/builtin_encoding.h"
#include "font/src/limits.h"
#include "font/src/postscript/discovered_stems.h"
#include "font/src/type1/type1_charstring.h"

#include <algorithm>

namespace zarn::font {

namespace {

// What one program yields before assembly. For an accented character the stems come from its own
// program, while the contours come from its components.
struct Drawing {
    std::vector<std::vector<OutlinePoint>> contours;
    std::vector<StemHint> hstems;
    std::vector<StemHint> vstems;
};

// Runs the glyph's program and, for an accented character, draws its two
// components at `depth` + 1.
std::optional<Drawing> draw_glyph(const Type1Font& font, std::string_view name, std::uint32_t depth) {
    auto found = font.charstrings.find(name);
    if (found == font.charstrings.end())
        return std::nullopt;
    Type1Machine machine;
    machine.subrs = font.subrs;
    machine.current.reserve(64);
    // A failed run gives no outline even if some contours were already drawn.
    if (!run_type1_charstring(machine, found->second, 0))
        return std::nullopt;
    Drawing drawing;
    drawing.hstems = std::move(machine.hstems);
    drawing.vstems = std::move(machine.vstems);
    if (!machine.accent.present) {
        if (machine.contours.empty())
            return std::nullopt;
        drawing.contours = std::move(machine.contours);
        return drawing;
    }

    // An accented character: its own drawing is not used.
    if (depth >= limits::max_type1_seac_depth)
        return std::nullopt;
    // This reference stays valid across the recursive calls below, because each level runs a
    // machine of its own.
    const Type1Accent& accent = machine.accent;
    // Component codes are looked up in the standard encoding, not in the font's code_to_glyph, so
    // a custom encoding does not change which parts are drawn.
    auto base_name = standard_encoding_name(accent.base_code);
    auto accent_name = standard_encoding_name(accent.accent_code);
    if (!base_name || !accent_name)
        return std::nullopt;
    auto base = draw_glyph(font, *base_name, depth + 1);
    if (!base)
        return std::nullopt;
    auto mark = draw_glyph(font, *accent_name, depth + 1);
    if (!mark)
        return std::nullopt;
    // The accent's origin sits at (adx - asb) from the base's side-bearing
    // point: the accent program itself starts at its own side bearing.
    const double dx = accent.adx + machine.sbx - accent.asb;
    // Side bearings correct only the horizontal shift: adx 200, sbx 50 and asb 30 move the mark by
    // 220, while ady applies as it is.
    const double dy = accent.ady;
    drawing.contours = std::move(base->contours);
    drawing.contours.reserve(drawing.contours.size() + mark->contours.size());
    for (auto& contour : mark->contours) {
        for (OutlinePoint& point : contour) {
            point.x += dx;
            point.y += dy;
        }
        drawing.contours.push_back(std::move(contour));
    }
    return drawing;
}

}  // namespace

std::optional<GlyphOutline> type1_glyph_outline(const Type1Font& font, std::string_view name) {
    auto drawing = draw_glyph(font, name, 0);
    if (!drawing)
        return std::nullopt;
    return assemble_type1_outline(std::move(drawing->contours), std::move(drawing->hstems),
                                  std::move(drawing->vstems));
}

std::optional<std::uint16_t> type1_glyph_advance_by_name(const Type1Font& font, std::string_view name) {
    // An override wins before the program is looked up, so it also serves a name without a
    // program, and an override of 0 is returned as 0.
    if (auto override = font.advance_overrides.find(name); override != font.advance_overrides.end())
        return override->second;
    auto found = font.charstrings.find(name);
    if (found == font.charstrings.end())
        return std::nullopt;
    Type1Machine machine;
    machine.subrs = font.subrs;
    // A failed run still leaves the width its hsbw set.
    (void)run_type1_charstring(machine, found->second, 0);
    // Written as a negation so that a NaN width is rejected too.
    if (!(machine.width > 0))
        return std::nullopt;
    // Limiting before the cast keeps the value in range for 16 bits: 512.9 gives 512 and 70000
    // gives 65535.
    return std::uint16_t(std::min(machine.width, 65535.0));
}

std::optional<std::uint16_t> type1_glyph_advance(const Type1Font& font, std::uint8_t code) {
    const std::string& name = font.code_to_glyph[code];
    if (name.empty())
        return std::nullopt;
    return type1_glyph_advance_by_name(font, name);
}

std::optional<PsHintParams> type1_hint_params(const Type1Font& font) {
    // Other blues alone do not count: without blue values or a positive standard width there are
    // no parameters.
    if (font.blue_values.empty() && !(font.std_hw > 0) && !(font.std_vw > 0))
        return std::nullopt;
    PsHintParams params;
    params.blue_values = font.blue_values;
    params.other_blues = font.other_blues;
    params.std_hw = font.std_hw;
    params.std_vw = font.std_vw;
    params.blue_scale = font.blue_scale;
    params.blue_shift = font.blue_shift;
    params.blue_fuzz = font.blue_fuzz;
    return params;
}

}  // namespace zarn::font
