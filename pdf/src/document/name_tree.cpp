#include "pdf/src/document/name_tree.h"

#include "core/src/format.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/typed_lookups.h"

namespace zarn::pdf {

namespace {

void limit_warning(PdfDiagnosticsSink& sink, std::string message) {
    sink.warning(PdfWarning{std::nullopt, std::nullopt, std::move(message), PdfWarningKind::ResourceLimit,
                            core::WarningLevel::Warning});
}

// Whether /Limits rules the name out. Only an Array starting with two
// Strings counts; a proper prefix sorts before the longer key, as
// std::string_view compares.
bool outside_limits(const PdfDictionary& node, std::string_view name) {
    const PdfObject* limits = node.find("Limits");
    const auto* array = limits ? std::get_if<PdfArray>(&limits->value) : nullptr;
    if (!array || array->items.size() < 2)
        return false;
    const auto* low = std::get_if<PdfString>(&array->items[0].value);
    const auto* high = std::get_if<PdfString>(&array->items[1].value);
    if (!low || !high)
        return false;
    return name < std::string_view(low->bytes) || name > std::string_view(high->bytes);
}

std::optional<PdfObject> search_leaf(PdfResolver& resolver, const std::vector<PdfObject>& names,
                                     std::string_view name, NameTreeWalk& walk, PdfDiagnosticsSink& sink) {
    // A trailing key without a value is never examined.
    for (std::size_t i = 0; i + 1 < names.size(); i += 2) {
        if (walk.entries >= limits::max_name_tree_entries) {
            limit_warning(sink, core::format("name tree entry limit ({}) reached, stopping lookup",
                                             limits::max_name_tree_entries));
            return std::nullopt;
        }
        ++walk.entries;
        const auto* key = std::get_if<PdfString>(&names[i].value);
        if (!key || key->bytes != name)
            continue;
        const PdfObject& value = names[i + 1];
        if (const auto* ref = std::get_if<ObjRef>(&value.value)) {
            auto resolved = resolve_object(resolver, *ref);
            if (!resolved.ok())
                return std::nullopt;
            return std::move(resolved).value();
        }
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PdfObject> walk_name_tree(PdfResolver& resolver, const PdfDictionary& node, std::string_view name,
                                        std::uint32_t depth, NameTreeWalk& walk, PdfDiagnosticsSink& sink) {
    if (depth >= limits::max_name_tree_depth) {
        limit_warning(sink, core::format("name tree depth limit ({}) reached, stopping lookup",
                                         limits::max_name_tree_depth));
        return std::nullopt;
    }
    if (outside_limits(node, name))
        return std::nullopt;
    if (const PdfObject* names = node.find("Names")) {
        if (const auto* array = std::get_if<PdfArray>(&names->value))
            return search_leaf(resolver, array->items, name, walk, sink);
    }
    const PdfObject* kids = node.find("Kids");
    const auto* array = kids ? std::get_if<PdfArray>(&kids->value) : nullptr;
    if (!array)
        return std::nullopt;
    for (const PdfObject& kid : array->items) {
        std::optional<PdfObject> found;
        if (const auto* ref = std::get_if<ObjRef>(&kid.value)) {
            if (!walk.visited.insert(*ref).second)
                continue;
            // Shared, not copied: a lookup passes over many kids, each
            // holding a long /Names array, to read their /Limits.
            auto resolved = resolve_shared(resolver, *ref);
            if (!resolved.ok())
                continue;
            const SharedObject held = std::move(resolved).value();
            const PdfDictionary* child = dictionary_of(*held);
            if (!child)
                continue;
            found = walk_name_tree(resolver, *child, name, depth + 1, walk, sink);
        } else if (const auto* dict = std::get_if<PdfDictionary>(&kid.value)) {
            found = walk_name_tree(resolver, *dict, name, depth + 1, walk, sink);
        }
        if (found)
            return found;
    }
    return std::nullopt;
}

}  // namespace zarn::pdf
