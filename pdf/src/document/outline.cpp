#include "pdf/src/document/outline.h"

#include "core/src/format.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/typed_lookups.h"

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

}  // namespace

std::vector<OutlineItem> walk_outline_items(PdfResolver& resolver, ObjRef first, VisitedNodes& visited,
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
        if (!visited.insert(*current).second)
            break;
        if (visited.size() > limits::max_outline_references) {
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
        OutlineItem item{title_of(resolver, entry), {}};
        if (std::optional<ObjRef> child = reference_entry(entry, "First"))
            item.children = walk_outline_items(resolver, *child, visited, depth + 1, sink);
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
    VisitedNodes visited{*outlines_ref};
    return walk_outline_items(resolver, *first, visited, 0, sink);
}

}  // namespace zarn::pdf
