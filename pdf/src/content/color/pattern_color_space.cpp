/*
 * Classifies a colour-space value as a bare pattern space, a pattern space with a base, or
 * neither, and collects the resource names of those written directly. Both entry points share one
 * test that looks only at a value already at hand; pattern_color_space_kind resolves a reference
 * before running it. The collection skips references first, so it classifies its entries without
 * resolving them.
 */
#include "pdf/src/content/color/pattern_color_space.h"

#include "pdf/src/object/resource_name.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <optional>
#include <variant>

namespace zarn::pdf {

namespace {

PatternSpaceKind direct_pattern_kind(const PdfObject& value) {
    if (const auto* name = std::get_if<PdfName>(&value.value))
        return name->bytes == "Pattern" ? PatternSpaceKind::Bare : PatternSpaceKind::NotPattern;
    const auto* array = std::get_if<PdfArray>(&value.value);
    if (!array || array->items.empty())
        return PatternSpaceKind::NotPattern;
    // A family name held by reference does not match: only the array itself may have been
    // resolved.
    const auto* family = std::get_if<PdfName>(&array->items[0].value);
    if (!family || family->bytes != "Pattern")
        return PatternSpaceKind::NotPattern;
    // [/Pattern] is bare; [/Pattern /DeviceRGB] has two items and so carries a base.
    return array->items.size() == 1 ? PatternSpaceKind::Bare : PatternSpaceKind::WithBase;
}

}  // namespace

PatternSpaceKind pattern_color_space_kind(const PdfObject& value, PdfResolver& resolver) {
    const auto* ref = std::get_if<ObjRef>(&value.value);
    if (!ref)
        return direct_pattern_kind(value);
    auto resolved = resolve_object(resolver, *ref);
    if (!resolved.ok())
        return PatternSpaceKind::NotPattern;
    return direct_pattern_kind(resolved.value());
}

std::unordered_set<std::string> load_pattern_color_spaces(const PdfDictionary& resources, PdfResolver& resolver) {
    std::unordered_set<std::string> names;
    std::optional<PdfDictionary> spaces = dict_get_dict_or_none(resolver, resources, "ColorSpace");
    if (!spaces)
        return names;
    for (const auto& entry : spaces->entries) {
        // cs resolves indirect entries when it meets them.
        if (std::holds_alternative<ObjRef>(entry.value.value))
            continue;
        if (pattern_color_space_kind(entry.value, resolver) != PatternSpaceKind::NotPattern)
            names.insert(resource_name_text(entry.key));
    }
    return names;
}

}  // namespace zarn::pdf
