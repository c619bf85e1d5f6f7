/*
 * Answers page, catalog and metadata requests on an opened document, putting off costly reads
 * until needed. A page lookup tries the descent's results first; a miss walks the whole tree once,
 * and the walked list replaces them for good. A null resolver stops whatever would read objects.
 */
#include "pdf/src/document/pdf_document.h"

#include "pdf/src/document/page_tree.h"
#include "pdf/src/resolve/typed_lookups.h"

namespace zarn::pdf {

std::optional<ObjRef> pdf_page_ref(PdfDocument& document, std::uint64_t index) {
    if (document.descended_pages) {
        if (std::optional<ObjRef> found = descended_page(*document.descended_pages, index))
            return found;
        // Leaving before the reset keeps the descent's count and found pages answering without a
        // resolver.
        if (!document.resolver)
            return std::nullopt;
        // Copied first, since the reset destroys the struct holding it.
        const ObjRef root = document.descended_pages->root;
        document.descended_pages.reset();
        VisitedNodes visited;
        // The root resolved at open and reads the same now; what fails
        // below it the walk skips with warnings.
        if (!flatten_page_tree(*document.resolver, *document.diagnostics, root, document.pages, visited, 0).ok())
            document.pages.clear();
        document.pages.shrink_to_fit();
    }
    // The walk may list fewer pages than /Count claimed: with /Count 10 but 8 walked, index 9
    // gives nothing.
    if (index >= document.pages.size())
        return std::nullopt;
    return document.pages[index];
}

void ensure_catalog(PdfDocument& document) {
    if (document.catalog || !document.resolver)
        return;
    const PdfObject* root = document.resolver->trailer.find("Root");
    const auto* ref = root ? std::get_if<ObjRef>(&root->value) : nullptr;
    if (!ref)
        return;
    auto catalog = resolve_dict(*document.resolver, *ref);
    if (catalog.ok())
        document.catalog = std::move(catalog).value();
}

core::DocumentMetadata pdf_document_metadata(const PdfDocument& document) { return document.metadata; }

void pdf_clear_caches(PdfDocument& document) {
    if (document.resolver)
        clear_object_cache(*document.resolver);
    // Emptied in place, so handles and runs sharing these maps see them cleared too.
    clear_guarded(*document.empty_form_xobjects);
    clear_guarded(*document.font_name_cache);
    clear_guarded(*document.font_asset_registry);
    clear_guarded(*document.font_resource_registry);
    clear_guarded(*document.loaded_font_cache);
    clear_guarded(*document.direct_fonts);
}

}  // namespace zarn::pdf
