/*
 * Lets callers read an entry the same way whether it is written in place or as a reference.
 */
#include "pdf/src/content/shading/shading_objects.h"

#include <utility>
#include <variant>

namespace zarn::pdf {

const PdfObject* follow_reference(const PdfObject& object, PdfResolver& resolver, PdfObject& storage) {
    const auto* ref = std::get_if<ObjRef>(&object.value);
    if (!ref)
        return &object;
    auto resolved = resolve_object(resolver, *ref);
    if (!resolved.ok() || std::holds_alternative<PdfNull>(resolved.value().value))
        return nullptr;
    // Storage is written only here, so a direct object leaves it untouched.
    storage = std::move(resolved).value();
    return &storage;
}

}  // namespace zarn::pdf
