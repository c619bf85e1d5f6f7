#include "pdf/src/document/outline.h"

#include "core/src/format.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <algorithm>
#include <unordered_map>

namespace zarn::pdf {

namespace {

void outline_warning(PdfDiagnosticsSink& sink, PdfWarningKind kind, std::string message) {
    sink.warning(PdfWarning{std::nullopt, std::nullopt, std::move(message), kind, core::WarningLevel::Warning});
}

std::optional<ObjRef> reference_entry(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* value = dict.find(key);
    const auto* ref = value ? std::get_if<ObjRef>(&value->value) : nullptr;
    return ref ? std::optional<ObjRef>(*ref) : std::nullopt;
}

// A Dictionary entry as stored, or the dictionary a Reference there
// resolves to; nothing otherwise, failures included.
std::optional<PdfDictionary> dictionary_entry(PdfResolver& resolver, const PdfDictionary& dict,
                                              std::string_view key) {
    const PdfObject* value = dict.find(key);
    if (!value)
        return std::nullopt;
    if (const auto* direct = std::get_if<PdfDictionary>(&value->value))
        return *direct;
    const auto* ref = std::get_if<ObjRef>(&value->value);
    if (!ref)
        return std::nullopt;
    auto resolved = resolve_dict(resolver, *ref);
    if (!resolved.ok())
        return std::nullopt;
    return std::move(resolved).value();
}

// /Title as text. TeX's hyperref writes every title as an indirect string,
// so one Reference is followed; one that does not resolve to a String gives
// an empty title, silently, like any other value.
std::string title_of(PdfResolver& resolver, const PdfDictionary& item) {
    const PdfObject* title = item.find("Title");
    if (!title)
        return {};
    if (const auto* ref = std::get_if<ObjRef>(&title->value)) {
        auto resolved = resolve_object(resolver, *ref);
        const auto* string = resolved.ok() ? std::get_if<PdfString>(&resolved.value().value) : nullptr;
        return string ? decode_text_string(string->bytes) : std::string();
    }
    const auto* string = std::get_if<PdfString>(&title->value);
    return string ? decode_text_string(string->bytes) : std::string();
}

// The item's /Dest, else the /D of its /A when that is a GoTo action (one
// Reference to the action followed).
std::optional<PdfObject> item_destination(PdfResolver& resolver, const PdfDictionary& item) {
    if (const PdfObject* destination = item.find("Dest"))
        return *destination;
    std::optional<PdfDictionary> action = dictionary_entry(resolver, item, "A");
    if (!action)
        return std::nullopt;
    const PdfObject* kind = action->find("S");
    const auto* name = kind ? std::get_if<PdfName>(&kind->value) : nullptr;
    if (!name || name->bytes != "GoTo")
        return std::nullopt;
    const PdfObject* destination = action->find("D");
    return destination ? std::optional<PdfObject>(*destination) : std::nullopt;
}

using PageIndices = std::unordered_map<ObjRef, std::uint64_t, ObjRefHash>;

// The pages the document knows by reference: the whole list, or under a
// selection found by descent only the selected pages.
PageIndices page_indices(const PdfDocument& document) {
    PageIndices indices;
    if (document.descended_pages) {
        for (const auto& [index, ref] : document.descended_pages->found)
            indices.emplace(ref, index);
        return indices;
    }
    indices.reserve(document.pages.size());
    for (std::uint64_t index = 0; index < document.pages.size(); ++index)
        indices.emplace(document.pages[index], index);
    return indices;
}

// The destinations stored under the names the outline uses.
struct NamedDestinations {
    std::vector<std::string> wanted;  // sorted, each once
    std::unordered_map<std::string, PdfObject> found;
    VisitedNodes visited;
    std::uint64_t entries = 0;
    bool stopped = false;

    bool wants(std::string_view name) const { return std::binary_search(wanted.begin(), wanted.end(), name); }
};

// Whether /Limits leave room for a wanted name; a node without two String
// limits may hold any.
bool may_hold_wanted(const PdfDictionary& node, const std::vector<std::string>& wanted) {
    const PdfObject* limits = node.find("Limits");
    const auto* array = limits ? std::get_if<PdfArray>(&limits->value) : nullptr;
    if (!array || array->items.size() < 2)
        return true;
    const auto* low = std::get_if<PdfString>(&array->items[0].value);
    const auto* high = std::get_if<PdfString>(&array->items[1].value);
    if (!low || !high)
        return true;
    auto first = std::lower_bound(wanted.begin(), wanted.end(), std::string_view(low->bytes));
    return first != wanted.end() && std::string_view(*first) <= std::string_view(high->bytes);
}

// One walk over the /Dests name tree for all the outline's names, rather
// than one lookup per item, so that a tree of very large leaves is read once.
// Each node is entered once and nodes whose /Limits hold none of the names
// are passed over; depth and the pairs examined are bounded as for a lookup.
void collect_tree_names(PdfResolver& resolver, const PdfDictionary& node, std::uint32_t depth,
                        NamedDestinations& names, PdfDiagnosticsSink& sink) {
    if (names.stopped)
        return;
    if (depth >= limits::max_name_tree_depth) {
        outline_warning(sink, PdfWarningKind::ResourceLimit,
                        core::format("name tree depth limit ({}) reached, stopping lookup",
                                     limits::max_name_tree_depth));
        return;
    }
    if (!may_hold_wanted(node, names.wanted))
        return;
    if (const PdfObject* pairs = node.find("Names")) {
        if (const auto* array = std::get_if<PdfArray>(&pairs->value)) {
            for (std::size_t i = 0; i + 1 < array->items.size(); i += 2) {
                if (names.entries >= limits::max_name_tree_entries) {
                    outline_warning(sink, PdfWarningKind::ResourceLimit,
                                    core::format("name tree entry limit ({}) reached, stopping lookup",
                                                 limits::max_name_tree_entries));
                    names.stopped = true;
                    return;
                }
                ++names.entries;
                const auto* key = std::get_if<PdfString>(&array->items[i].value);
                if (key && names.wants(key->bytes))
                    names.found.try_emplace(key->bytes, array->items[i + 1]);
            }
            return;
        }
    }
    const PdfObject* kids = node.find("Kids");
    const auto* array = kids ? std::get_if<PdfArray>(&kids->value) : nullptr;
    if (!array)
        return;
    for (const PdfObject& kid : array->items) {
        if (const auto* ref = std::get_if<ObjRef>(&kid.value)) {
            if (!names.visited.insert(*ref).second)
                continue;
            // Shared, not copied: leaves hold long /Names arrays.
            SharedObject held;
            auto resolved = resolve_dict_shared(resolver, *ref, held);
            if (resolved.ok())
                collect_tree_names(resolver, *resolved.value(), depth + 1, names, sink);
        } else if (const auto* dict = std::get_if<PdfDictionary>(&kid.value)) {
            collect_tree_names(resolver, *dict, depth + 1, names, sink);
        }
    }
}

// The name tree first, then the catalog's /Dests dictionary for the names
// the tree does not hold, as a link's names are looked up.
void collect_named_destinations(PdfResolver& resolver, const PdfDictionary& catalog, NamedDestinations& names,
                                PdfDiagnosticsSink& sink) {
    if (std::optional<PdfDictionary> tree_root = dictionary_entry(resolver, catalog, "Names")) {
        if (std::optional<PdfDictionary> tree = dictionary_entry(resolver, *tree_root, "Dests"))
            collect_tree_names(resolver, *tree, 0, names, sink);
    }
    std::optional<PdfDictionary> dests = dictionary_entry(resolver, catalog, "Dests");
    if (!dests)
        return;
    for (const PdfDictionaryEntry& entry : dests->entries) {
        if (names.wants(entry.key))
            names.found.try_emplace(entry.key, entry.value);
    }
}

// The name a destination value is, if it is one.
const std::string* destination_name(const PdfObject& value) {
    if (const auto* name = std::get_if<PdfName>(&value.value))
        return &name->bytes;
    if (const auto* string = std::get_if<PdfString>(&value.value))
        return &string->bytes;
    return nullptr;
}

std::optional<double> number_of(const PdfObject& value) {
    if (const auto* integer = std::get_if<PdfInteger>(&value.value))
        return double(integer->value);
    if (const auto* real = std::get_if<PdfReal>(&value.value))
        return real->value;
    return std::nullopt;
}

struct Target {
    std::optional<std::uint64_t> page_index;
    std::optional<double> top;
};

// [page /XYZ left top zoom], [page /FitH top], [page /FitBH top] and
// [page /FitR left bottom right top] set a top; the other fits do not.
Target explicit_target(const std::vector<PdfObject>& items, const PageIndices& pages) {
    if (items.empty())
        return {};
    const auto* page = std::get_if<ObjRef>(&items[0].value);
    auto found = page ? pages.find(*page) : pages.end();
    if (found == pages.end())
        return {};
    Target target{found->second, std::nullopt};
    const auto* fit = items.size() > 1 ? std::get_if<PdfName>(&items[1].value) : nullptr;
    if (!fit)
        return target;
    std::size_t top_at = 0;
    if (fit->bytes == "XYZ")
        top_at = 3;
    else if (fit->bytes == "FitH" || fit->bytes == "FitBH")
        top_at = 2;
    else if (fit->bytes == "FitR")
        top_at = 5;
    if (top_at != 0 && top_at < items.size())
        target.top = number_of(items[top_at]);
    return target;
}

struct TargetContext {
    PdfResolver& resolver;
    const PageIndices& pages;
    const NamedDestinations& names;
};

// Where a destination value leads: References and names followed, a
// dictionary through its /D, at most limits::max_link_target_depth steps.
Target target_of(const PdfObject& value, const TargetContext& context, std::uint32_t depth) {
    if (depth >= limits::max_link_target_depth)
        return {};
    if (const auto* array = std::get_if<PdfArray>(&value.value))
        return explicit_target(array->items, context.pages);
    if (const auto* ref = std::get_if<ObjRef>(&value.value)) {
        auto resolved = resolve_object(context.resolver, *ref);
        return resolved.ok() ? target_of(resolved.value(), context, depth + 1) : Target{};
    }
    if (const auto* dict = std::get_if<PdfDictionary>(&value.value)) {
        const PdfObject* destination = dict->find("D");
        return destination ? target_of(*destination, context, depth + 1) : Target{};
    }
    if (const std::string* name = destination_name(value)) {
        auto found = context.names.found.find(*name);
        return found != context.names.found.end() ? target_of(found->second, context, depth + 1) : Target{};
    }
    return {};
}

// The names among the destinations, References followed as target_of
// follows them, so that one walk over the name tree finds them all.
void gather_names(const PdfObject& value, PdfResolver& resolver, std::vector<std::string>& names,
                  std::uint32_t depth) {
    if (depth >= limits::max_link_target_depth)
        return;
    if (const std::string* name = destination_name(value)) {
        names.push_back(*name);
    } else if (const auto* ref = std::get_if<ObjRef>(&value.value)) {
        auto resolved = resolve_object(resolver, *ref);
        if (resolved.ok())
            gather_names(resolved.value(), resolver, names, depth + 1);
    } else if (const auto* dict = std::get_if<PdfDictionary>(&value.value)) {
        if (const PdfObject* destination = dict->find("D"))
            gather_names(*destination, resolver, names, depth + 1);
    }
}

// Gives the items their targets, in the order the walk read them.
void set_targets(std::vector<OutlineItem>& items, const std::vector<std::optional<PdfObject>>& destinations,
                 std::size_t& next, const TargetContext& context) {
    for (OutlineItem& item : items) {
        if (next >= destinations.size())
            return;
        if (const std::optional<PdfObject>& destination = destinations[next++]) {
            Target target = target_of(*destination, context, 0);
            item.page_index = target.page_index;
            item.top = target.top;
        }
        set_targets(item.children, destinations, next, context);
    }
}

}  // namespace

std::vector<OutlineItem> walk_outline_items(PdfResolver& resolver, ObjRef first, OutlineWalk& walk,
                                            std::uint32_t depth, PdfDiagnosticsSink& sink) {
    if (depth >= limits::max_outline_depth) {
        outline_warning(sink, PdfWarningKind::ResourceLimit,
                        core::format("bookmark depth limit ({}) reached, truncating subtree",
                                     limits::max_outline_depth));
        return {};
    }
    std::vector<OutlineItem> items;
    std::optional<ObjRef> current = first;
    while (current) {
        if (!walk.visited.insert(*current).second)
            break;
        if (walk.visited.size() > limits::max_outline_references) {
            outline_warning(sink, PdfWarningKind::ResourceLimit,
                            core::format("bookmark count limit ({}) reached, skipping remaining",
                                         limits::max_outline_references));
            break;
        }
        auto resolved = resolve_dict(resolver, *current);
        if (!resolved.ok()) {
            outline_warning(sink, PdfWarningKind::InvalidState,
                            core::format("failed to resolve bookmark entry {}: {}", reference_text(*current),
                                         resolved.error().text()));
            break;
        }
        const PdfDictionary& entry = resolved.value();
        OutlineItem item;
        item.title = title_of(resolver, entry);
        walk.destinations.push_back(item_destination(resolver, entry));
        if (std::optional<ObjRef> child = reference_entry(entry, "First"))
            item.children = walk_outline_items(resolver, *child, walk, depth + 1, sink);
        items.push_back(std::move(item));
        current = reference_entry(entry, "Next");
    }
    return items;
}

std::vector<OutlineItem> document_outline(PdfDocument& document) {
    ensure_catalog(document);
    if (!document.resolver)
        return {};
    PdfResolver& resolver = *document.resolver;
    PdfDiagnosticsSink& sink = *document.diagnostics;
    std::optional<PdfDictionary> resolved_catalog;
    const PdfDictionary* catalog = document.catalog ? &*document.catalog : nullptr;
    if (!catalog) {
        std::optional<ObjRef> root = reference_entry(resolver.trailer, "Root");
        if (!root)
            return {};
        auto resolved = resolve_dict(resolver, *root);
        if (!resolved.ok()) {
            outline_warning(sink, PdfWarningKind::InvalidState,
                            core::format("failed to resolve catalog for bookmarks: {}", resolved.error().text()));
            return {};
        }
        resolved_catalog = std::move(resolved).value();
        catalog = &*resolved_catalog;
    }
    std::optional<ObjRef> outlines_ref = reference_entry(*catalog, "Outlines");
    if (!outlines_ref)
        return {};
    auto outlines = resolve_dict(resolver, *outlines_ref);
    if (!outlines.ok()) {
        outline_warning(sink, PdfWarningKind::InvalidState,
                        core::format("failed to resolve /Outlines dict: {}", outlines.error().text()));
        return {};
    }
    std::optional<ObjRef> first = reference_entry(outlines.value(), "First");
    if (!first)
        return {};
    OutlineWalk walk{VisitedNodes{*outlines_ref}, {}};
    std::vector<OutlineItem> items = walk_outline_items(resolver, *first, walk, 0, sink);

    NamedDestinations names;
    for (const std::optional<PdfObject>& destination : walk.destinations) {
        if (destination)
            gather_names(*destination, resolver, names.wanted, 0);
    }
    std::sort(names.wanted.begin(), names.wanted.end());
    names.wanted.erase(std::unique(names.wanted.begin(), names.wanted.end()), names.wanted.end());
    if (!names.wanted.empty())
        collect_named_destinations(resolver, *catalog, names, sink);
    const PageIndices pages = page_indices(document);
    std::size_t next = 0;
    set_targets(items, walk.destinations, next, TargetContext{resolver, pages, names});
    return items;
}

}  // namespace zarn::pdf
