/*
 * Gathers one part's hyperlink relationships into a map by Id, so that a parser can look up a
 * link's target without going through the relationships for each link.
 */
#include "docx/src/hyperlink_targets.h"

#include "containers/src/opc/rel_type.h"
#include "docx/src/relationship_types.h"

namespace zarn::docx {

DocxHyperlinkTargets docx_hyperlink_targets(const containers::OpcPackage& package, std::string_view part_name) {
    DocxHyperlinkTargets targets;
    for (const containers::Relationship& relationship : containers::part_relationships(package, part_name)) {
        if (containers::rel_type_matches(relationship.rel_type, hyperlink_relationship_type))
            targets.insert_or_assign(relationship.id, relationship.target);
    }
    return targets;
}

}  // namespace zarn::docx
