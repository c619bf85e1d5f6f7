/*
 * Reads the /Pattern entries into a table by name text, with values kept as written and references
 * unresolved; a missing or unusable category gives an empty table.
 */
#include "pdf/src/content/pattern/pattern_resources.h"

#include "pdf/src/object/resource_name.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <optional>
#include <utility>

namespace zarn::pdf {

PatternResources load_pattern_resources(const PdfDictionary& resources, PdfResolver& resolver) {
    PatternResources patterns;
    std::optional<PdfDictionary> entries = dict_get_dict_or_none(resolver, resources, "Pattern");
    if (!entries)
        return patterns;
    // Later entries overwrite earlier ones of the same name.
    for (auto& entry : entries->entries)
        patterns.insert_or_assign(resource_name_text(entry.key), std::move(entry.value));
    return patterns;
}

}  // namespace zarn::pdf
