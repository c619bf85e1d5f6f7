// What the readers of a page's annotations share: the page's /Annots array,
// the warning form of annotation faults, the annotation rectangle, flags and
// subtype, and the fixed-length number arrays of their dictionaries.
#pragma once

#include "pdf/src/document/page.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// /F when it is an Integer (its low 32 bits), else 0.
std::uint32_t annotation_flags(const PdfDictionary& annotation);

// The first N elements of a direct Array of at least N elements, when each
// is an Integer or a Real.
template <std::size_t N>
std::optional<std::array<double, N>> leading_numbers(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* value = dict.find(key);
    const auto* array = value ? std::get_if<PdfArray>(&value->value) : nullptr;
    return array ? leading_numbers<N>(*array) : std::nullopt;
}

// The reference of the normal appearance stream: /AP (a Dictionary, or a
// Reference to one) /N when it is a Reference, or when /N is a table of
// states, its entry for the state /AS names ("Off" without one), when that
// is a Reference. Nothing otherwise.
std::optional<ObjRef> normal_appearance_ref(PdfResolver& resolver, const PdfDictionary& annotation);

// Whether /Subtype is the Name with exactly these bytes.
bool has_subtype(const PdfDictionary& annotation, std::string_view subtype);

}  // namespace zarn::pdf
