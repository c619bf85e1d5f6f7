// Relationship types across the namespace families of Office Open XML. Strict
// documents write their types under the strict namespace; readers ask for the
// transitional (or package) name, and a match across the families lets them
// read both.
#pragma once

#include "containers/src/opc/relationship.h"

#include <span>
#include <string_view>
#include <vector>

namespace zarn::containers {

// Each family's types begin with its namespace, trailing "/" included.
inline constexpr std::string_view transitional_relationships_namespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr std::string_view package_relationships_namespace =
    "http://schemas.openxmlformats.org/package/2006/relationships/";
inline constexpr std::string_view strict_relationships_namespace =
    "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// The package type of the core-properties part, and the misspelt form that
// some spreadsheet writers put in its place (transitional namespace, written
// in lower case).
inline constexpr std::string_view core_properties_relationship_type =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view misspelt_core_properties_relationship_type =
    "http://schemas.openxmlformats.org/officedocument/2006/relationships/metadata/core-properties";

// True when `actual` equals `wanted`, or when one is in the strict namespace
// and the other in the transitional or package namespace with the same rest.
// Transitional and package types never match each other, except that the
// misspelt core-properties type answers the package one.
bool rel_type_matches(std::string_view actual, std::string_view wanted);

// The relationships whose type matches `wanted`, in list order. The pointers
// view `relationships`.
std::vector<const Relationship*> relationships_by_type(std::span<const Relationship> relationships,
                                                       std::string_view wanted);

// The first relationship whose type matches `wanted`, or null.
const Relationship* first_relationship_of_type(std::span<const Relationship> relationships, std::string_view wanted);

}  // namespace zarn::containers
