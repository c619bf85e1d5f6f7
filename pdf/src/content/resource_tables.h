// The resource tables of a content run: what operators find by name. Fonts,
// graphics-state dictionaries and property lists are usable as references
// or as dictionaries written in place; XObjects, being streams, only as
// references. Nothing is resolved until an operator asks. Keys are the
// names made UTF-8 with invalid sequences replaced, compared exactly.
#pragma once

#include "pdf/src/document/shared_maps.h"
#include "pdf/src/object/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace zarn::pdf {

struct ColorSpace;

using ResourceRefs = std::unordered_map<std::string, ObjRef>;
using ResourceDictionaries = std::unordered_map<std::string, PdfDictionary>;

// The Font, XObject, ExtGState and Properties tables: what a Form XObject or
// a Type 3 glyph procedure with resources of its own brings into the run
// while it runs. A font written in place is in `fonts` under the key its
// dictionary got (direct_fonts.h); graphics-state dictionaries and property
// lists written in place have tables of their own, and a name is in only
// one of the two tables of its category.
struct NamedResourceRefs {
    ResourceRefs fonts;
    ResourceRefs xobjects;
    ResourceRefs ext_gstates;
    ResourceRefs properties;
    ResourceDictionaries direct_ext_gstates;
    ResourceDictionaries direct_properties;
    bool operator==(const NamedResourceRefs&) const = default;
};

// The colour-space tables, which a Form XObject's own resources replace too.
struct ColorSpaceTables {
    ResourceRefs references;  // /ColorSpace entries that are references
    std::unordered_set<std::string> direct_patterns;  // direct pattern spaces
    // /ColorSpace entries written in place (arrays and names), unresolved.
    std::unordered_map<std::string, PdfObject> direct = {};
    // The spaces read from these entries so far, by name: each entry is read
    // at most once while the tables are in force.
    std::unordered_map<std::string, std::shared_ptr<const ColorSpace>> loaded = {};
    bool operator==(const ColorSpaceTables&) const = default;
};

// The /Pattern entries by name: copies of the values, direct or references,
// unresolved; a fill with a pattern loads its entry afresh every time.
using PatternResources = std::unordered_map<std::string, PdfObject>;
// The /Shading entries in the same form: copies, unresolved.
using ShadingResources = std::unordered_map<std::string, PdfObject>;

// The tables of a run. A nested run with resources of its own replaces the
// first four while it runs; the page's direct colour-space counts stay in
// force inside it.
struct ResourceTables {
    NamedResourceRefs named;
    ColorSpaceTables color_spaces;
    PatternResources pattern_resources;
    ShadingResources shading_resources;
    // Component counts of the direct /ColorSpace entries whose count is known.
    std::unordered_map<std::string, std::uint8_t> direct_color_space_components;
};

}  // namespace zarn::pdf
