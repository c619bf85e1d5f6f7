// The per-document font store text drawing takes its glyphs from: the
// document's font programs parsed once under their font names, their
// encodings and widths, memoised outlines and glyph ids, and a reference to
// the built-in faces shared by every cache of the process. The glyph lookup
// with its fallback chain (glyph_lookup.h) works through it.
//
// A cache is used by one thread at a time: lookups memoise, so they change
// it. Only `fallbacks` is shared, read-only.
#pragma once

#include "core/src/diagnostics.h"
#include "core/src/document/document.h"
#include "font/src/cff/cff_font.h"
#include "font/src/hinting/vm/hint_vm.h"
#include "font/src/postscript/ps_hint_params.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/type1/type1_font.h"
#include "font/src/types/glyph_outline.h"
#include "render/src/auto_hinter/global_metrics.h"
#include "render/src/cjk_faces.h"
#include "render/src/fallback_faces.h"
#include "render/src/font_memo.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace zarn::render {

// An outline shared between the memo and its users; null stands for "no
// outline", which is memoised as well.
using SharedOutline = std::shared_ptr<const font::GlyphOutline>;

// A font's widths in thousandths of an em, by glyph key.
struct FontWidths {
    std::unordered_map<std::uint32_t, std::uint16_t> by_key;
    std::uint32_t default_width = 0;
};

// What a font name says about the faces: the one its name rules pick (None
// when they pick none), the last-resort serif or sans face, and the CJK
// face when it names a CJK family.
struct NameFaces {
    FallbackFace by_name = FallbackFace::None;
    FallbackFace last_resort = FallbackFace::SansRegular;
    std::optional<CjkFaceChoice> cjk = {};
};

struct FontCache {
    // Null only in a default-constructed cache, which then has no faces to
    // fall back on.
    std::shared_ptr<const FallbackFonts> fallbacks;
    // The installed CJK faces, each loaded on first need; null when the
    // cache's user wants none (build_font_cache sets none).
    std::shared_ptr<const CjkFaceSet> cjk_faces;
    FontNameMap<font::TrueTypeFont> truetype_fonts;
    FontNameMap<font::CffFont> cff_fonts;
    FontNameMap<font::Type1Font> type1_fonts;
    FontNameMap<std::unordered_map<std::uint8_t, std::string>> encoding_names;
    FontNameMap<FontWidths> widths;
    FontNameMap<std::unordered_map<char32_t, SharedOutline>> type3_glyphs;
    // The same glyphs by the code that shows them: a Type 3 font draws by
    // code, and its names often say nothing of the character (TeX's bitmap
    // fonts name Cyrillic glyphs like Latin ones, or not at all).
    FontNameMap<std::unordered_map<std::uint8_t, SharedOutline>> type3_code_glyphs;
    // Key: the Unicode scalar for lookups by character, 0xF0000 + code for
    // lookups by single-byte code (code_memo_key).
    FontKeyMemo<SharedOutline> outline_memo;
    // Character -> cmap glyph id of the cached TrueType fonts: a cmap lookup
    // scans its subtables each time, and text drawing asks per character.
    FontKeyMemo<std::optional<std::uint16_t>> gid_memo;
    // The two faces a font name points the fallback chain to, so that the
    // per-character advance lookups classify each name once. Key 0 only.
    FontKeyMemo<NameFaces> name_faces;
    // The TrueType hinting machines by (font name, ppem), each with the size
    // it was last set to, and the glyphs they fitted by (font name,
    // hinted_glyph_key). A machine per size runs the font's control-value
    // program once per size, not at every change of size.
    FontKeyMemo<font::HintVm> hint_vms;
    FontKeyMemo<font::HintedGlyph> hinted_glyphs;
    // The auto-hinter's measure of each font asked for, an absent one too.
    GlobalMetricsMap global_metrics;
    // (font name, character) pairs the fallback chain has reported missing;
    // never emptied, so each is reported once per cache.
    FontNameMap<std::unordered_set<char32_t>> reported_missing;
    // Set by a user that wants exhausted lookups as MissingGlyph warnings.
    std::shared_ptr<core::DiagnosticsSink> diagnostics;
};

// The memo key of a lookup by single-byte code. Characters of U+F0000 to
// U+F00FF share these keys with the codes.
inline constexpr std::uint32_t code_memo_key(std::uint8_t code) { return 0xF0000u + code; }

// What a Type 3 glyph asset's name says: "type3:" + font name + ":U+" +
// the character in hexadecimal.
struct Type3GlyphName {
    std::string_view font;  // a view into the asset's name
    char32_t ch = 0;
    bool operator==(const Type3GlyphName&) const = default;
};

// The name split at its last ":U+". None when it does not begin with
// "type3:", has no ":U+", or its digits (an optional "+", then hexadecimal
// digits of either case) are empty, malformed, beyond 32 bits, or not a
// Unicode scalar value.
std::optional<Type3GlyphName> parse_type3_glyph_name(std::string_view name);

// Parses every asset into the cache's maps, in list order: a later asset of
// the same name replaces an earlier one. Programs that do not parse and
// malformed Type 3 assets are skipped silently; the fallback chain then
// serves those fonts. The cache has no CJK faces; a user that wants them
// sets `cjk_faces`. Never fails.
FontCache build_font_cache(std::span<const core::FontAsset> fonts, std::shared_ptr<const FallbackFonts> fallbacks);

// The cache of the document's fonts over the process's shared faces (loaded
// on first use) and its installed CJK faces (shared_cjk_faces, each loaded
// when CJK text first asks for it).
FontCache new_font_cache(const core::Document& document);

// The glyph id the cmap of the cached TrueType font `name` gives `ch`; none
// for another font or an unmapped character. Memoised.
std::optional<std::uint16_t> font_cache_gid_for_char(FontCache& cache, std::string_view name, char32_t ch);

// The glyph id of a single-byte code in the cached TrueType font; none
// otherwise.
std::optional<std::uint16_t> truetype_gid_for_byte_code(const FontCache& cache, std::string_view name,
                                                        std::uint8_t code);

// Units per em: the TrueType font's own, 1000 for a CFF, Type 1 or Type 3
// font, otherwise that of the last-resort face the name would fall back on
// (1000 when the cache has no faces).
std::uint16_t font_units_per_em(const FontCache& cache, std::string_view name);

// Whether the name is a cached TrueType font with a font or control-value
// program.
bool truetype_has_hinting(const FontCache& cache, std::string_view name);

// The advance of a glyph id in font units: from the font's widths when the
// document gave them (scaled to units per em, saturating, at most 65,535),
// else the TrueType 'hmtx' advance, else the CFF advance. None for other
// fonts: Type 1 and Type 3 have no advance by glyph id.
std::optional<std::uint16_t> glyph_advance_by_gid(const FontCache& cache, std::string_view name,
                                                  std::uint16_t gid);

// The outline of a glyph id (a CID in a CID-keyed CFF font): the CFF font of
// that name first, then the TrueType font. Not memoised.
std::optional<font::GlyphOutline> glyph_outline_by_gid(const FontCache& cache, std::string_view name,
                                                       std::uint16_t gid);

// Whether the document's CFF or TrueType font of that name has glyph `gid`
// (a CID in a CID-keyed CFF font), with or without an outline: a blank
// glyph is the font's own as much as a drawn one. Glyph 0 (.notdef) counts.
bool font_has_glyph_id(const FontCache& cache, std::string_view name, std::uint16_t gid);

// Whether the document's Type 3 font of that name has a glyph for the
// single-byte code, or its CFF or Type 1 font a glyph under the name the
// font's encoding gives the code (not .notdef). Blank glyphs count.
bool font_has_named_glyph_for_code(const FontCache& cache, std::string_view name, std::uint8_t code);

// Whether the document has a Type 3 font of that name. A Type 3 font draws
// by code alone: a code without a glyph procedure draws nothing, whatever
// its character, and a code whose character is a space may draw ink.
bool is_type3_font(const FontCache& cache, std::string_view name);

// font_has_named_glyph_for_code, or else whether the TrueType font's code
// lookup gives the code a glyph other than glyph 0.
bool font_has_glyph_for_code(const FontCache& cache, std::string_view name, std::uint8_t code);

// The outline of a single-byte code: the Type 3 font's glyph for that code,
// else, through the font's glyph names, the CFF font's glyph of that name,
// else the Type 1 font's. Null when the font has no glyph name for the
// code. Memoised under code_memo_key(code), except Type 3 glyphs, which are
// kept by code already.
SharedOutline glyph_outline_by_name(FontCache& cache, std::string_view name, std::uint8_t code);

// The PostScript hint values of a cached Type 1 font (when it has blue zones
// or standard stems), else of a cached CFF font; none otherwise.
std::optional<font::PsHintParams> font_hint_params(const FontCache& cache, std::string_view name);

}  // namespace zarn::render
