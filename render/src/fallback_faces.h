// The fourteen font faces built into the program. They stand in for a
// document font that is not embedded, fails to parse or lacks a glyph;
// which face serves which request is the glyph lookup's business
// (glyph_lookup.h). The faces are parsed once per process, on first use,
// and shared read-only by every font cache.
#pragma once

#include "font/src/cff/cff_font.h"
#include "font/src/ttf/truetype_font.h"
#include "font/src/types/glyph_outline.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace zarn::render {

// Face indices. The index is a face's identity everywhere in the renderer.
enum class FallbackFace : std::uint8_t {
    SansRegular = 0,
    SansBold = 1,
    SansItalic = 2,
    SansBoldItalic = 3,
    SerifRegular = 4,
    SerifBold = 5,
    SerifItalic = 6,
    SerifBoldItalic = 7,
    Mono = 8,
    TexRoman = 9,
    TexRomanItalic = 10,
    TexMath = 11,
    ArabicRegular = 12,
    ArabicBold = 13,
    None = 14,  // what the name rules give when nothing matches; never looked up
};

inline constexpr std::size_t fallback_face_count = 14;

// One parsed face: Liberation and Noto faces are TrueType, the Latin Modern
// faces the CFF program of their 'CFF ' table.
using FallbackFaceFont = std::variant<font::TrueTypeFont, font::CffFont>;

struct FallbackFonts {
    std::array<FallbackFaceFont, fallback_face_count> faces;
};

// Parses the fourteen faces (in the order Liberation Sans, Serif, Sans
// Bold, Sans Italic, Sans BoldItalic, Serif Bold, Serif Italic, Serif
// BoldItalic, Mono, Latin Modern Roman, Roman Italic, Math, Noto Sans
// Arabic Regular, Bold). A face that does not parse can only be damaged
// program data: the process ends with "embedded <face> should parse: " and
// the parser's error.
FallbackFonts load_fallback_fonts();

// The process's faces, loaded by the first caller (exactly once, also when
// several threads ask at once) and shared from then on.
std::shared_ptr<const FallbackFonts> shared_fallback_fonts();

// The face as a TrueType font; null for the three CFF faces and for None.
const font::TrueTypeFont* fallback_truetype_face(const FallbackFonts& fonts, FallbackFace face);

// The outline of `ch` in the face: none when the face does not map it, or
// maps it to an empty glyph (a space).
std::optional<font::GlyphOutline> fallback_face_glyph_outline(const FallbackFonts& fonts, FallbackFace face,
                                                              char32_t ch);

// The face's units per em: its 'head' value for a TrueType face, 1000 for
// the CFF faces; 1000 for None.
std::uint16_t fallback_face_units_per_em(const FallbackFonts& fonts, FallbackFace face);

// The advance of `ch` in the face's font units; none when the face does not
// map it.
std::optional<std::uint16_t> fallback_glyph_advance(const FallbackFonts& fonts, FallbackFace face, char32_t ch);

// The advance of glyph `gid` from the font's 'hmtx' bytes: its own long
// metric, or the last one for ids past the long metrics; 0 when there are
// no long metrics or the table is too short.
std::uint16_t hmtx_advance(const font::TrueTypeFont& font, std::uint16_t gid);

}  // namespace zarn::render
