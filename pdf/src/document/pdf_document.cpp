#include "pdf/src/document/pdf_document.h"

#include "pdf/src/resolve/typed_lookups.h"

namespace zarn::pdf {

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
    clear_guarded(*document.empty_form_xobjects);
    clear_guarded(*document.font_name_cache);
    clear_guarded(*document.font_asset_registry);
    clear_guarded(*document.font_resource_registry);
    clear_guarded(*document.loaded_font_cache);
}

}  // namespace zarn::pdf
