/*
 * Copies the entries of a resource category into a table keyed by name text, leaving references
 * unresolved; the pattern and shading loaders differ only in the category they ask for.
 */
#include "pdf/src/content/paint_resources.h"

#include "pdf/src/object/resource_name.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <optional>
#include <utility>

namespace zarn::pdf {

namespace {

std::unordered_map<std::string, PdfObject> resource_entries(const PdfDictionary& resources, const char* category,
                                                            PdfResolver& resolver) {
    std::unordered_map<std::string, PdfObject> table;
    std::optional<PdfDictionary> entries = dict_get_dict_or_none(resolver, resources, category);
    if (!entries)
        return table;
    // The dictionary is a local value, so its entries can be moved out. For a repeated name the
    // last value stays.
    for (auto& entry : entries->entries)
        table.insert_or_assign(resource_name_text(entry.key), std::move(entry.value));
    return table;
}

}  // namespace

PatternResources load_pattern_resources(const PdfDictionary& resources, PdfResolver& resolver) {
    return resource_entries(resources, "Pattern", resolver);
}

ShadingResources load_shading_resources(const PdfDictionary& resources, PdfResolver& resolver) {
    return resource_entries(resources, "Shading", resolver);
}

}  // namespace zarn::pdf
