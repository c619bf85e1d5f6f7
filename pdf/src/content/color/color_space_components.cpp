/*
 * Finds how many components a colour space takes, starting from a bare name, a colour-space value
 * or a resource key. A key leads to a count already stored or to a reference, whose resolved value
 * is then examined; that value in turn is matched by name or, for ICCBased, by its profile stream.
 */
#include "pdf/src/content/color/color_space_components.h"

#include <string>
#include <variant>

namespace zarn::pdf {

std::uint8_t color_space_components(std::string_view name) {
    // The length picks the few names that could match, so at most two comparisons are made.
    switch (name.size()) {
    case 1:
        return name == "G" ? 1 : 0;
    case 3:
        return name == "RGB" || name == "Lab" ? 3 : 0;
    case 4:
        return name == "CMYK" ? 4 : 0;
    case 6:
        return name == "CalRGB" ? 3 : 0;
    case 7:
        return name == "CalGray" ? 1 : 0;
    case 9:
        return name == "DeviceRGB" ? 3 : 0;
    case 10:
        return name == "DeviceGray" ? 1 : name == "DeviceCMYK" ? 4 : 0;
    default:
        return 0;
    }
}

std::optional<std::uint8_t> color_space_value_components(const PdfObject& value, PdfResolver& resolver) {
    if (const auto* name = std::get_if<PdfName>(&value.value)) {
        // The name lookup says 0 for unknown, which becomes an empty result here.
        if (std::uint8_t count = color_space_components(name->bytes))
            return count;
        return std::nullopt;
    }
    const auto* array = std::get_if<PdfArray>(&value.value);
    if (!array || array->items.empty())
        return std::nullopt;
    const auto* family = std::get_if<PdfName>(&array->items[0].value);
    if (!family)
        return std::nullopt;
    if (std::uint8_t count = color_space_components(family->bytes))
        return count;
    if (family->bytes != "ICCBased" || array->items.size() < 2)
        return std::nullopt;
    // The profile must be given as a reference; any other second element yields no count.
    const auto* ref = std::get_if<ObjRef>(&array->items[1].value);
    if (!ref)
        return std::nullopt;
    auto profile = resolve_object(resolver, *ref);
    if (!profile.ok())
        return std::nullopt;
    const auto* stream = std::get_if<PdfStream>(&profile.value().value);
    if (!stream)
        return std::nullopt;
    const PdfObject* n = stream->dict.find("N");
    const auto* integer = n ? std::get_if<PdfInteger>(&n->value) : nullptr;
    if (!integer)
        return std::nullopt;
    // Keeps the low byte, so 259 gives 3 and 256 gives 0, a count that is returned as such and not
    // as unknown.
    return static_cast<std::uint8_t>(integer->value & 0xFF);
}

// Stored counts are tried first, so a key found there needs no resolving.
std::optional<std::uint8_t> named_color_space_components(ContentInterpreter& run, const std::string& key) {
    if (auto direct = run.resources.direct_color_space_components.find(key);
        direct != run.resources.direct_color_space_components.end())
        return direct->second;
    auto indirect = run.resources.color_spaces.references.find(key);
    if (indirect == run.resources.color_spaces.references.end())
        return std::nullopt;
    auto value = resolve_object(*run.environment.resolver, indirect->second);
    if (!value.ok())
        return std::nullopt;
    return color_space_value_components(value.value(), *run.environment.resolver);
}

}  // namespace zarn::pdf
