/*
 * Decides whether two relationship types mean the same thing across the namespace families, and
 * searches relationship lists with that test. The match tries plain equality, then the misspelt
 * core-properties form, then swaps the namespace of the wanted type and compares what follows it.
 * Both searches go through the same match, so they accept the same types.
 */
#include "containers/src/opc/rel_type.h"

namespace zarn::containers {

namespace {

// `text` is `prefix` followed by `rest`.
bool is_joined(std::string_view text, std::string_view prefix, std::string_view rest) {
    // The length test makes the two pieces cover the text exactly; without it they could overlap
    // or leave other characters between them.
    return text.size() == prefix.size() + rest.size() && text.starts_with(prefix) && text.ends_with(rest);
}

}  // namespace

bool rel_type_matches(std::string_view actual, std::string_view wanted) {
    if (actual == wanted)
        return true;
    // Without this, workbooks from a widely used office suite would lose
    // their title and author: it writes the core-properties link this way.
    if (wanted == core_properties_relationship_type && actual == misspelt_core_properties_relationship_type)
        return true;
    // A wanted transitional type ending in "styles" accepts the strict namespace followed by
    // "styles". Comparing in pieces avoids building that string for each relationship.
    if (wanted.starts_with(transitional_relationships_namespace))
        return is_joined(actual, strict_relationships_namespace,
                         wanted.substr(transitional_relationships_namespace.size()));
    if (wanted.starts_with(package_relationships_namespace))
        return is_joined(actual, strict_relationships_namespace, wanted.substr(package_relationships_namespace.size()));
    if (wanted.starts_with(strict_relationships_namespace)) {
        // A strict type does not show which of the other two families it stands for, so the rest
        // is tried under both.
        std::string_view rest = wanted.substr(strict_relationships_namespace.size());
        return is_joined(actual, transitional_relationships_namespace, rest) ||
               is_joined(actual, package_relationships_namespace, rest);
    }
    return false;
}

std::vector<const Relationship*> relationships_by_type(std::span<const Relationship> relationships,
                                                       std::string_view wanted) {
    std::vector<const Relationship*> found;
    for (const Relationship& relationship : relationships)
        if (rel_type_matches(relationship.rel_type, wanted))
            found.push_back(&relationship);
    return found;
}

// The result points into the caller's list and is valid only as long as that list is.
const Relationship* first_relationship_of_type(std::span<const Relationship> relationships, std::string_view wanted) {
    for (const Relationship& relationship : relationships)
        if (rel_type_matches(relationship.rel_type, wanted))
            return &relationship;
    return nullptr;
}

}  // namespace zarn::containers
