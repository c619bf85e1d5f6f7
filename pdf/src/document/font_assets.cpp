#include "pdf/src/document/font_assets.h"

#include "pdf/src/resolve/stream_data.h"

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

char32_t glyph_character(const std::string& glyph_name, std::uint8_t code) {
    if (auto unicode = font::glyph_name_to_unicode(glyph_name))
        return *unicode;
    return code >= 32 && code <= 126 ? char32_t(code) : U'\uFFFD';
}

}  // namespace

std::unordered_map<std::string, PdfFontAsset> snapshot_font_assets(const PdfDocument& document) {
    std::lock_guard lock(document.font_asset_registry->mutex);
    return document.font_asset_registry->value;
}

std::vector<Type3Glyph> collect_type3_glyphs(PdfDocument& document) {
    std::vector<Type3Glyph> glyphs;
    if (!document.resolver)
        return glyphs;
    // Resolving and decoding run on a copy, without the registry's lock.
    std::vector<Type3FontResources> records = copy_type3_records(*document.font_resource_registry);
    std::stable_sort(records.begin(), records.end(),
                     [](const Type3FontResources& a, const Type3FontResources& b) { return a.name < b.name; });
    for (const Type3FontResources& record : records) {
        if (record.char_procs.empty())
            continue;
        // code_glyph_names is a map by code, so it is walked in code order.
        for (const auto& [code, glyph_name] : record.code_glyph_names) {
            auto procedure = record.char_procs.find(glyph_name);
            if (procedure == record.char_procs.end())
                continue;
            auto data = procedure_data(*document.resolver, procedure->second);
            if (!data)
                continue;
            auto outline = font::type3_outline(*data, record.font_matrix);
            if (!outline)
                continue;
            glyphs.push_back(Type3Glyph{record.name, glyph_character(glyph_name, code),
                                        font::serialize_glyph_outline(*outline)});
        }
    }
    return glyphs;
}

}  // namespace zarn::pdf
