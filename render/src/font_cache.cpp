/*
 * Builds a document's font tables and answers glyph questions by font name. build_font_cache files
 * each asset's program by kind into maps keyed by name, beside the encoding names and CID widths;
 * a program that does not parse adds no font. The lookups try those maps in a fixed order, which
 * differs from question to question, and many go on to the next map when a font or glyph is
 * missing. Two memos keep the results of character-to-glyph and code-to-outline lookups, so those
 * two functions need a mutable cache while the other lookups only read it.
 */
#include "render/src/font_cache.h"

#include "font/src/cff/cff_lookup.h"
#include "font/src/cff/font_file3.h"
#include "font/src/cff/type2_charstring.h"
#include "font/src/ttf/truetype_cmap.h"
#include "font/src/ttf/truetype_outline.h"
#include "font/src/type1/type1_glyphs.h"
#include "font/src/types/glyph_outline_bytes.h"
#include "render/src/glyph_lookup.h"

#include <cmath>
#include <utility>

namespace zarn::render {

namespace {

// A width in thousandths of an em as stored: rounded half away from zero and
// held to 0..65,535; not-a-number gives 0.
std::uint16_t stored_width(double width) {
    // Not-a-number fails both range tests below and would reach the cast, whose result is then
    // undefined.
    if (std::isnan(width))
        return 0;
    const double rounded = std::round(width);
    if (rounded <= 0)
        return 0;
    if (rounded >= 65535)
        return 65535;
    return std::uint16_t(rounded);
}

// Reads hex digits of either case after one optional plus sign, so "+41" gives 65. None for an
// empty string, any other character, or a value that needs more than 32 bits.
std::optional<std::uint32_t> parse_hex_u32(std::string_view digits) {
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return std::nullopt;
        // Tested before the shift, which would push the top four bits out. The limit is on the
        // value and not on the number of digits, so leading zeros are accepted at any length.
        if (value > 0x0FFF'FFFFu)
            return std::nullopt;
        value = value << 4 | digit;
    }
    return value;
}

// Surrogates, 0xD800 to 0xDFFF, are refused because they are not characters on their own.
bool is_unicode_scalar(std::uint32_t value) { return value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF); }

// Files one decoded outline under its font and character, and where possible under its byte code
// too; both maps share the same outline object. An asset with a malformed name or an undecodable
// program is dropped before either map is touched.
void add_type3_glyph(FontCache& cache, const core::FontAsset& asset) {
    const auto glyph = parse_type3_glyph_name(asset.name);
    if (!glyph)
        return;
    auto outline = font::deserialize_glyph_outline(asset.program);
    if (!outline)
        return;
    auto fonts = cache.type3_glyphs.find(glyph->font);
    if (fonts == cache.type3_glyphs.end())
        fonts = cache.type3_glyphs.emplace(std::string(glyph->font), std::unordered_map<char32_t, SharedOutline>{})
                    .first;
    auto shared = std::make_shared<const font::GlyphOutline>(std::move(*outline));
    // With exactly one code listed, that code leads straight to this outline. With none or
    // several, the glyph can be found by its character only.
    if (asset.glyph_names && asset.glyph_names->size() == 1) {
        auto codes = cache.type3_code_glyphs.find(glyph->font);
        if (codes == cache.type3_code_glyphs.end())
            codes = cache.type3_code_glyphs
                        .emplace(std::string(glyph->font), std::unordered_map<std::uint8_t, SharedOutline>{})
                        .first;
        // The pointer is copied here and moved by the last statement. In the opposite order this
        // map would receive null.
        codes->second.insert_or_assign(asset.glyph_names->front().first, shared);
    }
    fonts->second.insert_or_assign(glyph->ch, std::move(shared));
}

const SharedOutline* type3_glyph_for_code(const FontCache& cache, std::string_view name, std::uint8_t code) {
    const auto font = cache.type3_code_glyphs.find(name);
    if (font == cache.type3_code_glyphs.end())
        return nullptr;
    const auto glyph = font->second.find(code);
    return glyph == font->second.end() ? nullptr : &glyph->second;
}

// The font's own encoding fills the codes the document's list leaves open:
// the document's names are what the text was shown with.
void merge_type1_encoding(FontCache& cache, const std::string& name, const font::Type1Font& font) {
    // Leaving early avoids an empty entry, which operator[] below would create for the name.
    if (font.encoding.empty())
        return;
    auto& codes = cache.encoding_names[name];
    // try_emplace leaves a code that already has a name untouched, so the document's list must be
    // stored before this runs, as build_font_cache does.
    for (const auto& [code, glyph] : font.encoding)
        codes.try_emplace(code, glyph);
}

template <class Font>
const Font* find_font(const FontNameMap<Font>& fonts, std::string_view name) {
    const auto found = fonts.find(name);
    return found == fonts.end() ? nullptr : &found->second;
}

// Whether the program is a whole OpenType font with CFF outlines.
bool is_opentype_cff(std::span<const std::uint8_t> program) {
    return program.size() >= 4 && program[0] == 'O' && program[1] == 'T' && program[2] == 'T' && program[3] == 'O';
}

// A bare CFF program, or the 'CFF ' table of an OpenType font: embedded as
// a whole OpenType font, the program is still the document's own.
void add_cff_font(FontCache& cache, const core::FontAsset& asset) {
    // When parsing fails nothing is stored, and a CFF font already filed under this name stays.
    if (auto parsed = font::parse_font_file3(asset.program); parsed.ok())
        cache.cff_fonts.insert_or_assign(asset.name, std::move(parsed).value());
}

}  // namespace

std::optional<Type3GlyphName> parse_type3_glyph_name(std::string_view name) {
    constexpr std::string_view prefix = "type3:";
    if (!name.starts_with(prefix))
        return std::nullopt;
    const std::string_view rest = name.substr(prefix.size());
    // Searching from the end lets the font name itself contain ":U+". For "type3:F1:U+0041" the
    // font is "F1" and the digits are "0041", which give the character 0x41.
    const std::size_t split = rest.rfind(":U+");
    if (split == std::string_view::npos)
        return std::nullopt;
    const auto value = parse_hex_u32(rest.substr(split + 3));
    if (!value || !is_unicode_scalar(*value))
        return std::nullopt;
    // The font name is a view into the argument, so it must be copied if it is to outlive that
    // string.
    return Type3GlyphName{rest.substr(0, split), char32_t(*value)};
}

FontCache build_font_cache(std::span<const core::FontAsset> fonts, std::shared_ptr<const FallbackFonts> fallbacks) {
    FontCache cache;
    cache.fallbacks = std::move(fallbacks);
    // Assets are taken in order, and a later one replaces the names, the widths or the same kind
    // of font stored earlier under its name. Names and widths are kept even if the program then
    // fails to parse.
    for (const core::FontAsset& asset : fonts) {
        if (asset.glyph_names) {
            std::unordered_map<std::uint8_t, std::string> codes;
            for (const auto& [code, glyph] : *asset.glyph_names)
                codes.insert_or_assign(code, glyph);
            cache.encoding_names.insert_or_assign(asset.name, std::move(codes));
        }
        if (asset.cid_widths) {
            FontWidths widths;
            widths.default_width = asset.cid_widths->default_width;
            for (const auto& [key, width] : asset.cid_widths->entries)
                widths.by_key.insert_or_assign(key, stored_width(width));
            cache.widths.insert_or_assign(asset.name, std::move(widths));
        }
        switch (asset.kind) {
        case core::FontProgramKind::TrueType:
            // An OpenType font with CFF outlines stored as TrueType is read
            // as the CFF program it holds.
            if (is_opentype_cff(asset.program))
                add_cff_font(cache, asset);
            else if (auto parsed = font::parse_truetype(asset.program); parsed.ok())
                cache.truetype_fonts.insert_or_assign(asset.name, std::move(parsed).value());
            break;
        case core::FontProgramKind::Cff:
            add_cff_font(cache, asset);
            break;
        case core::FontProgramKind::Type1:
            if (auto parsed = font::parse_type1(asset.program); parsed.ok()) {
                // The encoding is merged first because the next statement moves the parsed font
                // away.
                merge_type1_encoding(cache, asset.name, parsed.value());
                cache.type1_fonts.insert_or_assign(asset.name, std::move(parsed).value());
            }
            break;
        case core::FontProgramKind::Type3Glyph:
            add_type3_glyph(cache, asset);
            break;
        }
    }
    return cache;
}

// Joins the document's own fonts to the fallback faces shared by the process. The CJK faces are
// set afterwards, as build_font_cache does not take them.
FontCache new_font_cache(const core::Document& document) {
    FontCache cache = build_font_cache(document.font_assets, shared_fallback_fonts());
    cache.cjk_faces = shared_cjk_faces();
    return cache;
}

std::optional<std::uint16_t> font_cache_gid_for_char(FontCache& cache, std::string_view name, char32_t ch) {
    if (const auto* memoised = cache.gid_memo.find(name, std::uint32_t(ch)))
        return *memoised;
    const auto* font = find_font(cache.truetype_fonts, name);
    if (!font)
        return std::nullopt;
    // The inserted value may be none, for a character the font does not map, so that answer is
    // memoised too. An unknown font returns above and leaves nothing in the memo.
    return cache.gid_memo.insert(name, std::uint32_t(ch), font::truetype_glyph_for_char(font->cmap, ch));
}

std::optional<std::uint16_t> truetype_gid_for_byte_code(const FontCache& cache, std::string_view name,
                                                        std::uint8_t code) {
    const auto* font = find_font(cache.truetype_fonts, name);
    if (!font)
        return std::nullopt;
    return font::truetype_glyph_for_byte_code(font->cmap, code);
}

std::uint16_t font_units_per_em(const FontCache& cache, std::string_view name) {
    if (const auto* font = find_font(cache.truetype_fonts, name))
        return font->units_per_em;
    if (const auto* font = find_font(cache.cff_fonts, name))
        return font->units_per_em;
    if (cache.type1_fonts.contains(name) || cache.type3_glyphs.contains(name))
        return 1000;
    if (!cache.fallbacks)
        return 1000;
    // A name without a program of its own takes the units of the fallback face chosen from the
    // name. A CFF face gives null here and so ends at 1000.
    const auto* face = fallback_truetype_face(*cache.fallbacks, serif_or_sans_fallback(name));
    return face ? face->units_per_em : 1000;
}

// Looks only at the font-wide programs; instructions attached to single glyphs do not count.
bool truetype_has_hinting(const FontCache& cache, std::string_view name) {
    const auto* font = find_font(cache.truetype_fonts, name);
    return font && (!font->fpgm.empty() || !font->prep.empty());
}

std::optional<std::uint16_t> glyph_advance_by_gid(const FontCache& cache, std::string_view name,
                                                  std::uint16_t gid) {
    // Widths from the document win over the font's own metrics. Once the name has a width table,
    // an id missing from it takes the default width and the font's metrics are not consulted.
    if (const auto* widths = find_font(cache.widths, name)) {
        const auto found = widths->by_key.find(gid);
        const std::uint64_t width = found == widths->by_key.end() ? widths->default_width : found->second;
        // Converts thousandths of an em to font units: at 2048 units per em a width of 500 gives
        // 1,024,000, and dividing by 1000 gives 1024. The division drops any fraction, and the
        // result is held to 16 bits.
        const std::uint64_t product = std::min<std::uint64_t>(font_units_per_em(cache, name) * width, 0xFFFF'FFFFu);
        return std::uint16_t(std::min<std::uint64_t>(product / 1000, 65535));
    }
    if (const auto* font = find_font(cache.truetype_fonts, name))
        return hmtx_advance(*font, gid);
    if (const auto* font = find_font(cache.cff_fonts, name))
        return font::cff_glyph_advance(*font, gid);
    return std::nullopt;
}

// The CFF program is asked first, and if it gives no outline a TrueType font of the same name is
// tried. glyph_advance_by_gid asks the two in the opposite order.
std::optional<font::GlyphOutline> glyph_outline_by_gid(const FontCache& cache, std::string_view name,
                                                       std::uint16_t gid) {
    if (const auto* font = find_font(cache.cff_fonts, name)) {
        if (auto outline = font::cff_cid_glyph_outline(*font, gid))
            return outline;
    }
    if (const auto* font = find_font(cache.truetype_fonts, name))
        return font::truetype_glyph_outline(*font, gid);
    return std::nullopt;
}

// Goes from a byte code to an outline: a Type 3 glyph stored for the code, then the memo, then the
// glyph name the encoding gives, looked up in the CFF font and after it in the Type 1 font. Null
// means that none of these led to an outline.
SharedOutline glyph_outline_by_name(FontCache& cache, std::string_view name, std::uint8_t code) {
    if (const SharedOutline* glyph = type3_glyph_for_code(cache, name, code))
        return *glyph;
    const std::uint32_t key = code_memo_key(code);
    if (const auto* memoised = cache.outline_memo.find(name, key))
        return *memoised;
    const auto* codes = find_font(cache.encoding_names, name);
    if (!codes)
        return nullptr;
    const auto glyph = codes->find(code);
    if (glyph == codes->end())
        return nullptr;

    std::optional<font::GlyphOutline> outline;
    if (const auto* font = find_font(cache.cff_fonts, name)) {
        if (const auto gid = font::cff_glyph_by_name(*font, glyph->second))
            outline = font::cff_glyph_outline(*font, *gid);
    }
    // Reached also when the CFF font knows the name but gives no outline for it.
    if (!outline) {
        if (const auto* font = find_font(cache.type1_fonts, name))
            outline = font::type1_glyph_outline(*font, glyph->second);
    }
    SharedOutline shared = outline ? std::make_shared<const font::GlyphOutline>(std::move(*outline)) : nullptr;
    // Null is inserted as well, so a named glyph that neither program can supply is not searched
    // for again. Codes without a name returned earlier and are not memoised.
    return cache.outline_memo.insert(name, key, std::move(shared));
}

bool font_has_glyph_id(const FontCache& cache, std::string_view name, std::uint16_t gid) {
    if (const auto* font = find_font(cache.cff_fonts, name)) {
        // As cff_cid_glyph_outline: the CID's glyph, else the CID as a glyph.
        std::uint16_t glyph = gid;
        if (font->is_cid && !font->cid_to_gid.empty())
            glyph = font::cff_gid_for_cid(*font, gid).value_or(gid);
        // An id beyond the CFF glyphs is not yet a no, as a TrueType font of the same name is
        // asked next. The test is that the glyph number exists, not that it draws anything.
        if (glyph < font->charstrings.size())
            return true;
    }
    if (const auto* font = find_font(cache.truetype_fonts, name))
        return gid < font->num_glyphs;
    return false;
}

// Follows the order of glyph_outline_by_name without building an outline or using the memo. For a
// named glyph, true means that a program knows the name, not that an outline could be made from
// it.
bool font_has_named_glyph_for_code(const FontCache& cache, std::string_view name, std::uint8_t code) {
    if (type3_glyph_for_code(cache, name, code))
        return true;
    const auto* codes = find_font(cache.encoding_names, name);
    if (!codes)
        return false;
    const auto glyph = codes->find(code);
    // A code named .notdef has no glyph, as glyph 0 has none.
    if (glyph == codes->end() || glyph->second == ".notdef")
        return false;
    if (const auto* font = find_font(cache.cff_fonts, name); font && font::cff_glyph_by_name(*font, glyph->second))
        return true;
    const auto* font = find_font(cache.type1_fonts, name);
    return font && font->charstrings.contains(glyph->second);
}

// A Type 3 font is known only through its stored glyphs, so a font whose glyphs all failed to
// decode is not recognised here.
bool is_type3_font(const FontCache& cache, std::string_view name) {
    return cache.type3_code_glyphs.find(name) != cache.type3_code_glyphs.end() ||
           cache.type3_glyphs.find(name) != cache.type3_glyphs.end();
}

bool font_has_glyph_for_code(const FontCache& cache, std::string_view name, std::uint8_t code) {
    if (font_has_named_glyph_for_code(cache, name, code))
        return true;
    const auto gid = truetype_gid_for_byte_code(cache, name, code);
    // Glyph 0 stands for a missing glyph, so a code mapped to it counts as having none.
    return gid && *gid != 0 && font_has_glyph_id(cache, name, *gid);
}

// A Type 1 font without hint parameters still leaves the question to a CFF font of the same name.
// A name known only as TrueType gives none.
std::optional<font::PsHintParams> font_hint_params(const FontCache& cache, std::string_view name) {
    if (const auto* font = find_font(cache.type1_fonts, name)) {
        if (auto params = font::type1_hint_params(*font))
            return params;
    }
    if (const auto* font = find_font(cache.cff_fonts, name))
        return font::cff_hint_params(*font);
    return std::nullopt;
}

}  // namespace zarn::render
