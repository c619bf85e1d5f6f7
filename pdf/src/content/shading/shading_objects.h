// Following one reference while reading shading and pattern dictionaries,
// whose entries may be written in place or indirectly.
#pragma once

#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

namespace zarn::pdf {

// `object` itself, or, for a reference, the object it resolves to, kept in
// `storage` (so the pointer lives as long as that). Null when the reference
// fails to resolve or resolves to null.
const PdfObject* follow_reference(const PdfObject& object, PdfResolver& resolver, PdfObject& storage);

}  // namespace zarn::pdf
