// The resource tables of a content run: what operators find by name. Fonts,
// XObjects, graphics-state dictionaries and property lists are usable only
// when their /Resources entry is an indirect reference, and nothing is
// resolved until an operator asks. Keys are the names made UTF-8 with
// invalid sequences replaced, compared exactly.
#pragma once

#include "pdf/src/document/shared_maps.h"
#include "pdf/src/object/object.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace zarn::pdf {

using ResourceRefs = std::unordered_map<std::string, ObjRef>;

struct ResourceTables {
    ResourceRefs font_resources;
    ResourceRefs xobject_resources;
    ResourceRefs ext_gstate_resources;
    ResourceRefs property_resources;
    ResourceRefs color_space_resources;
    // Component counts of the direct /ColorSpace entries whose count is known.
    std::unordered_map<std::string, std::uint8_t> direct_color_space_components;
    std::unordered_set<std::string> pattern_color_spaces;  // direct pattern spaces
    std::unordered_map<std::string, PdfObject> shading_resources;  // copies, unresolved
};

}  // namespace zarn::pdf
