// Text of the character codes of a decoding font: the ToUnicode map first,
// then the font's encoding (simple and Type 3 fonts) or, for composite fonts,
// its CMap: the table of the Adobe collection its CIDs belong to, the code
// itself under a Unicode CMap, or the CID read as a code point under an
// identity CMap when the font has neither a ToUnicode map nor a known
// collection. Decoding never fails: a code nothing maps is U+FFFD.
#pragma once

#include "font/src/glyph_text_cache.h"
#include "font/src/pdf_font.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarn::font {

// Cuts shown strings into codes: simple and Type 3 fonts byte by byte,
// composite fonts by the codespace of their embedded CMap, by that of a
// predefined CMap whose codes have several lengths (90ms-RKSJ, GBK-EUC, ...),
// or else in chunks of `code_length` bytes. Set up once per string.
class CodeSplitter {
public:
    explicit CodeSplitter(const PdfFont& font);

    // The length of the code at `position` (< bytes.size()): at least 1, at
    // most what remains.
    std::size_t length_at(std::string_view bytes, std::size_t position) const;

private:
    const CMap* m_cmap = nullptr;
    std::size_t m_fixed_length = 1;
};

// The text of one character a font's encoding gives: the character in UTF-8,
// the Latin ligatures U+FB00 to U+FB06 spelled out as their letters.
void append_character_text(char32_t c, std::string& out);

// The text of one code (the bytes of the code, normally 1 to 4).

std::string decode_font_code(const PdfFont& font, std::string_view code);

// decode_font_code appending to `out`.
void append_font_code_text(const PdfFont& font, std::string_view code, std::string& out);

// The texts of all codes of a shown string, concatenated.
std::string decode_font_string(const PdfFont& font, std::string_view bytes);

// What the cached forms need besides the bytes: the interpreter's cache, the
// font dictionary's object reference and the font.
struct FontDecodeContext {
    GlyphTextCache& cache;
    std::int32_t object_number = 0;
    std::int16_t generation = 0;
    const PdfFont& font;
};

// decode_font_code through the cache; codes of 0 or more than 4 bytes are
// decoded directly.
std::string decode_font_code_cached(FontDecodeContext& context, std::string_view code);

// decode_font_string through the cache.
std::string decode_font_string_cached(FontDecodeContext& context, std::string_view bytes);

// decode_font_string_cached appending to `out`: a code found in the cache
// costs one hash probe and one append, and no allocation once `out` has room.
void append_font_string_cached(FontDecodeContext& context, std::string_view bytes, std::string& out);

}  // namespace zarn::font
