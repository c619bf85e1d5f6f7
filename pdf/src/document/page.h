// Page handles and the three inheritable page attributes: the page box, the
// rotation and the resource dictionary. A handle is made per request and
// keeps no cache; every attribute is read again through the resolver, whose
// own caches make that cheap.
#pragma once

#include "core/src/result.h"
#include "pdf/src/document/pdf_document.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace zarn::pdf {

// Lower-left x and y, upper-right x and y.
struct PageRect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    bool operator==(const PageRect&) const = default;
};

// A page of a document. It borrows the document's resolver, catalog cache
// and structure tree (it must not outlive the document and is used on its
// thread) and holds references of its own to the sink and the shared maps.
struct PdfPage {
    PdfDictionary dict;  // the page dictionary, resolved when the handle was made
    PdfResolver* resolver = nullptr;
    std::shared_ptr<PdfDiagnosticsSink> diagnostics = null_pdf_diagnostics();  // never null
    const std::optional<PdfDictionary>* catalog = nullptr;
    const std::optional<std::vector<StructElem>>* structure_tree = nullptr;  // null: untagged
    const AltTextIndex* alt_text_index = nullptr;  // null: no alternate texts
    std::shared_ptr<EmptyFormXObjects> empty_form_xobjects;
    std::shared_ptr<FontNameCache> font_name_cache;
    std::shared_ptr<FontAssetRegistry> font_asset_registry;
    std::shared_ptr<FontResourceRegistry> font_resource_registry;
    std::shared_ptr<LoadedFontCache> loaded_font_cache;
    std::shared_ptr<DirectFontRegistry> direct_fonts;
    std::shared_ptr<ContentBudget> content_budget;  // the document's; null in tests
    std::uint64_t index = 0;
    ObjRef page_ref;
};

// The handle of page `index` (zero-based), after ensure_catalog. Fails with
// "page index {} out of range (document has {} pages)", "document has been
// closed (resolver dropped)", or the resolver's error under "resolving page
// {} dictionary". The page's /Type is not checked.
core::Result<PdfPage, PdfError> pdf_page_handle(PdfDocument& document, std::uint64_t index);

// The first valid /CropBox, else the first valid /MediaBox, each looked for
// in the page and then its ancestors (an inherited crop box wins over the
// page's own media box; the two are not intersected). Without either, warns
// (InvalidState) "no valid /CropBox or /MediaBox, using US Letter fallback
// (612x792)" and answers 0 0 612 792. Never fails.
PageRect page_box(PdfPage& page);

// The same box without the fallback: nothing, and no warning, when the page
// declares neither.
std::optional<PageRect> declared_page_box(PdfPage& page);

// /Rotate of the page or its nearest ancestor having one: an integer taken
// modulo 360 into 0..359, kept when it is 0, 90, 180 or 270 and 0 otherwise;
// any other value type gives 0. A failing resolution warns (InvalidState)
// "could not resolve /Rotate, defaulting to 0" and gives 0.
std::uint32_t page_rotation(PdfPage& page);

// The page's /Resources, or the nearest ancestor's; an empty dictionary when
// none has them. Resolution failures are errors, under "resolving page
// /Resources", "resolving parent /Pages node" or "resolving inherited
// /Resources".
core::Result<PdfDictionary, PdfError> inherited_resources(PdfResolver& resolver, const PdfPage& page);

// A four-number array as a rectangle with ordered corners. Elements that are
// not numbers count as 0 (references are not followed); where one number of
// a pair is NaN the other is taken. Nothing for other values and lengths.
std::optional<PageRect> rect_from_array(const PdfObject& value);

}  // namespace zarn::pdf
