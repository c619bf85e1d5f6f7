/*
 * Parses the built-in faces into one array indexed by FallbackFace and answers glyph questions
 * from it. Loading runs each row of a table through the parser its flag selects and ends the
 * process on an error; the finished set is then shared as const data. The lookups take that set as
 * an argument, pick a face by index and branch on which font type its variant holds. Outline and
 * advance lookups first map the character to a glyph, and give none when there is no mapping.
 */
#include "render/src/fallback_faces.h"

#include "font/src/cff/cff_lookup.h"
#include "font/src/cff/type2_charstring.h"
#include "font/src/ttf/truetype_cmap.h"
#include "font/src/ttf/truetype_outline.h"
#include "render/src/fallback_face_data.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

namespace zarn::render {

namespace {

// One row of the loading table. The cff flag chooses the parser, and with it the alternative of
// FallbackFaceFont that the face is stored as.
struct FaceFile {
    FallbackFace face;
    const char* name;  // as in the fatal message
    bool cff;          // an OpenType font whose 'CFF ' table is the program
};

// The order the faces are parsed in, which is not index order.
constexpr FaceFile loading_order[] = {
    {FallbackFace::SansRegular, "Liberation Sans", false},
    {FallbackFace::SerifRegular, "Liberation Serif", false},
    {FallbackFace::SansBold, "Liberation Sans Bold", false},
    {FallbackFace::SansItalic, "Liberation Sans Italic", false},
    {FallbackFace::SansBoldItalic, "Liberation Sans BoldItalic", false},
    {FallbackFace::SerifBold, "Liberation Serif Bold", false},
    {FallbackFace::SerifItalic, "Liberation Serif Italic", false},
    {FallbackFace::SerifBoldItalic, "Liberation Serif BoldItalic", false},
    {FallbackFace::Mono, "Liberation Mono", false},
    {FallbackFace::TexRoman, "Latin Modern Roman", true},
    {FallbackFace::TexRomanItalic, "Latin Modern Roman Italic", true},
    {FallbackFace::TexMath, "Latin Modern Math", true},
    {FallbackFace::ArabicRegular, "Noto Sans Arabic Regular", false},
    {FallbackFace::ArabicBold, "Noto Sans Arabic Bold", false},
};

// Only damaged program data gets here: no document input reaches it.
[[noreturn]] void damaged_face(const FaceFile& file, const core::Error& error) {
    std::fprintf(stderr, "zarn: fatal: embedded %s should parse: %s\n", file.name, error.text().c_str());
    std::abort();
}

// A TrueType face is parsed from the whole file, while a CFF face first has its table located in
// the file, which adds a second point of failure. Since damaged_face does not return, value() is
// reached only with a good result.
FallbackFaceFont parse_face(const FaceFile& file) {
    const std::span<const std::uint8_t> bytes = fallback_face_bytes(file.face);
    if (!file.cff) {
        auto parsed = font::parse_truetype(bytes);
        if (!parsed.ok())
            damaged_face(file, parsed.error());
        return std::move(parsed).value();
    }
    auto table = font::sfnt_table(bytes, "CFF ");
    if (!table.ok())
        damaged_face(file, table.error());
    auto parsed = font::parse_cff(table.value());
    if (!parsed.ok())
        damaged_face(file, parsed.error());
    return std::move(parsed).value();
}

// Null for None, whose index lies just past the array, so callers test the pointer before using
// it.
const FallbackFaceFont* face_font(const FallbackFonts& fonts, FallbackFace face) {
    const auto index = std::size_t(face);
    return index < fallback_face_count ? &fonts.faces[index] : nullptr;
}

}  // namespace

FallbackFonts load_fallback_fonts() {
    // The array is filled in loading order; its elements start as empty
    // TrueType fonts and are replaced one by one.
    FallbackFonts fonts;
    // A face without a row in loading_order would stay an empty TrueType font and raise no error,
    // so a new face needs a row there as well as an enum value.
    for (const FaceFile& file : loading_order)
        fonts.faces[std::size_t(file.face)] = parse_face(file);
    return fonts;
}

std::shared_ptr<const FallbackFonts> shared_fallback_fonts() {
    static std::once_flag once;
    static std::shared_ptr<const FallbackFonts> shared;
    // Threads that arrive during the load wait here until it is finished, so reading the pointer
    // afterwards needs no lock. The static pointer holds a reference of its own, which keeps the
    // faces loaded when the last cache goes away.
    std::call_once(once, [] { shared = std::make_shared<const FallbackFonts>(load_fallback_fonts()); });
    return shared;
}

const font::TrueTypeFont* fallback_truetype_face(const FallbackFonts& fonts, FallbackFace face) {
    const FallbackFaceFont* font = face_font(fonts, face);
    return font ? std::get_if<font::TrueTypeFont>(font) : nullptr;
}

std::uint16_t fallback_face_units_per_em(const FallbackFonts& fonts, FallbackFace face) {
    const font::TrueTypeFont* truetype = fallback_truetype_face(fonts, face);
    // For a CFF face the 1000 is a fixed answer, not a value read from the parsed font.
    return truetype ? truetype->units_per_em : 1000;
}

std::optional<font::GlyphOutline> fallback_face_glyph_outline(const FallbackFonts& fonts, FallbackFace face,
                                                              char32_t ch) {
    const FallbackFaceFont* font = face_font(fonts, face);
    if (!font)
        return std::nullopt;
    if (const auto* truetype = std::get_if<font::TrueTypeFont>(font)) {
        const std::optional<std::uint16_t> glyph = font::truetype_glyph_for_char(truetype->cmap, ch);
        return glyph ? font::truetype_glyph_outline(*truetype, *glyph) : std::nullopt;
    }
    const auto& cff = std::get<font::CffFont>(*font);
    const std::optional<std::uint16_t> glyph = font::cff_glyph_for_char(cff, ch);
    return glyph ? font::cff_glyph_outline(cff, *glyph) : std::nullopt;
}

std::optional<std::uint16_t> fallback_glyph_advance(const FallbackFonts& fonts, FallbackFace face, char32_t ch) {
    const FallbackFaceFont* font = face_font(fonts, face);
    if (!font)
        return std::nullopt;
    if (const auto* truetype = std::get_if<font::TrueTypeFont>(font)) {
        const std::optional<std::uint16_t> glyph = font::truetype_glyph_for_char(truetype->cmap, ch);
        if (!glyph)
            return std::nullopt;
        return hmtx_advance(*truetype, *glyph);
    }
    const auto& cff = std::get<font::CffFont>(*font);
    const std::optional<std::uint16_t> glyph = font::cff_glyph_for_char(cff, ch);
    return glyph ? font::cff_glyph_advance(cff, *glyph) : std::nullopt;
}

std::uint16_t hmtx_advance(const font::TrueTypeFont& font, std::uint16_t gid) {
    const std::size_t long_metrics = font.num_h_metrics;
    // Zero has to leave early, as long_metrics - 1 below would wrap around.
    if (long_metrics == 0)
        return 0;
    // Past the long metrics the last one applies.
    const std::size_t entry = gid < long_metrics ? gid : long_metrics - 1;
    // A long metric takes four bytes and starts with the advance, high byte first. With three long
    // metrics, glyph 10 uses entry 2 and reads bytes 8 and 9, so the table must hold at least 10
    // bytes.
    const std::size_t at = entry * 4;
    if (font.hmtx.size() < at + 2)
        return 0;
    return std::uint16_t((font.hmtx[at] << 8) | font.hmtx[at + 1]);
}

}  // namespace zarn::render
