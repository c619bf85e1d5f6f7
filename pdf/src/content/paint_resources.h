// The pattern and shading tables of a run: the resources' /Pattern and
// /Shading entries by name.
#pragma once

#include "pdf/src/content/resource_tables.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

namespace zarn::pdf {

// Every /Pattern entry, in order, as name text -> a copy of its value,
// whatever its kind (a later entry of a name replaces an earlier one).
// A /Pattern that is missing, fails to resolve or is not a dictionary gives
// the empty table, silently.
PatternResources load_pattern_resources(const PdfDictionary& resources, PdfResolver& resolver);

// The same for the /Shading entries.
ShadingResources load_shading_resources(const PdfDictionary& resources, PdfResolver& resolver);

}  // namespace zarn::pdf
