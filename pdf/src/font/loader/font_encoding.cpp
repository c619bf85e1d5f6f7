/*
 * Turns a font's /Encoding entry into an encoding that is either just named or fully spelled out
 * as 256 characters. A direct or resolved value goes to one dispatcher, which hands a dictionary
 * on to be folded: its base is copied code by code, then the differences are written on top.
 * Parsing the differences is kept apart from translating their glyph names, so a caller that needs
 * the raw names can parse the same array again. Failing to resolve the reference is the one error
 * passed up.
 */
#include "pdf/src/font/loader/font_encoding.h"

#include "core/src/unicode.h"
#include "font/src/builtin_encoding.h"
#include "font/src/glyph_names.h"

namespace zarn::pdf {

namespace {

font::SimpleEncoding named(font::BuiltinEncoding kind) { return font::SimpleEncoding{font::NamedEncoding{kind}}; }

// The encoding an object directly describes: a name or a dictionary; the
// program's own encoding for anything else.
font::SimpleEncoding encoding_of(const PdfObject& value) {
    if (const auto* name = std::get_if<PdfName>(&value.value))
        return named(font::builtin_encoding_from_name(name->bytes));
    if (const auto* dict = std::get_if<PdfDictionary>(&value.value))
        return encoding_from_dict(*dict);
    return named(font::BuiltinEncoding::UnknownEncoding);
}

}  // namespace

core::Result<font::SimpleEncoding, PdfError> load_font_encoding(PdfResolver& resolver, const PdfDictionary& font) {
    const PdfObject* value = font.find("Encoding");
    // A missing entry gives the same value as an unusable one. load_simple_font looks for exactly
    // this value to decide that the embedded program's encoding may supply the characters.
    if (!value)
        return named(font::BuiltinEncoding::UnknownEncoding);
    const auto* ref = std::get_if<ObjRef>(&value->value);
    if (!ref)
        return encoding_of(*value);
    auto resolved = resolve_object(resolver, *ref);
    if (!resolved.ok())
        return std::move(resolved).error().with_context("resolving /Encoding");
    return encoding_of(resolved.value());
}

font::SimpleEncoding encoding_from_dict(const PdfDictionary& encoding) {
    font::BuiltinEncoding base = font::BuiltinEncoding::StandardEncoding;
    if (const PdfObject* value = encoding.find("BaseEncoding")) {
        if (const auto* name = std::get_if<PdfName>(&value->value))
            base = font::builtin_encoding_from_name(name->bytes);
    }
    const PdfObject* differences = encoding.find("Differences");
    const auto* array = differences ? std::get_if<PdfArray>(&differences->value) : nullptr;
    if (!array)
        return named(base);

    std::vector<std::pair<std::uint8_t, char32_t>> known;
    for (const auto& pair : parse_differences(array->items)) {
        auto [code, character] = glyph_name_after_plus(pair.code, pair.name);
        if (character)
            known.emplace_back(code, *character);
    }
    // With nothing to lay over it the base stays a named encoding rather than an equal table, so
    // callers that test for a named encoding still recognise it.
    if (known.empty())
        return named(base);
    font::EncodingTable table;
    for (unsigned code = 0; code < 256; ++code)
        table.code_points[code] = font::builtin_encoding_char(base, std::uint8_t(code));
    // Must follow the copy of the base, which would overwrite it. Array order is kept, so when a
    // code is renamed twice the later known name wins.
    for (const auto& [code, character] : known)
        table.code_points[code] = character;
    return font::SimpleEncoding{std::move(table)};
}

std::vector<font::CodeGlyphName> parse_differences(const std::vector<PdfObject>& differences) {
    std::vector<font::CodeGlyphName> pairs;
    std::uint32_t code = 0;
    bool valid = false;
    for (const PdfObject& element : differences) {
        if (const auto* integer = std::get_if<PdfInteger>(&element.value)) {
            // A bad integer also ends the run before it: [65 /A 300 /B 67 /C] yields 65 and 67,
            // and /B is dropped.
            valid = integer->value >= 0 && integer->value <= 255;
            code = valid ? std::uint32_t(integer->value) : 0;
        } else if (const auto* name = std::get_if<PdfName>(&element.value)) {
            if (!valid)
                continue;
            pairs.push_back({std::uint8_t(code), core::to_valid_utf8(name->bytes)});
            // Stops the run at the last code: [254 /a /b /c] yields 254 and 255 only. Without
            // this, /c would be narrowed from 256 to 0 and rename code 0.
            valid = code < 255;
            ++code;
        }
    }
    return pairs;
}

std::pair<std::uint8_t, std::optional<char32_t>> glyph_name_after_plus(std::uint8_t code, std::string_view name) {
    // Only the first plus counts: "x+alpha" looks up "alpha", while "x+y+z" looks up "y+z".
    std::size_t plus = name.find('+');
    std::string_view glyph = plus == std::string_view::npos ? name : name.substr(plus + 1);
    return {code, font::glyph_name_to_unicode(glyph)};
}

}  // namespace zarn::pdf
