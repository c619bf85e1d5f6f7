/*
 * Turns a Type 3 font dictionary into a LoadedType3Font, reading its entries one after another
 * through helpers that take the same dictionary and resolver. Only the encoding step can end the
 * load; an unusable /CharProcs, /FontMatrix or /Differences leaves an empty map or default numbers
 * instead. A code leads to its drawing in two hops: glyph_names gives the name of the code, and
 * char_procs gives the stream reference under that name.
 */
#include "pdf/src/font/loader/type3_font.h"

#include "core/src/format.h"
#include "core/src/geometry.h"
#include "core/src/unicode.h"
#include "pdf/src/font/loader/font_encoding.h"
#include "pdf/src/font/loader/font_parts.h"
#include "pdf/src/font/loader/load_messages.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <array>
#include <optional>

namespace zarn::pdf {

namespace {

// Returns a copy, so the caller owns the dictionary whether it was written in place or resolved.
// An absent entry gives nothing without a warning, while a failed reference or another type warns
// first.
std::optional<PdfDictionary> char_procs_dictionary(PdfResolver& resolver, const PdfDictionary& font) {
    const PdfObject* value = font.find("CharProcs");
    if (!value)
        return std::nullopt;
    if (const auto* dict = std::get_if<PdfDictionary>(&value->value))
        return *dict;
    if (const auto* ref = std::get_if<ObjRef>(&value->value)) {
        auto resolved = resolve_dict(resolver, *ref);
        if (resolved.ok())
            return std::move(resolved).value();
        font_warning(resolver, PdfWarningKind::FontError,
                     core::format("failed to resolve /CharProcs: {}", resolved.error().text()));
        return std::nullopt;
    }
    font_warning(resolver, PdfWarningKind::FontError, "unexpected type for /CharProcs (expected dictionary)");
    return std::nullopt;
}

std::map<std::string, ObjRef> read_char_procs(PdfResolver& resolver, const PdfDictionary& font) {
    std::map<std::string, ObjRef> procedures;
    std::optional<PdfDictionary> dict = char_procs_dictionary(resolver, font);
    if (!dict)
        return procedures;
    for (const auto& entry : dict->entries) {
        std::string name = core::to_valid_utf8(entry.key);
        // The reference is stored without being resolved, so a procedure whose stream cannot be
        // read still gets an entry here. Should two keys become equal through the UTF-8
        // conversion, the later one replaces the earlier.
        if (const auto* ref = std::get_if<ObjRef>(&entry.value.value)) {
            procedures.insert_or_assign(std::move(name), *ref);
        } else {
            font_warning(resolver, PdfWarningKind::FontError,
                         core::format("/CharProcs entry '{}' is not an indirect reference, skipping", name));
        }
    }
    // Distinct names are counted, after all entries were read: 1,200 names against a limit of
    // 1,000 lose the last 200. The warning has to come before the erase, as it prints the full
    // size.
    if (procedures.size() > limits::max_char_procs) {
        font_warning(resolver, PdfWarningKind::FontError,
                     core::format("/CharProcs dictionary has {} entries, truncating to {}", procedures.size(),
                                  limits::max_char_procs));
        // The map orders names byte-wise, so the first entries are kept.
        procedures.erase(std::next(procedures.begin(), limits::max_char_procs), procedures.end());
    }
    return procedures;
}

core::Transform font_matrix(const PdfDictionary& font) {
    // The default scales 1,000 glyph units to 1. It stands whole when the array is missing,
    // indirect or shorter than six items, and slot by slot for an item that is no number: [/X 0 0
    // 0.01 0 0] gives 0.001 0 0 0.01 0 0.
    std::array<double, 6> numbers{0.001, 0, 0, 0.001, 0, 0};
    const PdfObject* value = font.find("FontMatrix");
    const auto* array = value ? std::get_if<PdfArray>(&value->value) : nullptr;
    if (!array || array->items.size() < 6)
        return core::transform_from(numbers);
    for (std::size_t i = 0; i < 6; ++i) {
        if (const auto* integer = std::get_if<PdfInteger>(&array->items[i].value))
            numbers[i] = double(integer->value);
        else if (const auto* real = std::get_if<PdfReal>(&array->items[i].value))
            numbers[i] = real->value;
    }
    return core::transform_from(numbers);
}

// The glyph names of /Differences, whether the /Encoding dictionary is
// written in place or referenced (its resolution already succeeded when the
// encoding was loaded); the array itself must be direct.
std::map<std::uint8_t, std::string> glyph_names(PdfResolver& resolver, const PdfDictionary& font) {
    std::map<std::uint8_t, std::string> names;
    const PdfObject* encoding = font.find("Encoding");
    if (!encoding)
        return names;
    // Owns the resolved dictionary for the rest of the function, because dict, differences and
    // array all point into it. Inside the if block it would die too early.
    std::optional<PdfDictionary> referenced;
    const auto* dict = std::get_if<PdfDictionary>(&encoding->value);
    if (const auto* ref = std::get_if<ObjRef>(&encoding->value)) {
        if (auto resolved = resolve_dict(resolver, *ref); resolved.ok())
            referenced = std::move(resolved).value();
        dict = referenced ? &*referenced : nullptr;
    }
    const PdfObject* differences = dict ? dict->find("Differences") : nullptr;
    const auto* array = differences ? std::get_if<PdfArray>(&differences->value) : nullptr;
    if (!array)
        return names;
    // A code listed twice keeps its later name.
    for (auto& pair : parse_differences(array->items))
        names.insert_or_assign(pair.code, std::move(pair.name));
    return names;
}

}  // namespace

core::Result<LoadedType3Font, PdfError> load_type3_font(PdfResolver& resolver, const PdfDictionary& dict) {
    LoadedType3Font loaded;
    font::Type3Font& font = loaded.font;
    // Runs before the other steps, so a failure returns before any of them does work or warns.
    auto encoding = load_font_encoding(resolver, dict);
    if (!encoding.ok())
        return std::move(encoding).error().with_context("loading encoding for Type3 font");
    font.encoding = std::move(encoding).value();
    font.to_unicode = load_tounicode(resolver, dict);
    font.widths = read_simple_widths(resolver, dict);
    font.base_font = read_base_font(resolver, dict);
    loaded.procedures.char_procs = read_char_procs(resolver, dict);
    const PdfObject* resources = dict.find("Resources");
    // A direct /Resources dictionary leaves the field empty, as does a missing one.
    if (const auto* ref = resources ? std::get_if<ObjRef>(&resources->value) : nullptr)
        loaded.procedures.resources = *ref;
    font.font_matrix = font_matrix(dict);
    font.glyph_names = glyph_names(resolver, dict);
    // Needs both maps filled, since it reports their sizes; a font without usable procedures is
    // loaded without this message.
    if (!loaded.procedures.char_procs.empty())
        font_info(resolver, core::format("loaded Type3 /CharProcs ({} glyphs, {} glyph names)",
                                         loaded.procedures.char_procs.size(), font.glyph_names.size()));
    return loaded;
}

}  // namespace zarn::pdf
