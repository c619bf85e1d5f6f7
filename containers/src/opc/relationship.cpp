/*
 * Pulls XML events from one relationships part and turns its Relationship elements into a vector
 * of owned strings. The reader hands out events until Eof, which is the one way to a successful
 * result. An entry is checked for Id, then Type, then Target, and the first fault found gives one
 * warning and drops that entry alone. An error from the reader leaves the function at once, and
 * the entries gathered so far go with it.
 */
#include "containers/src/opc/relationship.h"

#include "containers/src/limits.h"
#include "containers/src/xml/reader.h"
#include "core/src/format.h"

#include <optional>
#include <string_view>

namespace zarn::containers {

namespace {

void warn(core::DiagnosticsSink& sink, std::string_view kind, std::string message) {
    sink.warning(core::new_warning(kind, message));
}

bool is_external_mode(std::optional<std::string_view> mode) {
    constexpr std::string_view external = "external";
    // A missing mode means not external. The equal sizes keep the index below in range for both
    // strings.
    if (!mode || mode->size() != external.size())
        return false;
    for (std::size_t i = 0; i < external.size(); ++i) {
        char c = (*mode)[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != external[i])
            return false;
    }
    return true;
}

}  // namespace

ContainerResult<std::vector<Relationship>> parse_relationships(std::span<const std::uint8_t> bytes,
                                                               core::DiagnosticsSink& sink) {
    ZARN_TRY_ASSIGN(XmlReader reader, xml_reader_new(bytes));
    std::vector<Relationship> relationships;
    bool capped = false;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, next_element(reader));
        if (std::holds_alternative<XmlEof>(event.value))
            return relationships;
        const auto* start = std::get_if<XmlStartElement>(&event.value);
        // End tags, text and CDATA are passed over here as well, since get_if gives null for them.
        if (!start || start->name != "Relationship")
            continue;
        // A part with a runaway list of links is hostile or broken; the first
        // ones are the ones a reader most likely needs.
        if (relationships.size() >= limits::max_relationships_per_part) {
            if (!capped)
                warn(sink, "OpcRelationshipLimit",
                     core::format(".rels parse: {} relationship cap hit, further entries ignored",
                                  limits::max_relationships_per_part));
            capped = true;
            // Reading goes on after the cap, so malformed XML further down still fails the call.
            continue;
        }
        auto id = attr_value(start->attributes, "Id");
        if (!id || id->empty()) {
            warn(sink, "OpcMalformedRelationship", "Relationship element missing or empty Id attribute");
            continue;
        }
        auto type = attr_value(start->attributes, "Type");
        if (!type || type->empty()) {
            warn(sink, "OpcMalformedRelationship",
                 core::format("Relationship {} missing or empty Type attribute", *id));
            continue;
        }
        auto target = attr_value(start->attributes, "Target");
        if (!target) {
            warn(sink, "OpcMalformedRelationship", core::format("Relationship {} missing Target attribute", *id));
            continue;
        }
        // The attribute views may point into the reader's scratch buffer, which the next
        // next_element call reuses, so the strings are copied now.
        relationships.push_back({std::string(*id), std::string(*type), std::string(*target),
                                 is_external_mode(attr_value(start->attributes, "TargetMode"))});
    }
}

}  // namespace zarn::containers
