/*
 * Turns a page index into a PdfPage handle and works out that page's box, rotation and resources,
 * climbing the /Parent links for what the page itself lacks. pdf_page_handle comes first: it
 * resolves the page dictionary and wires the handle to the document's state, which the other
 * functions then read. Each inherited lookup tries the page's own dictionary and then starts a new
 * AncestorWalk, so lookups share no walk state. They treat failures differently: an unreadable box
 * entry is passed over, an unreadable rotation counts as 0 with a warning, and unreadable
 * resources are returned as an error.
 */
#include "pdf/src/document/page.h"

#include "core/src/format.h"
#include "pdf/src/document/page_tree.h"
#include "pdf/src/limits.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace zarn::pdf {

namespace {

std::optional<ObjRef> parent_of(const PdfDictionary& dict) {
    const PdfObject* parent = dict.find("Parent");
    const auto* ref = parent ? std::get_if<ObjRef>(&parent->value) : nullptr;
    return ref ? std::optional<ObjRef>(*ref) : std::nullopt;
}

// The ancestors of a page, nearest first, each found through the /Parent
// reference of the one before. The walk ends at a missing or non-reference
// /Parent, a repeated ancestor, an ancestor without entries, or after
// limits::max_inherited_ancestors; a resolution failure is handed to the caller and
// ends it too.
class AncestorWalk {
public:
    // The page's own reference is not put in m_seen, so a page that names itself as /Parent is
    // visited once as its own ancestor, and the second call then ends the walk.
    explicit AncestorWalk(const PdfDictionary& page) : m_next(parent_of(page)) {}

    // The next ancestor, null at the end of the walk. It is the node the
    // page tree walk kept or the cache's entry, not a copy (every page asks
    // for its inherited entries), and stays valid until the next call.
    core::Result<const PdfDictionary*, PdfError> next(PdfResolver& resolver) {
        // Whichever of these tests ends the walk holds from then on, so further calls keep
        // answering null. The reference is recorded before it is resolved, so a loop A, B, A stops
        // at the third call.
        if (!m_next || m_count >= limits::max_inherited_ancestors || !m_seen.insert(*m_next).second)
            return nullptr;
        ++m_count;
        const PdfDictionary* dict = resolver.page_tree_nodes.find(*m_next);
        if (!dict) {
            auto resolved = resolve_dict_shared(resolver, *m_next, m_held);
            if (!resolved.ok()) {
                m_next.reset();
                return std::move(resolved).error();
            }
            dict = resolved.value();
        }
        m_next.reset();
        if (dict->entries.empty())
            return nullptr;
        // Read while the node is at hand, because the next call may replace the object that dict
        // points into.
        m_next = parent_of(*dict);
        return dict;
    }

private:
    // Holds the ancestor resolved last, so that the pointer next() returned stays usable; nodes
    // found in page_tree_nodes bypass it.
    SharedObject m_held;
    std::optional<ObjRef> m_next;
    VisitedNodes m_seen;
    std::uint32_t m_count = 0;
};

// The rectangle stored under `key` in `dict`, an indirect value resolved;
// nothing when it is missing, unreadable or no rectangle.
std::optional<PageRect> rect_entry(PdfResolver& resolver, const PdfDictionary& dict, std::string_view key) {
    auto value = dict_get_resolved(resolver, dict, key);
    if (!value.ok() || !value.value())
        return std::nullopt;
    return rect_from_array(*value.value());
}

// A malformed rectangle does not stop the search: a /CropBox with three elements on the page falls
// through to the parent's. A node that cannot be resolved ends the search for this key without a
// warning here.
std::optional<PageRect> inherited_rect(PdfPage& page, std::string_view key) {
    if (auto rect = rect_entry(*page.resolver, page.dict, key))
        return rect;
    AncestorWalk ancestors(page.dict);
    for (;;) {
        auto ancestor = ancestors.next(*page.resolver);
        if (!ancestor.ok() || !ancestor.value())
            return std::nullopt;
        if (auto rect = rect_entry(*page.resolver, *ancestor.value(), key))
            return rect;
    }
}

double number_or_zero(const PdfObject& value) {
    if (const auto* integer = std::get_if<PdfInteger>(&value.value))
        return double(integer->value);
    if (const auto* real = std::get_if<PdfReal>(&value.value))
        return real->value;
    return 0;
}

// std::min and std::max keep NaN in one argument order only; a corner with
// one NaN coordinate must take the other one.
double min_number(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
// The result is NaN only when both arguments are: max_number(NaN, 5) gives 5.
double max_number(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

void warn_page(PdfPage& page, std::string message) {
    page.diagnostics->warning(PdfWarning{std::nullopt, page.index, std::move(message), PdfWarningKind::InvalidState,
                                         core::WarningLevel::Warning});
}

}  // namespace

std::optional<PageRect> rect_from_array(const PdfObject& value) {
    const auto* array = std::get_if<PdfArray>(&value.value);
    if (!array || array->items.size() != 4)
        return std::nullopt;
    double a = number_or_zero(array->items[0]);
    double b = number_or_zero(array->items[1]);
    double c = number_or_zero(array->items[2]);
    double d = number_or_zero(array->items[3]);
    // Opposite corners may come in either order: [612 792 0 0] becomes 0 0 612 792. A rectangle
    // without area still counts as one.
    return PageRect{min_number(a, c), min_number(b, d), max_number(a, c), max_number(b, d)};
}

core::Result<PdfPage, PdfError> pdf_page_handle(PdfDocument& document, std::uint64_t index) {
    // The page count is read when the error is built, so after a walk the message gives the count
    // as it stands then.
    auto out_of_range = [&] {
        return PdfError::structure(std::nullopt, core::format("page index {} out of range (document has {} pages)",
                                                              index, pdf_page_count(document)));
    };
    if (index >= pdf_page_count(document))
        return out_of_range();
    ensure_catalog(document);
    if (!document.resolver)
        return PdfError::structure(std::nullopt, "document has been closed (resolver dropped)");
    std::optional<ObjRef> found = pdf_page_ref(document, index);
    // A walk made now may find fewer pages than /Count promised.
    if (!found)
        return out_of_range();
    const ObjRef ref = *found;
    auto dict = resolve_dict(*document.resolver, ref);
    if (!dict.ok())
        return std::move(dict).error().with_context(core::format("resolving page {} dictionary", index));
    PdfPage page;
    page.dict = std::move(dict).value();
    page.resolver = document.resolver.get();
    page.diagnostics = document.diagnostics;
    // These point at members of the document itself, so the document must stay at the same address
    // while the handle is in use.
    page.catalog = &document.catalog;
    page.structure_tree = &document.structure_tree;
    page.alt_text_index = &document.alt_text_index;
    // From here on the pointers are shared: handles of one document use the same maps and draw on
    // the same content budget.
    page.empty_form_xobjects = document.empty_form_xobjects;
    page.font_name_cache = document.font_name_cache;
    page.font_asset_registry = document.font_asset_registry;
    page.font_resource_registry = document.font_resource_registry;
    page.loaded_font_cache = document.loaded_font_cache;
    page.direct_fonts = document.direct_fonts;
    page.content_budget = document.content_budget;
    page.index = index;
    page.page_ref = ref;
    return page;
}

std::optional<PageRect> declared_page_box(PdfPage& page) {
    // The key is the outer loop, so the whole ancestor chain is searched for /CropBox before
    // /MediaBox is looked at even on the page.
    for (std::string_view key : {"CropBox", "MediaBox"}) {
        if (auto rect = inherited_rect(page, key))
            return rect;
    }
    return std::nullopt;
}

PageRect page_box(PdfPage& page) {
    if (auto rect = declared_page_box(page))
        return *rect;
    // The outcome is not remembered, so each call for such a page warns again.
    warn_page(page, "no valid /CropBox or /MediaBox, using US Letter fallback (612x792)");
    return PageRect{0, 0, 612, 792};
}

std::uint32_t page_rotation(PdfPage& page) {
    auto rotation_of = [](const PdfObject& value) -> std::uint32_t {
        const auto* integer = std::get_if<PdfInteger>(&value.value);
        if (!integer)
            return 0;
        // The remainder takes the sign of the dividend in C++, hence the added 360: -90 stays -90,
        // then becomes 270. Likewise 450 gives 90, while 45 is no quarter turn and gives 0.
        std::int64_t degrees = ((integer->value % 360) + 360) % 360;
        return degrees % 90 == 0 ? std::uint32_t(degrees) : 0;
    };
    // Nothing means that this dictionary has no value and the search goes on; a number, 0
    // included, ends it. An unusable /Rotate on the page therefore hides a parent's 90.
    auto lookup = [&](const PdfDictionary& dict) -> std::optional<std::uint32_t> {
        auto value = dict_get_resolved(*page.resolver, dict, "Rotate");
        if (!value.ok()) {
            warn_page(page, "could not resolve /Rotate, defaulting to 0");
            return 0;
        }
        if (!value.value())
            return std::nullopt;
        return rotation_of(*value.value());
    };
    if (auto rotation = lookup(page.dict))
        return *rotation;
    AncestorWalk ancestors(page.dict);
    for (;;) {
        auto ancestor = ancestors.next(*page.resolver);
        // An ancestor that cannot be resolved gives 0 like the end of the walk, with no warning
        // from here.
        if (!ancestor.ok() || !ancestor.value())
            return 0;
        if (auto rotation = lookup(*ancestor.value()))
            return *rotation;
    }
}

// The nearest resource dictionary is used whole, not merged with those further up. Lookups go
// through the resolver passed in; page.resolver is not read.
core::Result<PdfDictionary, PdfError> inherited_resources(PdfResolver& resolver, const PdfPage& page) {
    auto own = dict_get_dict(resolver, page.dict, "Resources");
    if (!own.ok())
        return std::move(own).error().with_context("resolving page /Resources");
    if (own.value())
        return std::move(*own.value());
    AncestorWalk ancestors(page.dict);
    for (;;) {
        auto ancestor = ancestors.next(resolver);
        if (!ancestor.ok())
            return std::move(ancestor).error().with_context("resolving parent /Pages node");
        // A walk cut short by a repeated ancestor or by the ancestor limit also ends here, as an
        // empty dictionary and not as an error.
        if (!ancestor.value())
            return PdfDictionary{};
        auto resources = dict_get_dict(resolver, *ancestor.value(), "Resources");
        if (!resources.ok())
            return std::move(resources).error().with_context("resolving inherited /Resources");
        if (resources.value())
            return std::move(*resources.value());
    }
}

}  // namespace zarn::pdf
