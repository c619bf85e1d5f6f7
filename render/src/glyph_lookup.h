// Finding something to draw and something to measure for any (font name,
// character): the document's own font first, then the built-in faces by
// what the font's name says it is, by the character's Unicode block, and
// finally by a plain serif-or-sans guess.
#pragma once

#include "render/src/fallback_faces.h"
#include "render/src/font_cache.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarn::render {

// The name both classifiers test: the subset tag stripped, then A to Z
// lower-cased (no other byte changes).
std::string normalised_font_name(std::string_view name);

// The face a font name asks for: TeX math, TeX italic, TeX roman, monospace,
// the sans and serif families with their styles, Arabic; None when the name
// names none of them.
FallbackFace fallback_face_for_font_name(std::string_view name);

// The serif face for names that sound serif (Times, Roman, Nimbus, ...), the
// sans face for every other name, the empty one included.
FallbackFace serif_or_sans_fallback(std::string_view name);

// The CJK face a font name asks for: by its family (Mincho, Song, Ming,
// Batang and the like are serif; Gothic, Hei, Gulim, Dotum sans) and the
// script its family is made for. None for a name that names no CJK family.
std::optional<CjkFaceChoice> cjk_face_for_font_name(std::string_view name);

// Whether the character is of a CJK block: Han, kana, Hangul, Bopomofo, CJK
// symbols and punctuation, full-width forms.
bool is_cjk_character(char32_t ch);

// The CJK face the fallback chain tries for the character in a font of that
// name: the one the name asks for; for a CJK character in a font of another
// name, the face of the last-resort style, Korean for Hangul and Japanese
// for the rest. None for other characters of other names.
std::optional<CjkFaceChoice> cjk_face_for_char(std::string_view name, char32_t ch);

// fallback_face_for_font_name, serif_or_sans_fallback and
// cjk_face_for_font_name of the name, memoised in the cache.
NameFaces name_faces(FontCache& cache, std::string_view name);

// The outline of `ch` for the font: the document's Type 3, TrueType, CFF
// or Type 1 font of that name, then the face the name asks for, the
// installed CJK face (for a CJK font name or a CJK character), the face of
// the character's block (math, Greek, Arabic), and the last-resort face.
// Null when every step fails; that is reported once per (font, character)
// as a MissingGlyph warning when the cache has a diagnostics sink. The
// result, present or not, is memoised under the character.
SharedOutline glyph_outline_for_char(FontCache& cache, std::string_view name, char32_t ch);

// The advance of `ch` in the units of whichever font supplies it, along the
// same chain (the CJK face only for fonts the document does not embed); 600
// when not even the last-resort face maps the character.
// Type 3 glyphs have no advance: their names fall through to the faces.
std::uint16_t glyph_advance_with_fallback(FontCache& cache, std::string_view name, char32_t ch);

// Whether glyph_outline_for_char finds an outline.
bool font_cache_has_glyph(FontCache& cache, std::string_view name, char32_t ch);

}  // namespace zarn::render
