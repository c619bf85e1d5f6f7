/*
 * Collects what a document's fonts leave behind: a copy of the font asset map, and the glyphs of
 * its Type 3 fonts as serialized outlines. For the latter, the font records are copied and sorted,
 * then each named code's glyph procedure is decoded and turned into an outline, with callbacks
 * supplying the image masks it draws. Registry locks cover only the copying. A glyph that cannot
 * be read is left out and the others go on.
 */
#include "pdf/src/document/font_assets.h"

#include "pdf/src/parse/inline_image_samples.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "font/src/glyph_names.h"
#include "font/src/type3_outline.h"
#include "font/src/types/glyph_outline_bytes.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace zarn::pdf {
namespace {

// The records are copied whole, so they stay usable after the lock is released even if the
// registry changes.
std::vector<Type3FontResources> copy_type3_records(FontResourceRegistry& registry) {
    std::vector<Type3FontResources> records;
    std::lock_guard lock(registry.mutex);
    records.reserve(registry.value.size());
    for (const auto& [name, record] : registry.value)
        records.push_back(record);
    return records;
}

// The decoded data of a glyph procedure, or none.
std::optional<std::vector<std::uint8_t>> procedure_data(PdfResolver& resolver, ObjRef ref) {
    // Each failure, including an object that is not a stream, gives nothing and no message here;
    // the caller skips that glyph.
    auto object = resolve_object(resolver, ref);
    if (!object.ok())
        return std::nullopt;
    const auto* stream = std::get_if<PdfStream>(&object.value().value);
    if (!stream)
        return std::nullopt;
    auto data = decode_stream_data(resolver, *stream, ref);
    if (!data.ok())
        return std::nullopt;
    return std::move(data).value();
}

// Passes an absent mask through; otherwise moves the painted pixels instead of copying them.
std::optional<font::Type3ImageMask> as_glyph_mask(std::optional<ImageMaskPixels> pixels) {
    if (!pixels)
        return std::nullopt;
    return font::Type3ImageMask{pixels->width, pixels->height, std::move(pixels->painted)};
}

// A dictionary entry, one reference followed.
std::optional<PdfDictionary> dictionary_entry(PdfResolver& resolver, const PdfDictionary& dict, std::string_view key) {
    const PdfObject* entry = dict.find(key);
    if (!entry)
        return std::nullopt;
    if (const auto* direct = std::get_if<PdfDictionary>(&entry->value))
        return *direct;
    if (const auto* ref = std::get_if<ObjRef>(&entry->value)) {
        auto resolved = resolve_dict(resolver, *ref);
        if (resolved.ok())
            return std::move(resolved).value();
    }
    return std::nullopt;
}

// The image masks a font's glyph procedures draw: inline images decoded
// here, image XObjects looked up in the font's resources.
font::Type3ImageSource glyph_images(PdfResolver& resolver, const Type3FontResources& record) {
    // The callbacks hold the resolver by reference, so the returned source must not outlive it.
    // They run only when a glyph procedure draws an image.
    font::Type3ImageSource images;
    images.inline_image = [&resolver](std::span<const std::uint8_t> raw, std::span<const std::uint8_t> data) {
        // `raw` holds the image's dictionary text and `data` its encoded samples; the dictionary
        // is needed both to decode the samples and to read them as a mask.
        const PdfDictionary dict = inline_image_dictionary(raw);
        auto samples = decode_inline_image_samples(data, dict, nullptr, resolver.bilevel_decoders.get());
        if (!samples.ok())
            return std::optional<font::Type3ImageMask>{};
        return as_glyph_mask(image_mask_pixels(dict, samples.value()));
    };
    // Without resources there is nowhere to look up a name, so `xobject` stays unset and only
    // inline images are served.
    if (!record.resources)
        return images;
    // The resources reference is copied into the callback, so it does not depend on `record`. It
    // is resolved anew on each call, and a name that is missing or not stored as a Reference gives
    // no mask.
    images.xobject = [&resolver, resources = *record.resources](std::string_view name) {
        std::optional<font::Type3ImageMask> none;
        auto dict = resolve_dict(resolver, resources);
        if (!dict.ok())
            return none;
        auto xobjects = dictionary_entry(resolver, dict.value(), "XObject");
        const PdfObject* entry = xobjects ? xobjects->find(name) : nullptr;
        const auto* ref = entry ? std::get_if<ObjRef>(&entry->value) : nullptr;
        if (!ref)
            return none;
        auto stream = resolve_stream(resolver, *ref);
        if (!stream.ok())
            return none;
        auto samples = decode_stream_data(resolver, stream.value(), *ref);
        if (!samples.ok())
            return none;
        return as_glyph_mask(image_mask_pixels(stream.value().dict, samples.value()));
    };
    return images;
}

// The glyph name decides first. If it has no known character, a printable ASCII code stands for
// itself, so code 65 gives "A", and other codes, such as 200, give U+FFFD.
char32_t glyph_character(const std::string& glyph_name, std::uint8_t code) {
    if (auto unicode = font::glyph_name_to_unicode(glyph_name))
        return *unicode;
    return code >= 32 && code <= 126 ? char32_t(code) : U'\uFFFD';
}

}  // namespace

std::unordered_map<std::string, PdfFontAsset> snapshot_font_assets(const PdfDocument& document) {
    // The returned copy is made before the lock is released, so the caller can read it without
    // locking.
    std::lock_guard lock(document.font_asset_registry->mutex);
    return document.font_asset_registry->value;
}

std::vector<Type3Glyph> collect_type3_glyphs(PdfDocument& document) {
    std::vector<Type3Glyph> glyphs;
    if (!document.resolver)
        return glyphs;
    // Resolving and decoding run on a copy, without the registry's lock.
    std::vector<Type3FontResources> records = copy_type3_records(*document.font_resource_registry);
    // Sorting by name makes the output order independent of how the registry orders its records;
    // records with equal names keep their copied order.
    std::stable_sort(records.begin(), records.end(),
                     [](const Type3FontResources& a, const Type3FontResources& b) { return a.name < b.name; });
    for (const Type3FontResources& record : records) {
        if (record.char_procs.empty())
            continue;
        // Built once per font and shared by its glyphs, since the resources belong to the font.
        const font::Type3ImageSource images = glyph_images(*document.resolver, record);
        // code_glyph_names is a map by code, so it is walked in code order.
        for (const auto& [code, glyph_name] : record.code_glyph_names) {
            // A code may name a glyph for which the font has no procedure; it gives no record.
            auto procedure = record.char_procs.find(glyph_name);
            if (procedure == record.char_procs.end())
                continue;
            auto data = procedure_data(*document.resolver, procedure->second);
            if (!data)
                continue;
            auto outline = font::type3_outline(*data, record.font_matrix, images);
            if (!outline)
                continue;
            // There is one record per code, so two codes with the same glyph name give two records
            // with the same outline, told apart by `code`.
            glyphs.push_back(Type3Glyph{record.name, glyph_character(glyph_name, code),
                                        font::serialize_glyph_outline(*outline), code, glyph_name});
        }
    }
    return glyphs;
}

}  // namespace zarn::pdf
