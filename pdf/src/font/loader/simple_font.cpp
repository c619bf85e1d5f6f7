#include "pdf/src/font/loader/simple_font.h"

#include "core/src/format.h"
#include "font/src/builtin_encoding.h"
#include "font/src/glyph_names.h"
#include "font/src/math_encodings.h"
#include "font/src/program_text.h"
#include "pdf/src/font/loader/font_encoding.h"
#include "pdf/src/font/loader/font_parts.h"
#include "pdf/src/font/loader/load_messages.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <array>
#include <span>

namespace zarn::pdf {

namespace {

// The /Encoding dictionary, direct or indirect; a failing resolution was
// already reported by loading the encoding.
std::optional<PdfDictionary> encoding_dictionary(PdfResolver& resolver, const PdfDictionary& font) {
    const PdfObject* value = font.find("Encoding");
    if (!value)
        return std::nullopt;
    std::optional<PdfObject> resolved;
    if (const auto* ref = std::get_if<ObjRef>(&value->value)) {
        auto object = resolve_object(resolver, *ref);
        if (!object.ok())
            return std::nullopt;
        resolved = std::move(object).value();
        value = &*resolved;
    }
    const auto* dict = std::get_if<PdfDictionary>(&value->value);
    return dict ? std::optional<PdfDictionary>(*dict) : std::nullopt;
}

std::vector<font::CodeGlyphName> encoding_differences(const std::optional<PdfDictionary>& encoding) {
    const PdfObject* differences = encoding ? encoding->find("Differences") : nullptr;
    const auto* array = differences ? std::get_if<PdfArray>(&differences->value) : nullptr;
    return array ? parse_differences(array->items) : std::vector<font::CodeGlyphName>{};
}

// Whether the font descriptor's /Flags mark the font symbolic (bit 3): its
// glyphs lie outside the standard Latin set, so an encoding dictionary
// without /BaseEncoding builds on the program's own encoding.
bool is_symbolic(PdfResolver& resolver, const PdfDictionary& font) {
    std::optional<PdfDictionary> descriptor = dict_get_dict_or_none(resolver, font, "FontDescriptor");
    const PdfObject* flags = descriptor ? descriptor->find("Flags") : nullptr;
    const auto* integer = flags ? std::get_if<PdfInteger>(&flags->value) : nullptr;
    return integer && (integer->value & 4) != 0;
}

bool is_named(const font::SimpleEncoding& encoding, font::BuiltinEncoding kind) {
    const auto* named = std::get_if<font::NamedEncoding>(&encoding.value);
    return named && named->kind == kind;
}

// The math table for codes 0 to 127, under what a table encoding already
// maps. A standard encoding the font names gives the codes from 128 up (a
// math font re-encoded under WinAnsiEncoding keeps its multiplication sign
// at 215); else those stay empty.
font::SimpleEncoding with_math_table(const font::SimpleEncoding& encoding, const font::MathEncoding& math,
                                     bool named_by_font) {
    font::EncodingTable table;
    for (unsigned code = 0; code < 128; ++code)
        table.code_points[code] = math.at(std::uint8_t(code));
    if (named_by_font && std::holds_alternative<font::NamedEncoding>(encoding.value)) {
        for (unsigned code = 128; code < 256; ++code)
            table.code_points[code] = font::simple_encoding_char(encoding, std::uint8_t(code));
    }
    if (const auto* current = std::get_if<font::EncodingTable>(&encoding.value)) {
        for (unsigned code = 0; code < 256; ++code) {
            if (current->code_points[code])
                table.code_points[code] = current->code_points[code];
        }
    }
    return font::SimpleEncoding{std::move(table)};
}

// The encoding the embedded program declares, over the font's current
// encoding for the codes it leaves out or names no character for, and for
// the codes marked in `keep`; none when the program declares none.
std::optional<font::EncodingTable> program_encoding(const font::SimpleEncoding& current,
                                                    std::span<const std::uint8_t> program, font::ProgramKind kind,
                                                    const std::array<bool, 256>& keep) {
    auto pairs = font::program_code_names(program, kind);
    if (!pairs)
        return std::nullopt;
    font::EncodingTable table;
    for (unsigned code = 0; code < 256; ++code)
        table.code_points[code] = font::simple_encoding_char(current, std::uint8_t(code));
    for (const auto& pair : *pairs) {
        if (keep[pair.code])
            continue;
        if (auto character = font::glyph_name_to_unicode(pair.name))
            table.code_points[pair.code] = *character;
    }
    return table;
}

// Code 32 unless the map gives a lone space to another single-byte code
// and not to 32 (which it leaves out or gives other text), the first such
// code then.
std::uint8_t space_code(const font::ToUnicodeMap& map) {
    std::string text;
    if (font::tounicode_append(map, std::string(1, ' '), text) && text == " ")
        return ' ';
    for (unsigned code = 0; code < 256; ++code) {
        text.clear();
        if (font::tounicode_append(map, std::string(1, char(code)), text) && text == " ")
            return std::uint8_t(code);
    }
    return ' ';
}

std::string_view encoding_display_name(const font::SimpleEncoding& encoding) {
    if (const auto* named = std::get_if<font::NamedEncoding>(&encoding.value))
        return font::builtin_encoding_display_name(named->kind);
    return "Custom";
}

}  // namespace

core::Result<font::SimpleFont, PdfError> load_simple_font(PdfResolver& resolver, const PdfDictionary& dict,
                                                          font::SimpleFontKind kind) {
    font::SimpleFont font;
    font.kind = kind;
    font.base_font = read_base_font(resolver, dict);
    auto encoding = load_font_encoding(resolver, dict);
    if (!encoding.ok())
        return std::move(encoding).error().with_context("loading encoding for simple font");
    font.encoding = std::move(encoding).value();
    std::optional<PdfDictionary> encoding_dict = encoding_dictionary(resolver, dict);
    font.differences = encoding_differences(encoding_dict);
    font.to_unicode = load_tounicode(resolver, dict);
    if (font.to_unicode)
        font.space_code = space_code(*font.to_unicode);

    // No /Encoding, or a name of none of the standard ones: the program's
    // own encoding.
    const bool own_encoding = is_named(font.encoding, font::BuiltinEncoding::UnknownEncoding);
    if (own_encoding) {
        font.encoding.value = font::NamedEncoding{kind == font::SimpleFontKind::TrueType
                                                      ? font::BuiltinEncoding::WinAnsiEncoding
                                                      : font::BuiltinEncoding::StandardEncoding};
    }
    bool math_table = false;
    if (!font.to_unicode && font.base_font) {
        if (const font::MathEncoding* math = font::math_encoding_for_font(*font.base_font)) {
            math_table = true;
            font.encoding = with_math_table(font.encoding, *math, !own_encoding);
            font_info(resolver, core::format("applied CM math encoding table for {}", *font.base_font));
        }
    }
    font_info(resolver, core::format("applied {} encoding for {}", encoding_display_name(font.encoding),
                                     font_message_name(font.base_font)));
    if (font.to_unicode)
        font_info(resolver, core::format("resolved ToUnicode CMap ({} mappings) for {}",
                                         font.to_unicode->exact.size() + font.to_unicode->ranges.size(),
                                         font_message_name(font.base_font)));
    font.widths = read_simple_widths(resolver, dict);
    if (auto program = load_embedded_program(resolver, dict)) {
        font.program = std::move(program->bytes);
        font.program_kind = program->kind;
    }
    // The program's own encoding gives the codes their characters when
    // nothing else in the file does: with no /Encoding or one naming no
    // standard encoding, and for a symbolic font under the /Differences of an
    // encoding dictionary that names no /BaseEncoding.
    const bool program_base = !own_encoding && encoding_dict && !encoding_dict->find("BaseEncoding") &&
                              is_symbolic(resolver, dict);
    font.program_encoding_base = (own_encoding || program_base) && font.program;
    // With a ToUnicode map the table still serves the codes the map leaves
    // out (a TeX font's ligatures missing from its map).
    if ((own_encoding || program_base) && font.program) {
        // The /Differences stand, and so do the codes of a math table: the
        // program fills only the codes the table leaves empty (TeX's old
        // re-encodings move the codes 0 to 32 up to 128 and beyond).
        std::array<bool, 256> keep{};
        if (program_base)
            for (const auto& pair : font.differences)
                keep[pair.code] = true;
        if (math_table)
            for (unsigned code = 0; code < 256; ++code)
                keep[code] = keep[code] || font::simple_encoding_char(font.encoding, std::uint8_t(code)).has_value();
        if (auto table = program_encoding(font.encoding, *font.program, font.program_kind, keep)) {
            font.encoding = font::SimpleEncoding{std::move(*table)};
            if (!font.to_unicode)
                font_info(resolver, core::format("applied the font program's own encoding for {}",
                                                 font_message_name(font.base_font)));
        }
    }
    return font;
}

}  // namespace zarn::pdf
