// Relationships: the typed links from a package or a part to other parts or
// to external resources, read from a relationships part (_rels/.rels,
// word/_rels/document.xml.rels).
#pragma once

#include "containers/src/error.h"
#include "core/src/diagnostics.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zarn::containers {

struct Relationship {
    std::string id;        // never empty
    std::string rel_type;  // never empty
    std::string target;    // as written (entities decoded); may be empty
    bool external = false;  // TargetMode is "external" in any letter case
    bool operator==(const Relationship&) const = default;
};

// Every element named Relationship, wherever it stands and whatever its
// namespace, in document order. Warns OpcMalformedRelationship and drops a
// relationship without an Id, a Type or a Target attribute (an empty Id or
// Type counts as missing; an empty Target is kept), and warns
// OpcRelationshipLimit once when more than 10,000 relationships are found,
// keeping the first 10,000. Duplicate ids are kept. Fails only with the XML
// reader's error.
ContainerResult<std::vector<Relationship>> parse_relationships(std::span<const std::uint8_t> bytes,
                                                               core::DiagnosticsSink& sink);

}  // namespace zarn::containers
