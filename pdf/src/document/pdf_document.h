// PdfDocument: an opened PDF file. It owns the resolver (which owns the file's
// bytes and reads every object and stream from them), the flattened page
// list, the structure tree and metadata read at open, and the maps that
// page runs share.
// Used by one thread at a time, like the resolver; only the shared maps are
// locked, because page handles and runs hold references of their own.
#pragma once

#include "core/src/document/metadata.h"
#include "pdf/src/document/alt_text_index.h"
#include "pdf/src/document/page_descent.h"
#include "pdf/src/document/direct_fonts.h"
#include "pdf/src/document/shared_maps.h"
#include "pdf/src/document/structure_tree.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include "pdf/src/document/content_budget.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zarn::pdf {

struct PdfDocument {
    std::vector<ObjRef> pages;  // document order, at most limits::max_document_pages
    // Set when opening found only the pages asked for; `pages` then stays
    // empty until a page outside them is asked for and the whole tree is
    // walked.
    std::optional<DescendedPages> descended_pages;
    // Null once the document is closed: page requests then fail.
    std::unique_ptr<PdfResolver> resolver;
    // The tagged-PDF structure, read once at open; none without a usable
    // /StructTreeRoot.
    std::optional<std::vector<StructElem>> structure_tree;
    AltTextIndex alt_text_index;  // built from structure_tree
    core::DocumentMetadata metadata;  // built once, at open
    // The catalog, cached by the first ensure_catalog that finds it.
    std::optional<PdfDictionary> catalog;
    std::shared_ptr<PdfDiagnosticsSink> diagnostics = null_pdf_diagnostics();  // never null
    std::shared_ptr<EmptyFormXObjects> empty_form_xobjects = std::make_shared<EmptyFormXObjects>();
    std::shared_ptr<FontNameCache> font_name_cache = std::make_shared<FontNameCache>();
    std::shared_ptr<FontAssetRegistry> font_asset_registry = std::make_shared<FontAssetRegistry>();
    std::shared_ptr<FontResourceRegistry> font_resource_registry = std::make_shared<FontResourceRegistry>();
    std::shared_ptr<LoadedFontCache> loaded_font_cache = std::make_shared<LoadedFontCache>();
    std::shared_ptr<DirectFontRegistry> direct_fonts = std::make_shared<DirectFontRegistry>();
    // What the document's content runs have spent in all.
    std::shared_ptr<ContentBudget> content_budget = std::make_shared<ContentBudget>();
    bool is_encrypted = false;  // a security handler was installed at open
};

inline std::uint64_t pdf_page_count(const PdfDocument& document) {
    return document.descended_pages ? document.descended_pages->count : document.pages.size();
}

// The reference of page `index` (zero-based); nothing past the last page. A
// page that opening did not find by descent walks the whole page tree first
// (warning about what it skips, as at open), and the page list and count are
// the walk's from then on.
std::optional<ObjRef> pdf_page_ref(PdfDocument& document, std::uint64_t index);

// Fills `catalog` from the trailer's /Root reference when it is empty. A
// root that is missing, not a reference or does not resolve leaves it empty,
// silently; the next call tries again.
void ensure_catalog(PdfDocument& document);

// A copy of the metadata read at open.
core::DocumentMetadata pdf_document_metadata(const PdfDocument& document);

// Empties the resolver's object and decoded-stream caches (a closed document
// has none), then each of the shared maps in turn. The catalog, the page
// list, the structure tree with its index and the metadata stay.
void pdf_clear_caches(PdfDocument& document);

}  // namespace zarn::pdf
