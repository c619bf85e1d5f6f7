#include "pdf/src/document/name_tree.h"

#include "core/src/format.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/object_cache.h"
#include "pdf/src/resolve/typed_lookups.h"
#include "pdf/src/resolve/tree_nodes.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zarn::pdf {

namespace {

void limit_warning(PdfDiagnosticsSink& sink, std::string message) {
    sink.warning(PdfWarning{std::nullopt, std::nullopt, std::move(message), PdfWarningKind::ResourceLimit,
                            core::WarningLevel::Warning});
}

// The node's /Limits when they bound its keys: an Array starting with two
// Strings.
std::optional<std::pair<std::string_view, std::string_view>> limits_of(const PdfDictionary& node) {
    const PdfObject* limits = node.find("Limits");
    const auto* array = limits ? std::get_if<PdfArray>(&limits->value) : nullptr;
    if (!array || array->items.size() < 2)
        return std::nullopt;
    const auto* low = std::get_if<PdfString>(&array->items[0].value);
    const auto* high = std::get_if<PdfString>(&array->items[1].value);
    if (!low || !high)
        return std::nullopt;
    return std::pair<std::string_view, std::string_view>(low->bytes, high->bytes);
}

// Whether /Limits rules the name out. A proper prefix sorts before the
// longer key, as std::string_view compares.
bool outside_limits(const PdfDictionary& node, std::string_view name) {
    const auto limits = limits_of(node);
    return limits && (name < limits->first || name > limits->second);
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

std::optional<PdfObject> walk_known_node(PdfResolver& resolver, const TreeNode& node, std::string_view name,
                                         std::uint32_t depth, NameTreeWalk& walk, PdfDiagnosticsSink& sink);

// What a lookup keeps of `node`: its range, and its kids when it is a node
// of kids that are all references (kids of other kinds but dictionaries
// are passed over by every lookup, so they are left out).
TreeNode summary_of(const PdfDictionary& node) {
    TreeNode summary;
    if (const auto limits = limits_of(node))
        summary.range = KeyRange{std::string(limits->first), std::string(limits->second)};
    if (const PdfObject* names = node.find("Names"); names && std::holds_alternative<PdfArray>(names->value))
        return summary;
    const PdfObject* kids = node.find("Kids");
    const auto* array = kids ? std::get_if<PdfArray>(&kids->value) : nullptr;
    if (!array)
        return summary;
    for (const PdfObject& kid : array->items) {
        if (const auto* ref = std::get_if<ObjRef>(&kid.value))
            summary.kids.push_back(*ref);
        else if (std::holds_alternative<PdfDictionary>(kid.value))
            return TreeNode{std::move(summary.range), false, {}};
    }
    summary.kids_known = true;
    return summary;
}

// The kid `ref` of a node at `depth` - 1, looked up as walk_name_tree
// would look up the dictionary it resolves to, through what earlier
// lookups remembered of it where they can.
std::optional<PdfObject> walk_kid(PdfResolver& resolver, ObjRef ref, std::string_view name, std::uint32_t depth,
                                  NameTreeWalk& walk, PdfDiagnosticsSink& sink) {
    if (!walk.visited.insert(ref))
        return std::nullopt;
    const TreeNode* known = resolver.tree_nodes.find(ref);
    if (known) {
        if (known->kids_known)
            return walk_known_node(resolver, *known, name, depth, walk, sink);
        // Ruled out by its range, unless it stands at the depth limit,
        // where reading it gives the limit's warning.
        if (depth < limits::max_name_tree_depth && known->range && !known->range->holds(name))
            return std::nullopt;
    }
    // Shared, not copied: a lookup may pass over many kids, each holding a
    // long /Names array, to read their /Limits.
    SharedObject held = resolver.tree_nodes.find_leaf(ref);
    const bool kept = held != nullptr;
    if (!kept) {
        auto resolved = resolve_shared(resolver, ref);
        if (!resolved.ok())
            return std::nullopt;
        held = std::move(resolved).value();
    }
    const PdfDictionary* child = dictionary_of(*held);
    if (!child)
        return std::nullopt;
    // Resolving reads no tree node, so `known` still tells.
    if (!known)
        resolver.tree_nodes.remember(ref, summary_of(*child));
    if (!kept) {
        const PdfObject* names = child->find("Names");
        if (const auto* array = names ? std::get_if<PdfArray>(&names->value) : nullptr)
            resolver.tree_nodes.remember_leaf(ref, held, array->items.size());
    }
    return walk_name_tree(resolver, *child, name, depth, walk, sink);
}

bool past_depth_limit(std::uint32_t depth, PdfDiagnosticsSink& sink) {
    if (depth < limits::max_name_tree_depth)
        return false;
    limit_warning(sink, core::format("name tree depth limit ({}) reached, stopping lookup",
                                     limits::max_name_tree_depth));
    return true;
}

// walk_name_tree over a node of kids as an earlier lookup remembered it.
std::optional<PdfObject> walk_known_node(PdfResolver& resolver, const TreeNode& node, std::string_view name,
                                         std::uint32_t depth, NameTreeWalk& walk, PdfDiagnosticsSink& sink) {
    if (past_depth_limit(depth, sink))
        return std::nullopt;
    if (node.range && !node.range->holds(name))
        return std::nullopt;
    for (ObjRef kid : node.kids) {
        if (std::optional<PdfObject> found = walk_kid(resolver, kid, name, depth + 1, walk, sink))
            return found;
    }
    return std::nullopt;
}

}  // namespace

bool VisitedKids::insert(ObjRef ref) {
    // At most half full, so a probe meets an empty slot soon.
    if (2 * (m_count + 1) > m_slots.size())
        grow();
    const std::uint64_t key = cache_key(ref) + 1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;; slot = (slot + 1) & mask) {
        if (m_slots[slot] == key)
            return false;
        if (m_slots[slot] == 0) {
            m_slots[slot] = key;
            ++m_count;
            return true;
        }
    }
}

void VisitedKids::grow() {
    std::vector<std::uint64_t> old = std::move(m_slots);
    m_slots.assign(old.empty() ? 64 : 2 * old.size(), 0);
    const std::size_t mask = m_slots.size() - 1;
    for (std::uint64_t key : old) {
        if (key == 0)
            continue;
        std::size_t slot = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = key;
    }
}

std::optional<PdfObject> walk_name_tree(PdfResolver& resolver, const PdfDictionary& node, std::string_view name,
                                        std::uint32_t depth, NameTreeWalk& walk, PdfDiagnosticsSink& sink) {
    if (past_depth_limit(depth, sink))
        return std::nullopt;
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
        if (const auto* ref = std::get_if<ObjRef>(&kid.value))
            found = walk_kid(resolver, *ref, name, depth + 1, walk, sink);
        else if (const auto* dict = std::get_if<PdfDictionary>(&kid.value))
            found = walk_name_tree(resolver, *dict, name, depth + 1, walk, sink);
        if (found)
            return found;
    }
    return std::nullopt;
}

}  // namespace zarn::pdf
