/*
 * Turns a shading dictionary into the record that painting works from. setup_shading resolves the
 * entry and checks its type, hands types 2 and 3 to axial_or_radial and answers the others with an
 * unsupported record. axial_or_radial gathers the coordinates, domain, extend flags and colour
 * space, and samples the colour function last, so bad coordinates are reported without evaluating
 * it. The colour space is loaded in full where possible and otherwise replaced by a device space
 * with a matching component count.
 */
#include "pdf/src/content/shading/shading_setup.h"

#include "pdf/src/content/color/color_space_components.h"

#include "pdf/src/content/shading/shading_function.h"
#include "pdf/src/content/shading/shading_objects.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zarn::pdf {

namespace {

void shading_warning(PdfDiagnosticsSink& sink, std::string message,
                     PdfWarningKind kind = PdfWarningKind::InvalidState) {
    sink.warning(PdfWarning{std::nullopt, std::nullopt, std::move(message), kind, core::WarningLevel::Warning});
}

core::ShadingKind unsupported(std::int64_t type) {
    // Callers pass 0 or a type already checked to lie in 1 to 7, so the narrowing conversion keeps
    // the value.
    return core::ShadingKind{core::UnsupportedShading{std::uint32_t(type)}};
}

bool is_true(const PdfObject& object) {
    const auto* boolean = std::get_if<PdfBoolean>(&object.value);
    return boolean && boolean->value;
}

// NaN needs its own test because NaN < 0 is false. A radius of -2 becomes 0, while 0 and positive
// values pass unchanged.
double radius(double value) { return std::isnan(value) || value < 0 ? 0.0 : value; }

// Types 2 and 3: the coordinates, the domain, the extend flags and the
// samples of the colour function.
core::ShadingKind axial_or_radial(const PdfDictionary& shading, std::int64_t type, PdfResolver& resolver,
                                  PdfDiagnosticsSink& sink) {
    const std::size_t needed = type == 2 ? 4 : 6;
    std::optional<std::vector<double>> coords = read_number_array(shading.find("Coords"), resolver);
    if (!coords) {
        shading_warning(sink, core::format("sh: Type {} shading missing /Coords array", type));
        return unsupported(type);
    }
    // Must come before the indexing below, which reads up to c[3] for type 2 and c[5] for type 3.
    // Extra numbers are accepted and ignored.
    if (coords->size() < needed) {
        shading_warning(sink, type == 2 ? core::format("sh: Type 2 /Coords has {} elements, expected 4 [x0 y0 x1 y1]",
                                                       coords->size())
                                        : core::format("sh: Type 3 /Coords has {} elements, expected 6 [x0 y0 r0 "
                                                       "x1 y1 r1]",
                                                       coords->size()));
        return unsupported(type);
    }
    std::array<double, 2> domain{0.0, 1.0};
    // Unlike /Coords, a missing or short /Domain is no error: [0 1] stays in force without a
    // warning.
    if (auto numbers = read_number_array(shading.find("Domain"), resolver); numbers && numbers->size() >= 2)
        domain = {(*numbers)[0], (*numbers)[1]};
    const ShadingExtend extend = read_extend(shading.find("Extend"), resolver);
    // The colour space is held by a temporary pointer that lives until the end of this statement,
    // so the reference stays valid throughout the call.
    auto samples = eval_shading_function(shading.find("Function"), resolver, sink, domain,
                                         *shading_color_space(shading, resolver));
    // No warning is added here, since eval_shading_function has already reported what it reports.
    if (!samples)
        return unsupported(type);
    const std::vector<double>& c = *coords;
    if (type == 2)
        return core::ShadingKind{
            core::AxialShading{c[0], c[1], c[2], c[3], std::move(*samples), extend.start, extend.end}};
    return core::ShadingKind{core::RadialShading{c[0], c[1], radius(c[2]), c[3], c[4], radius(c[5]),
                                                 std::move(*samples), extend.start, extend.end}};
}

}  // namespace

ShadingExtend read_extend(const PdfObject* object, PdfResolver& resolver) {
    if (!object)
        return {};
    // Declared outside the lookup because value may point into it until the flags have been read.
    PdfObject resolved;
    const PdfObject* value = follow_reference(*object, resolver, resolved);
    const auto* array = value ? std::get_if<PdfArray>(&value->value) : nullptr;
    if (!array)
        return {};
    // Each size test guards the index after it, so a short array is accepted: [true] sets start
    // and leaves end false.
    return {!array->items.empty() && is_true(array->items[0]), array->items.size() > 1 && is_true(array->items[1])};
}

std::uint8_t shading_components(const PdfDictionary& shading, PdfResolver& resolver) {
    const PdfObject* entry = shading.find("ColorSpace");
    if (!entry)
        return 3;
    PdfObject resolved;
    const PdfObject* value = follow_reference(*entry, resolver, resolved);
    if (!value)
        return 3;
    // A space whose count is known (a device or calibrated name, or an ICC
    // profile with its /N) gives it; the rest count by name as below.
    if (std::optional<std::uint8_t> count = color_space_value_components(*value, resolver);
        count && (*count == 1 || *count == 3 || *count == 4))
        return *count;
    // Reached when the count is unknown or is something other than 1, 3 or 4, such as 2. Every
    // path thus returns 1, 3 or 4, the counts shading_color_space passes to device_color_space.
    if (const auto* name = std::get_if<PdfName>(&value->value))
        return shading_color_space_components(name->bytes);
    // An array is judged by its first item alone: a /CalGray family gives 1 here, and a
    // /Separation family gives 3.
    if (const auto* array = std::get_if<PdfArray>(&value->value); array && !array->items.empty()) {
        if (const auto* family = std::get_if<PdfName>(&array->items.front().value))
            return shading_color_space_components(family->bytes);
    }
    return 3;
}

std::shared_ptr<const ColorSpace> shading_color_space(const PdfDictionary& shading, PdfResolver& resolver) {
    if (const PdfObject* entry = shading.find("ColorSpace")) {
        auto loaded = load_color_space(*entry, resolver);
        if (loaded.ok())
            return std::move(loaded).value();
    }
    // Reached both when /ColorSpace is absent, which gives three components, and when loading
    // failed. The load error is dropped, as there is no sink to report it to.
    return device_color_space(shading_components(shading, resolver));
}

// Names are compared exactly, including the short forms G and CMYK. RGB needs no test of its own
// because it shares the final 3.
std::uint8_t shading_color_space_components(std::string_view name) {
    if (name == "G" || name == "CalGray" || name == "DeviceGray")
        return 1;
    if (name == "CMYK" || name == "DeviceCMYK")
        return 4;
    return 3;
}

core::ShadingKind setup_shading(const PdfObject& shading, PdfResolver& resolver, PdfDiagnosticsSink& sink) {
    // Kept at function scope because dictionary may point into it, up to and including the call to
    // axial_or_radial.
    PdfObject resolved;
    const PdfObject* value = follow_reference(shading, resolver, resolved);
    // A reference that did not resolve and an object without a dictionary both end as null here,
    // so one test and one warning serve both.
    const PdfDictionary* dictionary = value ? dictionary_of(*value) : nullptr;
    if (!dictionary) {
        shading_warning(sink, "sh: shading resource is not a dict/stream, skipping");
        return unsupported(0);
    }
    const PdfObject* type_entry = dictionary->find("ShadingType");
    const auto* integer = type_entry ? std::get_if<PdfInteger>(&type_entry->value) : nullptr;
    // A missing entry, or one not held as an integer, becomes -1. That fails the range check below
    // and is the number shown in the warning.
    const std::int64_t type = integer ? integer->value : -1;
    if (type < 1 || type > 7) {
        shading_warning(sink, core::format("sh: invalid /ShadingType {}", type));
        return unsupported(0);
    }
    // Mesh and patch shadings (4 to 7) are read into triangles by the
    // caller, which reports a mesh that gives none.
    if (type >= 4)
        return unsupported(type);
    // So are function-based ones, whose function reports itself; one
    // without a function has nothing to draw.
    if (type == 1) {
        if (!dictionary->find("Function"))
            shading_warning(sink, "sh: unsupported /ShadingType 1, falling through to base fill",
                            PdfWarningKind::UnsupportedShadingType);
        return unsupported(type);
    }
    // Only types 2 and 3 get this far, which lets axial_or_radial treat whatever is not 2 as
    // radial.
    return axial_or_radial(*dictionary, type, resolver, sink);
}

}  // namespace zarn::pdf
