/*
 * Reads a pattern's type, and the shading and matrix of a shading pattern, following a reference
 * to the pattern first. Each lookup passes a null pointer on to the next, so a failure at any step
 * surfaces in one final check.
 */
#include "pdf/src/content/pattern/shading_pattern.h"

#include "pdf/src/content/pattern/tiling_pattern.h"
#include "pdf/src/content/shading/shading_objects.h"
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"

#include <utility>
#include <variant>

namespace zarn::pdf {

std::optional<std::int64_t> pattern_type(const PdfObject& pattern, PdfResolver& resolver) {
    PdfObject held;
    const PdfObject* value = follow_reference(pattern, resolver, held);
    const PdfDictionary* dict = value ? dictionary_of(*value) : nullptr;
    const PdfObject* entry = dict ? dict->find("PatternType") : nullptr;
    // Only an integer written in place counts; a reference here is not followed and gives nothing.
    const auto* integer = entry ? std::get_if<PdfInteger>(&entry->value) : nullptr;
    return integer ? std::optional<std::int64_t>(integer->value) : std::nullopt;
}

std::optional<ShadingPattern> load_shading_pattern(std::string_view name, const PdfObject& pattern,
                                                   PdfResolver& resolver, PdfDiagnosticsSink& sink) {
    PdfObject held;
    const PdfObject* value = follow_reference(pattern, resolver, held);
    const PdfDictionary* dict = value ? dictionary_of(*value) : nullptr;
    const PdfObject* shading = dict ? dict->find("Shading") : nullptr;
    PdfObject shading_held;
    const PdfObject* shading_value = shading ? follow_reference(*shading, resolver, shading_held) : nullptr;
    // Passing this check also proves dict and shading non-null, which the return below relies on.
    if (!shading_value || !dictionary_of(*shading_value)) {
        sink.warning(PdfWarning{std::nullopt, std::nullopt,
                                core::format("Pattern /{}: shading pattern has no usable /Shading", name),
                                PdfWarningKind::InvalidState, core::WarningLevel::Warning});
        return std::nullopt;
    }
    // The entry is returned as written, so a reference stays a reference; the resolved value
    // served only for the check. An unreadable matrix becomes the identity.
    return ShadingPattern{*shading, read_matrix(dict->find("Matrix"), resolver).value_or(core::identity_transform)};
}

}  // namespace zarn::pdf
