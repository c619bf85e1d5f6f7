/*
 * Finds the outline or the advance of a character under a font name, trying the document's own
 * font programs first and then the built-in and installed faces. Lower-cased prefix and substring
 * rules sort a name into a NameFaces value, which the cache memoises and which the later links of
 * both chains read. What a face supplies is scaled into the units of the named font, so that one
 * scale serves a whole run. Outline results are memoised, failures too, and a failure is reported
 * when the cache has a diagnostics sink; advances are worked out anew at each call.
 */
#include "render/src/glyph_lookup.h"

#include "core/src/format.h"
#include "font/src/cff/cff_lookup.h"
#include "font/src/cff/type2_charstring.h"
#include "font/src/subset_prefix.h"
#include "font/src/ttf/truetype_cmap.h"
#include "font/src/ttf/truetype_outline.h"
#include "font/src/type1/type1_glyphs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace zarn::render {

namespace {

bool starts_with_any(std::string_view name, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view prefix : prefixes)
        if (name.starts_with(prefix))
            return true;
    return false;
}

bool contains(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

// Callers add 1 for bold and 2 for slanted to a family's regular face, so the sans and serif
// enumerators must each stay in the order regular, bold, italic, bold italic.
// helvetica-boldoblique gives SansRegular + 3.
FallbackFace face_of(unsigned index) { return FallbackFace(index); }

// Rule by rule; the first that matches decides. The family prefixes of the
// monospace, sans, serif and Arabic rules never overlap one another, so only
// the math and TeX rules need to come first.
FallbackFace face_for_normalised_name(std::string_view name) {
    // A name such as cmbsy10 also begins with cmb, a prefix of the roman rule below, so this test
    // has to run before that one.
    if (starts_with_any(name, {"cmmi", "cmsy", "cmbsy", "cmex", "msam", "msbm", "lmmath", "latinmodernmath"}) ||
        contains(name, "mathematical") || starts_with_any(name, {"stix", "xits", "asanamath"}) ||
        contains(name, "cambria math") ||
        starts_with_any(name, {"euex", "eufm", "eufb", "eusm", "eusb", "eurm", "eurb", "mnsymbol", "stmary", "wasy",
                               "pzdr"}))
        return FallbackFace::TexMath;
    // lmroman10-italic has to be caught here, because the next rule takes every name beginning
    // with lmroman as upright.
    if (starts_with_any(name, {"cmti", "cmsl"}) ||
        (starts_with_any(name, {"lmroman", "lmserif"}) && contains(name, "italic")))
        return FallbackFace::TexRomanItalic;
    if (starts_with_any(name, {"cmr", "cmb", "cmdunh", "cmfib", "cmu", "cmcsc", "lmroman", "lmserif",
                               "latinmodernroman", "sfrm"}))
        return FallbackFace::TexRoman;
    // Weight and slant play no part in this rule: courier-bold gets the same Mono face as courier.
    if (starts_with_any(name, {"cmtt", "lmmono", "lmtypewriter", "courier", "consolas", "monaco", "menlo",
                               "texgyrecursor", "freemono", "nimbusmonl", "nimbusmono", "liberationmono",
                               "sourcecodepro", "inconsolata"}))
        return FallbackFace::Mono;
    const bool bold = contains(name, "bold");
    const bool slanted = contains(name, "italic") || contains(name, "oblique");
    if (starts_with_any(name, {"helvetica", "arial", "verdana", "tahoma", "calibri", "segoeui", "lucida sans",
                               "lucidasans", "trebuchet", "lmsans", "cmss", "texgyreheros", "nimbussan", "nimbusl",
                               "liberationsans"}))
        return face_of(unsigned(FallbackFace::SansRegular) + (bold ? 1 : 0) + (slanted ? 2 : 0));
    if (starts_with_any(name, {"times", "nimbusroman", "nimbusromno", "garamond", "bookman", "palatino", "georgia",
                               "century", "liberationserif", "texgyretermes", "texgyrepagella", "texgyreschola",
                               "texgyrebonum", "minionpro", "minion-", "minion_", "giovanni"})) {
        // Some names shorten the slant to a final "it", which is accepted only at the end of the
        // name. minionpro-boldit contains bold and ends in boldit, so its offset is 1 + 2 = 3.
        const bool italic = slanted || name.ends_with("-it") || name.ends_with("boldit");
        return face_of(unsigned(FallbackFace::SerifRegular) + (bold ? 1 : 0) + (italic ? 2 : 0));
    }
    // Only the weight is looked at here, and black counts as bold: notosansarabic-black gets
    // ArabicBold, and a slanted name gets an upright face.
    if (starts_with_any(name, {"simplifiedarabic", "scheherazade", "amiri", "lateef", "notosansarabic", "notonaskh",
                               "notokufi", "arabictypesetting", "traditionalarabic"}))
        return bold || contains(name, "black") ? FallbackFace::ArabicBold : FallbackFace::ArabicRegular;
    return FallbackFace::None;
}

// The parts match anywhere in the name and there is always an answer, unlike in the prefix rules
// above: dejavuserif gets the serif face, and a name with none of the parts gets the sans face.
FallbackFace serif_or_sans_for_normalised_name(std::string_view name) {
    for (std::string_view part :
         {"times", "roman", "serif", "palatino", "garamond", "georgia", "cambria", "bookman", "century", "nimbus"})
        if (contains(name, part))
            return FallbackFace::SerifRegular;
    return FallbackFace::SansRegular;
}

// The face of the character's Unicode block: math, Greek or Arabic.
FallbackFace block_face(char32_t ch) {
    struct Range {
        char32_t first;
        char32_t last;
        FallbackFace face;
    };
    // Both ends of a range belong to it and no two ranges overlap, so their order does not matter.
    // Greek maps to the regular sans face whatever the name's style: U+03B1 lies in 0x0370 to
    // 0x03FF.
    static constexpr std::array<Range, 11> ranges{{
        {0x2190, 0x21FF, FallbackFace::TexMath},
        {0x2200, 0x22FF, FallbackFace::TexMath},
        {0x27C0, 0x27EF, FallbackFace::TexMath},
        {0x2980, 0x29FF, FallbackFace::TexMath},
        {0x2A00, 0x2AFF, FallbackFace::TexMath},
        {0x1D400, 0x1D7FF, FallbackFace::TexMath},
        {0x0370, 0x03FF, FallbackFace::SansRegular},
        {0x0600, 0x06FF, FallbackFace::ArabicRegular},
        {0x0750, 0x077F, FallbackFace::ArabicRegular},
        {0xFB50, 0xFDFF, FallbackFace::ArabicRegular},
        {0xFE70, 0xFEFF, FallbackFace::ArabicRegular},
    }};
    for (const Range& range : ranges)
        if (ch >= range.first && ch <= range.last)
            return range.face;
    return FallbackFace::None;
}

bool contains_any(std::string_view name, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts)
        if (contains(name, part))
            return true;
    return false;
}

// The script a CJK family is made for, told by the family's name (the
// simplified Chinese names are tried before the traditional ones: SimHei
// holds "mhei"). None for a name that names no CJK family: "gothic" alone
// is not enough, Latin families (Century Gothic) have it too.
std::optional<CjkScript> cjk_script_of_name(std::string_view name) {
    if (contains_any(name, {"batang", "gulim", "dotum", "gungsuh", "myeongjo", "malgun", "nanum", "hygothic",
                            "hygraphic", "cjkkr", "cjk kr"}))
        return CjkScript::Korean;
    if (contains_any(name, {"simsun", "simhei", "simkai", "stsong", "stheiti", "stkaiti", "stfangsong", "fangsong",
                            "adobesong", "adobeheiti", "adobekaiti", "yahei", "dengxian", "songti", "heiti",
                            "kaiti", "cjksc", "cjk sc"}))
        return CjkScript::SimplifiedChinese;
    if (contains_any(name, {"mingliu", "msung", "mhei", "kaiu", "dfkai", "adobeming", "cjktc", "cjk tc"}))
        return CjkScript::TraditionalChinese;
    // Normalising a name keeps its spaces and hyphens, so each spelling needs its own entry, as
    // with msgothic, ms-gothic and ms gothic.
    if (contains_any(name, {"ryumin", "gothicbbb", "mincho", "msgothic", "ms-gothic", "ms gothic", "mspgothic",
                            "ms-pgothic", "yugothic", "kozmin", "kozgo", "hiragino", "meiryo", "futomin", "futogo",
                            "midashi", "jun101", "heiseimin", "heiseikakugo", "ipaexm", "ipaexg", "ipamincho",
                            "ipagothic", "takao", "cjkjp", "cjk jp"}))
        return CjkScript::Japanese;
    return std::nullopt;
}

std::optional<CjkFaceChoice> cjk_face_for_normalised_name(std::string_view name) {
    const std::optional<CjkScript> script = cjk_script_of_name(name);
    if (!script)
        return std::nullopt;
    // Parts as short as kai or ming could match Latin names as well, so they are tested only once
    // the name is known to be a CJK family. simkai contains kai and becomes Serif; msgothic
    // contains none of the parts and becomes Sans.
    const bool serif = contains_any(name, {"mincho", "ryumin", "kozmin", "futomin", "heiseimin", "ipaexm", "song",
                                           "ming", "msung", "simsun", "kai", "batang", "myeongjo", "gungsuh", "serif"});
    return CjkFaceChoice{serif ? CjkStyle::Serif : CjkStyle::Sans, *script};
}

bool is_hangul(char32_t ch) {
    // Each of these ranges lies inside one of is_cjk_character's, which cjk_face_for tests first.
    // A range added here but not there would have no effect.
    return (ch >= 0x1100 && ch <= 0x11FF) || (ch >= 0x3130 && ch <= 0x318F) || (ch >= 0xA960 && ch <= 0xA97F) ||
           (ch >= 0xAC00 && ch <= 0xD7FF);
}

// cjk_face_for_char of the classified name.
std::optional<CjkFaceChoice> cjk_face_for(const NameFaces& named, char32_t ch) {
    // A CJK family name decides for every character, so under msgothic even a Latin letter is
    // given the CJK choice.
    if (named.cjk)
        return named.cjk;
    if (!is_cjk_character(ch))
        return std::nullopt;
    // Under any other name the character picks the script and the name only the style. With a name
    // containing times, U+AC00 gives Serif and Korean, while U+4E00 gives Serif and Japanese, the
    // script used for everything that is not Hangul.
    const CjkStyle style = named.last_resort == FallbackFace::SerifRegular ? CjkStyle::Serif : CjkStyle::Sans;
    return CjkFaceChoice{style, is_hangul(ch) ? CjkScript::Korean : CjkScript::Japanese};
}

const CjkFace* cjk_face(const FontCache& cache, const NameFaces& named, char32_t ch) {
    const std::optional<CjkFaceChoice> choice = cjk_face_for(named, ch);
    // The choice is tested before the set is asked, because asking for a face can load it;
    // characters without a CJK choice must not cause that.
    return choice && cache.cjk_faces ? cache.cjk_faces->face(*choice) : nullptr;
}

// The pointer leads into the cache's map. Adding other fonts does not move the entry, but erasing
// it or destroying the cache ends the pointer's use.
template <class Font>
const Font* find_font(const FontNameMap<Font>& fonts, std::string_view name) {
    const auto found = fonts.find(name);
    return found == fonts.end() ? nullptr : &found->second;
}

SharedOutline share(std::optional<font::GlyphOutline> outline) {
    return outline ? std::make_shared<const font::GlyphOutline>(std::move(*outline)) : nullptr;
}

// The Type 1 glyph a character names when taken as a one-byte code.
const std::string* type1_glyph_name(const font::Type1Font& font, char32_t ch) {
    // The character is used as an index into code_to_glyph, so the range test must come first.
    // U+0041 reads entry 65, and an empty entry counts as no glyph.
    if (ch > 0xFF || font.code_to_glyph[ch].empty())
        return nullptr;
    return &font.code_to_glyph[ch];
}

// The first links of the chain: the document's own Type 3, TrueType, CFF or
// Type 1 font of that name.
SharedOutline document_font_outline(FontCache& cache, std::string_view name, char32_t ch) {
    // An entry found here ends the document's links even if its outline is null. The caller cannot
    // tell that null from a missing entry and goes on to the faces.
    if (const auto* glyphs = find_font(cache.type3_glyphs, name)) {
        const auto found = glyphs->find(ch);
        if (found != glyphs->end())
            return found->second;
    }
    // Each kind of font has its own map, so one name can be present in several. A glyph id that
    // yields no outline therefore does not end the search; the next kind is tried.
    if (const auto* font = find_font(cache.truetype_fonts, name)) {
        if (const auto gid = font_cache_gid_for_char(cache, name, ch)) {
            if (auto outline = font::truetype_glyph_outline(*font, *gid))
                return share(std::move(outline));
        }
    }
    if (const auto* font = find_font(cache.cff_fonts, name)) {
        if (const auto gid = font::cff_glyph_for_char(*font, ch)) {
            if (auto outline = font::cff_glyph_outline(*font, *gid))
                return share(std::move(outline));
        }
    }
    if (const auto* font = find_font(cache.type1_fonts, name)) {
        if (const std::string* glyph = type1_glyph_name(*font, ch)) {
            if (auto outline = font::type1_glyph_outline(*font, *glyph))
                return share(std::move(outline));
        }
    }
    return nullptr;
}

// How much larger the name's font units are than the face's: the text
// drawing scales every glyph of a run by the units per em of the run's
// font, so a glyph from a face with other units (Latin Modern and Noto
// Sans Arabic have 1000, Liberation 2048) is brought into the font's units
// first; drawn in its own, it came out half or twice its size.
double units_ratio(const FontCache& cache, std::string_view name, FallbackFace face) {
    // This dereferences cache.fallbacks, so callers must have ruled out null. For a font of 1000
    // units and a face of 2048 the ratio is about 0.488, which turns 1024 face units into 500.
    return double(font_units_per_em(cache, name)) / fallback_face_units_per_em(*cache.fallbacks, face);
}

double cjk_units_ratio(const FontCache& cache, std::string_view name, const CjkFace& face) {
    return double(font_units_per_em(cache, name)) / face.cff->units_per_em;
}

void scale_outline(font::GlyphOutline& outline, double ratio) {
    // Exact comparison is enough, since equal units per em divide to exactly 1.0.
    if (ratio == 1.0)
        return;
    for (auto& contour : outline.contours) {
        for (font::OutlinePoint& point : contour) {
            point.x *= ratio;
            point.y *= ratio;
        }
    }
    // Stems are measured in the same units as the points; left unscaled, they would no longer lie
    // on the contours they describe.
    for (auto* stems : {&outline.hstems, &outline.vstems}) {
        for (font::StemHint& stem : *stems) {
            stem.position *= ratio;
            stem.width *= ratio;
        }
    }
    // The box has 16-bit corners, and casting a double beyond that range is undefined, so the
    // value is clamped first. 20000 at a ratio of 2.048 would be 40960 and is held at 32767.
    const auto scaled = [ratio](std::int16_t v) {
        return std::int16_t(std::clamp(std::round(v * ratio), -32768.0, 32767.0));
    };
    outline.bbox = {scaled(outline.bbox.x_min), scaled(outline.bbox.y_min), scaled(outline.bbox.x_max),
                    scaled(outline.bbox.y_max)};
}

std::uint16_t scaled_advance(std::uint16_t advance, double ratio) {
    // Rounds to the nearest unit and stays within 16 bits: 600 at a ratio of 2.048 is 1228.8 and
    // becomes 1229, while 40000 would be 81920 and becomes 65535.
    return std::uint16_t(std::clamp(std::round(advance * ratio), 0.0, 65535.0));
}

// The later links: the face the name asks for, the installed CJK face,
// the face of the character's block, the last-resort face; the outline in
// the name's font units.
SharedOutline face_outline(FontCache& cache, std::string_view name, char32_t ch) {
    // Without the built-in faces none of these links is tried, not even the CJK faces the cache
    // may hold.
    if (!cache.fallbacks)
        return nullptr;
    const FallbackFonts& faces = *cache.fallbacks;
    const NameFaces named = name_faces(cache, name);
    const auto from_face = [&](FallbackFace face) -> SharedOutline {
        if (face == FallbackFace::None)
            return nullptr;
        auto outline = fallback_face_glyph_outline(faces, face, ch);
        if (!outline)
            return nullptr;
        // Scaling has to happen before share, which makes the outline const; the memo then hands
        // the same object to every user.
        scale_outline(*outline, units_ratio(cache, name, face));
        return share(std::move(outline));
    };
    if (SharedOutline outline = from_face(named.by_name))
        return outline;
    if (const CjkFace* face = cjk_face(cache, named, ch)) {
        if (auto outline = cjk_face_glyph_outline(*face, ch)) {
            scale_outline(*outline, cjk_units_ratio(cache, name, *face));
            return share(std::move(outline));
        }
    }
    // For a character outside the listed blocks block_face gives None, which from_face turns into
    // null, and the last resort follows.
    if (SharedOutline outline = from_face(block_face(ch)))
        return outline;
    return from_face(named.last_resort);
}

// The glyph id the document's font gives the character, for the report of
// an exhausted chain; 0 when it gives none.
std::uint32_t reported_glyph_id(FontCache& cache, std::string_view name, char32_t ch) {
    // A TrueType font of the name settles the answer alone: an unmapped character is reported as
    // glyph 0 without a look at a CFF font of the same name.
    if (cache.truetype_fonts.contains(name))
        return font_cache_gid_for_char(cache, name, ch).value_or(0);
    if (const auto* font = find_font(cache.cff_fonts, name))
        return font::cff_glyph_for_char(*font, ch).value_or(0);
    return 0;
}

void report_missing(FontCache& cache, std::string_view name, char32_t ch) {
    // Leaving before the pair is recorded means that a miss without a sink does not count as
    // reported.
    if (!cache.diagnostics)
        return;
    auto reported = cache.reported_missing.find(name);
    if (reported == cache.reported_missing.end())
        reported = cache.reported_missing.emplace(std::string(name), std::unordered_set<char32_t>{}).first;
    // The outline memo alone would not prevent repeats: it is emptied when full, after which the
    // same character runs through the chain and arrives here again.
    if (!reported->second.insert(ch).second)
        return;
    const std::uint32_t glyph_id = reported_glyph_id(cache, name, ch);
    core::Warning warning;
    warning.kind = core::WarningKind(core::WarningKindCode::MissingGlyph);
    warning.level = core::WarningLevel::Warning;
    warning.message = core::format("font '{}' has no glyph for U+{:04X} (glyph_id {}); fallback chain exhausted", name,
                                   std::uint32_t(ch), glyph_id);
    warning.missing_glyph = core::MissingGlyphDetail{std::string(name), std::uint32_t(ch), glyph_id};
    cache.diagnostics->warning(std::move(warning));
}

// A face's advance in the name's font units, as its outlines are.
std::optional<std::uint16_t> face_advance(const FontCache& cache, std::string_view name, FallbackFace face,
                                          char32_t ch) {
    if (face == FallbackFace::None)
        return std::nullopt;
    const auto advance = fallback_glyph_advance(*cache.fallbacks, face, ch);
    if (!advance)
        return std::nullopt;
    return scaled_advance(*advance, units_ratio(cache, name, face));
}

}  // namespace

std::string normalised_font_name(std::string_view name) {
    // A PDF subset tag is six capitals and a plus sign, so it is stripped before the case is
    // folded: ABCDEF+Times-Bold becomes times-bold. Only A to Z are changed, and the rules' parts
    // must therefore be written in lower case.
    std::string normalised(font::strip_subset_prefix(name));
    for (char& c : normalised)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return normalised;
}

// This classifies the name afresh at each call; lookups made per character go through name_faces
// instead.
FallbackFace fallback_face_for_font_name(std::string_view name) {
    return face_for_normalised_name(normalised_font_name(name));
}

FallbackFace serif_or_sans_fallback(std::string_view name) {
    return serif_or_sans_for_normalised_name(normalised_font_name(name));
}

std::optional<CjkFaceChoice> cjk_face_for_font_name(std::string_view name) {
    return cjk_face_for_normalised_name(normalised_font_name(name));
}

std::optional<CjkFaceChoice> cjk_face_for_char(std::string_view name, char32_t ch) {
    const std::string normalised = normalised_font_name(name);
    // The first member can stay None because cjk_face_for reads only the other two.
    const NameFaces named{FallbackFace::None, serif_or_sans_for_normalised_name(normalised),
                          cjk_face_for_normalised_name(normalised)};
    return cjk_face_for(named, ch);
}

bool is_cjk_character(char32_t ch) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    // Punctuation and full-width forms count as CJK, so the ideographic full stop U+3002 and the
    // full-width letter U+FF21 are sought in the same kind of face as the ideographs beside them.
    static constexpr std::array<Range, 10> ranges{{
        {0x1100, 0x11FF},    // Hangul Jamo
        {0x2E80, 0x2FDF},    // radicals
        {0x3000, 0x4DBF},    // punctuation, kana, Bopomofo, compatibility Jamo, enclosed forms, extension A
        {0x4E00, 0x9FFF},    // unified ideographs
        {0xA960, 0xA97F},    // Hangul Jamo extended A
        {0xAC00, 0xD7FF},    // Hangul syllables and Jamo extended B
        {0xF900, 0xFAFF},    // compatibility ideographs
        {0xFE30, 0xFE4F},    // compatibility forms
        {0xFF00, 0xFFEF},    // half-width and full-width forms
        {0x20000, 0x3134F},  // extensions B to G
    }};
    for (const Range& range : ranges)
        if (ch >= range.first && ch <= range.last)
            return true;
    return false;
}

// The result is a copy because a later insert may empty the full memo and destroy the entry.
NameFaces name_faces(FontCache& cache, std::string_view name) {
    if (const NameFaces* memoised = cache.name_faces.find(name, 0))
        return *memoised;
    const std::string normalised = normalised_font_name(name);
    return cache.name_faces.insert(name, 0,
                                   NameFaces{face_for_normalised_name(normalised),
                                             serif_or_sans_for_normalised_name(normalised),
                                             cjk_face_for_normalised_name(normalised)});
}

SharedOutline glyph_outline_for_char(FontCache& cache, std::string_view name, char32_t ch) {
    // A null pointer means the character has not been looked up, or was forgotten; a pointer to a
    // null outline means that the chain is known to fail, and it is returned without a new search.
    if (const auto* memoised = cache.outline_memo.find(name, std::uint32_t(ch)))
        return *memoised;
    SharedOutline outline = document_font_outline(cache, name, ch);
    if (!outline)
        outline = face_outline(cache, name, ch);
    if (!outline)
        report_missing(cache, name, ch);
    return cache.outline_memo.insert(name, std::uint32_t(ch), std::move(outline));
}

// A glyph id found in the TrueType font ends the search whether or not the glyph has an outline,
// so a blank such as the space keeps its own width. The document's separate widths and its Type 3
// glyphs are not consulted here.
std::uint16_t glyph_advance_with_fallback(FontCache& cache, std::string_view name, char32_t ch) {
    if (const auto* font = find_font(cache.truetype_fonts, name)) {
        if (const auto gid = font_cache_gid_for_char(cache, name, ch))
            return hmtx_advance(*font, *gid);
    }
    if (const auto* font = find_font(cache.cff_fonts, name)) {
        if (const auto gid = font::cff_glyph_for_char(*font, ch)) {
            if (const auto advance = font::cff_glyph_advance(*font, *gid))
                return *advance;
        }
    }
    // The limit must hold before the cast to one byte, which would otherwise turn U+0141 into code
    // 0x41 and return the advance of another character.
    if (const auto* font = find_font(cache.type1_fonts, name); font && ch <= 0xFF) {
        if (const auto advance = font::type1_glyph_advance(*font, std::uint8_t(ch)))
            return *advance;
    }
    if (!cache.fallbacks)
        return 600;
    const NameFaces named = name_faces(cache, name);
    if (const auto advance = face_advance(cache, name, named.by_name, ch))
        return *advance;
    // Not for a document font: its glyphs come from its own program, and a
    // face that has some of its characters but not others would mix advances
    // of two fonts in one run.
    const bool document_font =
        cache.truetype_fonts.contains(name) || cache.cff_fonts.contains(name) || cache.type1_fonts.contains(name);
    if (const CjkFace* face = document_font ? nullptr : cjk_face(cache, named, ch)) {
        if (const auto advance = cjk_face_glyph_advance(*face, ch))
            return scaled_advance(*advance, cjk_units_ratio(cache, name, *face));
    }
    // A document font skips only the CJK link; the block face and the last-resort face still serve
    // characters its program does not measure.
    if (const auto advance = face_advance(cache, name, block_face(ch), ch))
        return *advance;
    // The last resort is either SerifRegular or SansRegular, and its advance is read directly from
    // that face's character map and horizontal metrics.
    if (const auto* face = fallback_truetype_face(*cache.fallbacks, named.last_resort)) {
        if (const auto gid = font::truetype_glyph_for_char(face->cmap, ch))
            return scaled_advance(hmtx_advance(*face, *gid), units_ratio(cache, name, named.last_resort));
    }
    // Reached when the last-resort face does not map the character either, so that every call
    // returns a number.
    return 600;
}

// This runs the whole chain, so a glyph from a fallback face counts too. It also fills the outline
// memo, and a miss can produce a MissingGlyph warning.
bool font_cache_has_glyph(FontCache& cache, std::string_view name, char32_t ch) {
    return glyph_outline_for_char(cache, name, ch) != nullptr;
}

}  // namespace zarn::render
