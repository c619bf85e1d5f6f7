#include "pdf/src/document/page_tree.h"

#include "core/src/format.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <string>

namespace zarn::pdf {

namespace {

void warn(PdfDiagnosticsSink& sink, PdfWarningKind kind, std::string message) {
    sink.warning(PdfWarning{std::nullopt, std::nullopt, std::move(message), kind, core::WarningLevel::Warning});
}

const std::vector<PdfObject>* direct_kids(const PdfDictionary& node) {
    const PdfObject* kids = node.find("Kids");
    const auto* array = kids ? std::get_if<PdfArray>(&kids->value) : nullptr;
    return array ? &array->items : nullptr;
}

// Drops the leaf the walk just read from the cache when the walk has already
// kept its share and the leaf was not cached before it read it.
void release_leaf(PdfResolver& resolver, ObjRef node, bool was_cached, std::size_t page_count) {
    if (!was_cached && page_count > page_tree_leaves_cached)
        resolver.object_cache.erase(node);
}

// Lets a /Pages node the walk has finished with leave the cache, when the
// walk was the one to read it and the resolver keeps it without its kids:
// a long /Kids array is then read again only by whoever needs it.
void release_node(PdfResolver& resolver, ObjRef node, bool was_cached, const PdfDictionary& dict) {
    if (!was_cached && resolver.page_tree_nodes.remember(node, dict))
        resolver.object_cache.erase(node);
}

}  // namespace

bool add_page_ref(PdfDiagnosticsSink& sink, ObjRef page, std::vector<ObjRef>& pages) {
    if (pages.size() >= limits::max_document_pages) {
        warn(sink, PdfWarningKind::ResourceLimit,
             core::format("page count limit ({}) reached, ignoring remaining pages", limits::max_document_pages));
        return false;
    }
    pages.push_back(page);
    return true;
}

core::Result<void, PdfError> flatten_page_tree(PdfResolver& resolver, PdfDiagnosticsSink& sink, ObjRef node,
                                               std::vector<ObjRef>& pages, VisitedNodes& visited,
                                               std::uint32_t depth) {
    if (depth > limits::max_page_tree_depth)
        return PdfError::structure(std::nullopt,
                                   core::format("page tree depth limit ({}) exceeded", limits::max_page_tree_depth));
    // Visited for good: a subtree shared by two parents is taken once, like a
    // cycle, so no tree can make the walk exponential.
    if (!visited.insert(node).second) {
        warn(sink, PdfWarningKind::PageTreeCycle,
             core::format("cycle detected in page tree at {}, skipping subtree", reference_text(node)));
        return {};
    }
    // Read through the cache's entry: a node's /Kids may be long.
    SharedObject held;
    const bool was_cached = resolver.object_cache.contains(node);
    auto resolved = resolve_dict_shared(resolver, node, held);
    if (!resolved.ok())
        return std::move(resolved).error().with_context(
            core::format("resolving page tree node {}", reference_text(node)));
    const PdfDictionary& dict = *resolved.value();

    const PdfObject* type = dict.find("Type");
    const auto* type_name = type ? std::get_if<PdfName>(&type->value) : nullptr;
    const std::vector<PdfObject>* kids = direct_kids(dict);
    if (!type_name) {
        if (kids) {
            walk_page_kids(resolver, sink, *kids, pages, visited, depth);
            release_node(resolver, node, was_cached, dict);
        } else {
            add_page_ref(sink, node, pages);
            release_leaf(resolver, node, was_cached, pages.size());
        }
        return {};
    }
    if (type_name->bytes == "Page") {
        add_page_ref(sink, node, pages);
        release_leaf(resolver, node, was_cached, pages.size());
    } else if (type_name->bytes == "Pages") {
        if (kids) {
            walk_page_kids(resolver, sink, *kids, pages, visited, depth);
            release_node(resolver, node, was_cached, dict);
        } else if (dict.find("MediaBox") || dict.find("Contents")) {
            warn(sink, PdfWarningKind::InvalidPageTree,
                 core::format("/Pages node {} has no /Kids but has page properties, treating as leaf page",
                              reference_text(node)));
            add_page_ref(sink, node, pages);
        } else {
            warn(sink, PdfWarningKind::InvalidPageTree,
                 core::format("/Pages node {} has no /Kids and no page properties, skipping", reference_text(node)));
        }
    }
    // Any other type (a template, a stray annotation) holds no pages.
    return {};
}

void walk_page_kids(PdfResolver& resolver, PdfDiagnosticsSink& sink, const std::vector<PdfObject>& kids,
                    std::vector<ObjRef>& pages, VisitedNodes& visited, std::uint32_t depth) {
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const auto* ref = std::get_if<ObjRef>(&kids[i].value);
        if (!ref) {
            warn(sink, PdfWarningKind::InvalidPageTree,
                 core::format("/Kids entry {} is {} instead of a reference, skipping", i,
                              object_type_name(kids[i])));
            continue;
        }
        auto walked = flatten_page_tree(resolver, sink, *ref, pages, visited, depth + 1);
        if (!walked.ok())
            warn(sink, PdfWarningKind::InvalidPageTree,
                 core::format("/Kids entry {} ({}) could not be resolved: {}, skipping", i, reference_text(*ref),
                              walked.error().text()));
    }
}

}  // namespace zarn::pdf
