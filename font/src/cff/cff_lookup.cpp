/*
 * Answers glyph queries from the tables of a parsed font, without running a glyph program.
 * Character and name queries meet in find_name, which searches glyph_names; a CID-keyed font has
 * no names there, so its characters go by number. The reverse query reads names_by_glyph, and the
 * hint query copies values from the first Private record.
 */
#include "font/src/cff/cff_lookup.h"

#include "font/src/cff/unicode_glyph_names.h"

namespace zarn::font {
namespace {

std::optional<std::uint16_t> find_name(const CffFont& font, std::string_view name) {
    auto it = font.glyph_names.find(name);
    if (it == font.glyph_names.end())
        return std::nullopt;
    return it->second;
}

}  // namespace

std::optional<std::uint16_t> cff_glyph_for_char(const CffFont& font, char32_t c) {
    auto name = unicode_glyph_name(c);
    if (!name)
        return std::nullopt;
    if (!font.is_cid)
        return find_name(font, *name);
    // The name found above is only a filter here: a character without one gives none even if its
    // number is a glyph id.
    std::uint16_t glyph = std::uint16_t(c & 0xFFFF);
    if (glyph < font.num_glyphs)
        return glyph;
    return std::nullopt;
}

std::optional<std::uint16_t> cff_glyph_by_name(const CffFont& font, std::string_view name) {
    if (font.glyph_names.empty())
        return std::nullopt;
    if (auto glyph = find_name(font, name))
        return glyph;
    std::size_t period = name.find('.');
    // A leading period starts no suffix, so ".notdef" is not cut down to an empty name.
    if (period == std::string_view::npos || period == 0)
        return std::nullopt;
    return find_name(font, name.substr(0, period));
}

std::optional<std::string_view> cff_glyph_name(const CffFont& font, std::uint16_t glyph) {
    if (glyph >= font.names_by_glyph.size() || font.names_by_glyph[glyph].data() == nullptr)
        return std::nullopt;
    return font.names_by_glyph[glyph];
}

std::optional<PsHintParams> cff_hint_params(const CffFont& font) {
    if (font.private_dicts.empty())
        return std::nullopt;
    // A record with only other_blues set still gives none.
    const CffPrivateDict& first = font.private_dicts.front();
    // A NaN stem width is not 0, so it counts as given.
    if (first.blue_values.empty() && first.std_hw == 0 && first.std_vw == 0)
        return std::nullopt;
    PsHintParams params;
    params.blue_values = first.blue_values;
    params.other_blues = first.other_blues;
    params.std_hw = first.std_hw;
    params.std_vw = first.std_vw;
    params.blue_scale = first.blue_scale;
    params.blue_shift = first.blue_shift;
    params.blue_fuzz = first.blue_fuzz;
    return params;
}

}  // namespace zarn::font
