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
#include <utility>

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

// The Font, XObject, ExtGState and Properties tables: what a Form XObject or
// a Type 3 glyph procedure with resources of its own brings into the run
// while it runs.
struct NamedResourceRefs {
    ResourceRefs fonts;
    ResourceRefs xobjects;
    ResourceRefs ext_gstates;
    ResourceRefs properties;
};

// Exchanges them with the run's tables of the same categories.
inline void swap_named_resource_refs(ResourceTables& tables, NamedResourceRefs& named) {
    std::swap(tables.font_resources, named.fonts);
    std::swap(tables.xobject_resources, named.xobjects);
    std::swap(tables.ext_gstate_resources, named.ext_gstates);
    std::swap(tables.property_resources, named.properties);
}

}  // namespace zarn::pdf
