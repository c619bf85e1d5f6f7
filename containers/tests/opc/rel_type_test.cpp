/*
 * Checks when one relationship type answers a request for another, and that filtering a list by
 * type follows the same rule. Small helpers put one of three namespaces before a given rest, and a
 * table pairs the results. A strict type and its transitional or package counterpart answer each
 * other in both directions, while transitional and package types do not. The filter test then
 * mixes strict and transitional entries in one list and asks for them with a single type.
 */
#include "containers/src/opc/rel_type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::containers {
namespace rel_type_test {

std::string transitional(std::string_view rest) {
    return std::string(transitional_relationships_namespace) + std::string(rest);
}
std::string package(std::string_view rest) {
    return std::string(package_relationships_namespace) + std::string(rest);
}
std::string strict(std::string_view rest) {
    return std::string(strict_relationships_namespace) + std::string(rest);
}

TEST(RelTypeMatches, AcrossNamespaceFamilies) {
    struct Case {
        std::string name;
        std::string actual;
        // Order matters for the misspelt type: it is tested only as the actual type, answering a
        // request for the package one.
        std::string wanted;
        bool matches;
    };
    // A match across families needs equal rests: strict "officeDocument" answers transitional
    // "officeDocument", but with "officeDocument/extra" the rests differ and the answer is no.
    const Case cases[] = {
        {"equal", transitional("officeDocument"), transitional("officeDocument"), true},
        {"equal outside every family", "urn:custom/type", "urn:custom/type", true},
        {"strict answers transitional", strict("officeDocument"), transitional("officeDocument"), true},
        {"strict answers package", strict("metadata/core-properties"), package("metadata/core-properties"), true},
        {"transitional answers strict", transitional("styles"), strict("styles"), true},
        {"package answers strict", package("metadata/core-properties"), strict("metadata/core-properties"), true},
        {"transitional never answers package", transitional("officeDocument"), package("officeDocument"), false},
        {"package never answers transitional", package("officeDocument"), transitional("officeDocument"), false},
        {"different rest", strict("styles"), transitional("officeDocument"), false},
        {"rest must match whole", strict("officeDocument/extra"), transitional("officeDocument"), false},
        {"namespace without the trailing slash", "http://purl.oclc.org/ooxml/officeDocument/relationshipsstyles",
         transitional("styles"), false},
        {"unrelated", "urn:a", transitional("styles"), false},
        {"case matters", strict("Styles"), transitional("styles"), false},
        {"misspelt core-properties type answers the package one",
         std::string(misspelt_core_properties_relationship_type), package("metadata/core-properties"), true},
        {"misspelt core-properties type answers nothing else",
         std::string(misspelt_core_properties_relationship_type), transitional("metadata/core-properties"), false},
        {"transitional core-properties type does not answer the package one",
         transitional("metadata/core-properties"), package("metadata/core-properties"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rel_type_matches(c.actual, c.wanted), c.matches);
    }
}

TEST(RelationshipsByType, KeepsListOrder) {
    // The two headers come from different families, so a filter that compared whole strings would
    // find only rId3.
    const std::vector<Relationship> list = {
        {"rId1", strict("header"), "header1.xml", false},
        {"rId2", transitional("footer"), "footer1.xml", false},
        {"rId3", transitional("header"), "header2.xml", false},
    };
    auto headers = relationships_by_type(list, transitional("header"));
    ASSERT_EQ(headers.size(), 2u);
    // Addresses are compared, not contents: the result points into the list, so the list must
    // outlive it and must not be resized meanwhile.
    EXPECT_EQ(headers[0], &list[0]);
    EXPECT_EQ(headers[1], &list[2]);
    // A type that occurs nowhere gives an empty result, not an error.
    EXPECT_TRUE(relationships_by_type(list, transitional("image")).empty());
}

}  // namespace rel_type_test
}  // namespace zarn::containers
