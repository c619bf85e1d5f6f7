/*
 * Pulls single entries out of a page or annotation dictionary and reduces each to a plain value,
 * with an empty result, zero or false when the entry is missing or of the wrong type. The
 * annotation array and the appearance dictionary may sit behind a reference, which is resolved
 * here; rectangle, flags and subtype are read only as stored directly. The readers themselves
 * report nothing.
 */
#include "pdf/src/document/annotation_entries.h"

#include "pdf/src/resolve/resolver.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <algorithm>
#include <cmath>

namespace zarn::pdf {

namespace {

// The smaller and larger of two coordinates; a NaN gives way to the other.
std::pair<double, double> ordered(double a, double b) {
    // Comparisons with NaN are false, so min and max would depend on the argument order. (NaN, 7)
    // gives {7, 7}; two NaNs stay NaN.
    if (std::isnan(a))
        return {b, b};
    if (std::isnan(b))
        return {a, a};
    return {std::min(a, b), std::max(a, b)};
}

}  // namespace

std::vector<PdfObject> page_annots(PdfPage& page) {
    const PdfObject* annots = page.dict.find("Annots");
    if (!annots)
        return {};
    if (const auto* array = std::get_if<PdfArray>(&annots->value))
        return array->items;
    const auto* ref = std::get_if<ObjRef>(&annots->value);
    if (!ref || !page.resolver)
        return {};
    auto resolved = resolve_object(*page.resolver, *ref);
    if (!resolved.ok())
        return {};
    // The items are moved out of the local result, so they are not copied again.
    auto* array = std::get_if<PdfArray>(&resolved.value().value);
    return array ? std::move(array->items) : std::vector<PdfObject>();
}

void annotation_warning(const PdfPage& page, std::string message) {
    page.diagnostics->warning(PdfWarning{std::nullopt, page.index, "annotations: " + std::move(message),
                                         PdfWarningKind::InvalidState, core::WarningLevel::Warning});
}

std::optional<PageRect> annotation_rect(const PdfDictionary& annotation) {
    const PdfObject* rect = annotation.find("Rect");
    const auto* array = rect ? std::get_if<PdfArray>(&rect->value) : nullptr;
    if (!array || array->items.size() < 4)
        return std::nullopt;
    double corners[4];
    for (std::size_t i = 0; i < 4; ++i) {
        std::optional<double> number = number_value(array->items[i]);
        if (!number)
            return std::nullopt;
        corners[i] = *number;
    }
    // Any two opposite corners will do: [300 700 100 650] becomes x 100 to 300 and y 650 to 700.
    auto [x0, x1] = ordered(corners[0], corners[2]);
    auto [y0, y1] = ordered(corners[1], corners[3]);
    return PageRect{x0, y0, x1, y1};
}

std::uint32_t annotation_flags(const PdfDictionary& annotation) {
    const PdfObject* flags = annotation.find("F");
    const auto* integer = flags ? std::get_if<PdfInteger>(&flags->value) : nullptr;
    // The cast keeps the value modulo 2^32, so -1 becomes 4294967295.
    return integer ? static_cast<std::uint32_t>(integer->value) : 0;
}

std::optional<ObjRef> normal_appearance_ref(PdfResolver& resolver, const PdfDictionary& annotation) {
    const PdfObject* ap = annotation.find("AP");
    if (!ap)
        return std::nullopt;
    // Declared outside the branch because appearances may point into it until the function
    // returns.
    std::optional<PdfDictionary> resolved;
    const PdfDictionary* appearances = std::get_if<PdfDictionary>(&ap->value);
    if (const auto* ref = std::get_if<ObjRef>(&ap->value)) {
        auto dict = resolve_dict(resolver, *ref);
        if (!dict.ok())
            return std::nullopt;
        resolved = std::move(dict).value();
        appearances = &*resolved;
    }
    const PdfObject* normal = appearances ? appearances->find("N") : nullptr;
    if (!normal)
        return std::nullopt;
    // Returned unresolved; whoever uses it has to check that it leads to a stream.
    if (const auto* ref = std::get_if<ObjRef>(&normal->value))
        return *ref;
    const auto* states = std::get_if<PdfDictionary>(&normal->value);
    if (!states)
        return std::nullopt;
    const PdfObject* as = annotation.find("AS");
    const auto* state = as ? std::get_if<PdfName>(&as->value) : nullptr;
    // A state missing from the table gives nothing; Off is tried only when /AS is absent or not a
    // Name.
    const PdfObject* entry = states->find(state ? std::string_view(state->bytes) : std::string_view("Off"));
    const auto* ref = entry ? std::get_if<ObjRef>(&entry->value) : nullptr;
    return ref ? std::optional<ObjRef>(*ref) : std::nullopt;
}

bool has_subtype(const PdfDictionary& annotation, std::string_view subtype) {
    const PdfObject* value = annotation.find("Subtype");
    const auto* name = value ? std::get_if<PdfName>(&value->value) : nullptr;
    return name && name->bytes == subtype;
}

}  // namespace zarn::pdf
