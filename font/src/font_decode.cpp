/*
 * Turns the bytes a PDF font shows into UTF-8 text. A CodeSplitter built from the font cuts the
 * string into codes, and append_font_code_text sends each code to the function for the font's
 * kind, which tries its sources in a fixed order and stops at the first that gives text. The
 * cached entry points take the same path but first look the code up under the font's object
 * reference, the code's length and its value. Text is appended to a string the caller passes down,
 * so a whole string can be decoded into one buffer.
 */
#include "font/src/font_decode.h"

#include "core/src/unicode.h"
#include "font/src/predefined_cmaps.h"

#include <algorithm>

namespace zarn::font {
namespace {

// Letters for the Latin ligature characters U+FB00 to U+FB06, which text
// extraction spells out.
std::string_view ligature_letters(char32_t c) {
    switch (c) {
    case 0xFB00:
        return "ff";
    case 0xFB01:
        return "fi";
    case 0xFB02:
        return "fl";
    case 0xFB03:
        return "ffi";
    case 0xFB04:
        return "ffl";
    case 0xFB05:
    case 0xFB06:
        return "st";
    default:
        return {};
    }
}

}  // namespace

// Simple and Type 3 encodings come through here. append_utf16_code and the code point reading in
// append_cid_text call append_utf8 directly, so a ligature character reached that way stays one
// character.
void append_character_text(char32_t c, std::string& out) {
    std::string_view letters = ligature_letters(c);
    if (!letters.empty())
        out += letters;
    else
        core::append_utf8(out, c);
}

namespace {

bool append_to_unicode(const std::optional<ToUnicodeMap>& to_unicode, std::string_view code, std::string& out) {
    return to_unicode && tounicode_append(*to_unicode, code, out);
}

// Characters an identity CMap may stand for: scalar values that are not
// noncharacters and not control characters other than TAB, LF and CR.
bool is_printable(std::uint32_t c) {
    if (!core::is_scalar_value(c) || c == 0)
        return false;
    // The last two code points of each plane are noncharacters, so the mask drops the plane
    // number: 0x1FFFE & 0xFFFF is 0xFFFE and is refused like U+FFFE itself.
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFF) == 0xFFFE || (c & 0xFFFF) == 0xFFFF)
        return false;
    if (c == 0x09 || c == 0x0A || c == 0x0D)
        return true;
    // DEL and the C1 controls, 0x7F to 0x9F, fail both halves of the second test, while 0xA0
    // passes.
    return c >= 0x20 && (c < 0x7F || c > 0x9F);
}

void append_simple(const SimpleFont& font, std::string_view code, std::string& out) {
    if (append_to_unicode(font.to_unicode, code, out))
        return;
    // The encoding is looked up by a single byte, so a code of another length goes straight to the
    // replacement character.
    if (code.size() == 1) {
        std::uint8_t c = std::uint8_t(code[0]);
        auto u = simple_encoding_char(font.encoding, c);
        // Codes the encoding leaves empty in the upper half are often Mac
        // Roman text from fonts whose encoding was written wrongly.
        if (!u && c >= 128)
            u = builtin_encoding_char(BuiltinEncoding::MacRomanEncoding, c);
        if (u) {
            append_character_text(*u, out);
            return;
        }
    }
    out += core::replacement_character_utf8;
}

// A code of a Uni*-UCS2 or Uni*-UTF16 CMap: one UTF-16 code unit, or a
// surrogate pair in four bytes.
bool append_utf16_code(std::string_view code, std::string& out) {
    std::uint32_t value = big_endian_value(code);
    // Stays 0 for a code that is neither two nor four bytes long; is_printable refuses 0, so such
    // lengths fail without a test of their own.
    char32_t c = 0;
    if (code.size() == 2) {
        // A lone surrogate such as 0xD800 gets this far and is then refused by is_printable,
        // because it is no scalar value.
        c = char32_t(value);
    } else if (code.size() == 4) {
        std::uint32_t high = value >> 16;
        std::uint32_t low = value & 0xFFFF;
        if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
            return false;
        // Each half carries ten bits. For D83D DE00 the high part gives 0x3D << 10 = 0xF400 and
        // the low part 0x200, which with 0x10000 make U+1F600.
        c = char32_t(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
    }
    if (!is_printable(c))
        return false;
    core::append_utf8(out, c);
    return true;
}

// The text the font's CIDs give a code: through its collection's table when
// the CIDs belong to a known collection; else, for an identity CMap, the CID
// read as a code point, but only when the font has no ToUnicode map (one that
// leaves the code out says the CID is no character).
bool append_cid_text(const CompositeFont& font, CidCollection collection, std::uint32_t cid, bool identity,
                     std::string& out) {
    // A known collection has the last word: when its table gives no text, the CID is not tried as
    // a code point afterwards.
    if (collection != CidCollection::Unknown)
        return cid_collection_append(collection, cid, out);
    if (identity && !font.to_unicode && is_printable(cid)) {
        core::append_utf8(out, char32_t(cid));
        return true;
    }
    return false;
}

// Sources are tried from the most to the least specific: the ToUnicode map, the embedded CMap or
// else a predefined one, and last the code's own bytes under an identity name. An identity name
// skips the predefined lookup so that it reaches that last step.
void append_composite(const CompositeFont& font, std::string_view code, std::string& out) {
    if (append_to_unicode(font.to_unicode, code, out))
        return;
    bool identity = font.encoding_name.starts_with("Identity");
    CidCollection collection = font.cid_font.collection;
    if (font.cmap) {
        // An embedded CMap can hold Unicode mappings of its own, and these win over the CID it
        // gives for the same code.
        if (tounicode_append(font.cmap->to_unicode, code, out))
            return;
        if (auto cid = cmap_code_to_cid(*font.cmap, code)) {
            if (append_cid_text(font, collection, *cid, identity, out))
                return;
            // The collection knows this CID has no text: the code itself is
            // no better guess.
            if (collection != CidCollection::Unknown) {
                out += core::replacement_character_utf8;
                return;
            }
        }
    } else if (const PredefinedCMap* predefined = identity ? nullptr : predefined_cmap(font.encoding_name)) {
        // Codes of a Unicode CMap are UTF-16 already and need no CID. The others go through a CID,
        // which is read in the collection of the CMap and not in the one the font names. When
        // either way fails the code becomes U+FFFD; its raw bytes are not tried as a CID.
        if (predefined->unicode) {
            if (append_utf16_code(code, out))
                return;
        } else if (auto cid = cmap_code_to_cid(predefined_cmap_program(*predefined), code)) {
            if (cid_collection_append(predefined->collection, *cid, out))
                return;
        }
        out += core::replacement_character_utf8;
        return;
    }
    // Also reached when an embedded CMap gave no text. The bytes stand for the CID: 00 41 is CID
    // 0x41, which becomes "A" if the collection is unknown and there is no ToUnicode map.
    if (identity && append_cid_text(font, collection, big_endian_value(code), true, out))
        return;
    out += core::replacement_character_utf8;
}

void append_type3(const Type3Font& font, std::string_view code, std::string& out) {
    if (append_to_unicode(font.to_unicode, code, out))
        return;
    // Unlike in append_simple, an upper-half code the encoding leaves empty gets no Mac Roman
    // reading.
    if (code.size() == 1) {
        if (auto u = simple_encoding_char(font.encoding, std::uint8_t(code[0]))) {
            append_character_text(*u, out);
            return;
        }
    }
    out += core::replacement_character_utf8;
}

}  // namespace

// Simple and Type 3 fonts return early and keep the member defaults, no CMap and one byte per
// code. For an embedded CMap m_cmap points into the font, so the font must outlive the splitter.
CodeSplitter::CodeSplitter(const PdfFont& font) {
    const auto* composite = std::get_if<CompositeFont>(&font.value);
    if (!composite)
        return;
    if (composite->cmap)
        m_cmap = &*composite->cmap;
    else
        m_cmap = predefined_mixed_length_cmap(composite->encoding_name);
    // A length of 0 would keep the decoding loops from moving forward.
    m_fixed_length = std::max<std::size_t>(composite->code_length, 1);
}

std::size_t CodeSplitter::length_at(std::string_view bytes, std::size_t position) const {
    std::size_t remaining = bytes.size() - position;
    std::size_t length = m_cmap ? cmap_code_length(*m_cmap, bytes, position) : m_fixed_length;
    // Shortens a code cut off by the end of the string: with two-byte codes and five bytes, the
    // one at position 4 has length 1.
    return std::min(length, remaining);
}

void append_font_code_text(const PdfFont& font, std::string_view code, std::string& out) {
    std::visit(core::Overloaded{
                   [&](const SimpleFont& simple) { append_simple(simple, code, out); },
                   [&](const CompositeFont& composite) { append_composite(composite, code, out); },
                   [&](const Type3Font& type3) { append_type3(type3, code, out); },
               },
               font.value);
}

std::string decode_font_code(const PdfFont& font, std::string_view code) {
    std::string text;
    append_font_code_text(font, code, text);
    return text;
}

std::string decode_font_string(const PdfFont& font, std::string_view bytes) {
    std::string text;
    CodeSplitter splitter(font);
    for (std::size_t position = 0; position < bytes.size();) {
        std::size_t length = splitter.length_at(bytes, position);
        append_font_code_text(font, bytes.substr(position, length), text);
        position += length;
    }
    return text;
}

std::string decode_font_code_cached(FontDecodeContext& context, std::string_view code) {
    std::string text;
    if (code.empty() || code.size() > 4) {
        append_font_code_text(context.font, code, text);
        return text;
    }
    // The length belongs in the key because the value loses leading zero bytes: the codes 41 and
    // 00 41 both have the value 0x41 but can have different texts.
    GlyphTextKey key{context.object_number, context.generation, std::uint8_t(code.size()), big_endian_value(code)};
    if (const std::string* cached = glyph_text_cache_get(context.cache, key))
        return *cached;
    append_font_code_text(context.font, code, text);
    glyph_text_cache_put(context.cache, key, text);
    return text;
}

void append_font_string_cached(FontDecodeContext& context, std::string_view bytes, std::string& out) {
    CodeSplitter splitter(context.font);
    // The object reference is the same for the whole string, so the loop rewrites just the length
    // and the value.
    GlyphTextKey key{context.object_number, context.generation, 0, 0};
    for (std::size_t position = 0; position < bytes.size();) {
        std::size_t length = splitter.length_at(bytes, position);
        std::string_view code = bytes.substr(position, length);
        position += length;
        if (length > 4) {
            append_font_code_text(context.font, code, out);
            continue;
        }
        key.code_length = std::uint8_t(length);
        key.code = big_endian_value(code);
        if (const std::string* cached = glyph_text_cache_get(context.cache, key)) {
            out += *cached;
            continue;
        }
        // Marks where this code's text begins, so that the cache gets the new tail without the
        // text of earlier codes. An offset stays valid when appending reallocates the string; a
        // pointer or view would not.
        std::size_t start = out.size();
        append_font_code_text(context.font, code, out);
        glyph_text_cache_put(context.cache, key, std::string_view(out).substr(start));
    }
}

std::string decode_font_string_cached(FontDecodeContext& context, std::string_view bytes) {
    std::string text;
    append_font_string_cached(context, bytes, text);
    return text;
}

}  // namespace zarn::font
