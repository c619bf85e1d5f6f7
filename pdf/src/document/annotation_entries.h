// What the readers of a page's annotations share: the page's /Annots array,
// the warning form of annotation faults and the annotation rectangle.
#pragma once

#include "pdf/src/document/page.h"
#include "pdf/src/object/object.h"

#include <optional>
#include <string>
#include <vector>

namespace zarn::pdf {

// The elements of the page's /Annots: an Array as stored, or the Array a
// Reference resolves to. Anything else, or a failed resolution, gives no
// elements, silently.
std::vector<PdfObject> page_annots(PdfPage& page);

// Sends "annotations: {message}" (InvalidState, level warning, no offset,
// the page's index) to the page's sink.
void annotation_warning(const PdfPage& page, std::string message);

// /Rect with ordered corners: the first four elements of an Array of at
// least four, each an Integer or Real; where one number of a pair is NaN the
// other is taken. Nothing for any other value (a Reference included).
std::optional<PageRect> annotation_rect(const PdfDictionary& annotation);

// Whether /Subtype is the Name with exactly these bytes.
bool has_subtype(const PdfDictionary& annotation, std::string_view subtype);

}  // namespace zarn::pdf
