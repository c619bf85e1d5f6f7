/*
 * Walks the XML events of the part while remembering the element last opened, and hands each
 * non-blank text to assign, which picks the metadata field from the local name and the namespace.
 * The namespace URI is reduced to an enum once per start tag, so assign compares only names.
 * Whatever ends the loop, the record filled so far is returned, so a caller cannot tell a damaged
 * part from a complete one.
 */
#include "containers/src/opc/core_properties.h"

#include "containers/src/xml/reader.h"
#include "core/src/date_text.h"
#include "core/src/unicode.h"

#include <string>

namespace zarn::containers {

namespace {

enum class PropertyNamespace : std::uint8_t { DublinCore, DublinCoreTerms, CoreProperties, Other };

PropertyNamespace classify(std::string_view uri) {
    if (uri == dublin_core_namespace)
        return PropertyNamespace::DublinCore;
    if (uri == dublin_core_terms_namespace)
        return PropertyNamespace::DublinCoreTerms;
    if (uri == core_properties_namespace)
        return PropertyNamespace::CoreProperties;
    return PropertyNamespace::Other;
}

// Stores `text` in the field the element names; other elements are ignored.
void assign(core::DocumentMetadata& metadata, std::string_view name, PropertyNamespace ns, std::string text) {
    // The namespace is settled before the name, so a "title" from a foreign namespace falls to
    // Other and cannot overwrite the Dublin Core one.
    switch (ns) {
    case PropertyNamespace::DublinCore:
        if (name == "title") {
            metadata.title = std::move(text);
        } else if (name == "creator") {
            // This one copies and the next line moves; in the other order author would be given a
            // string that had already been moved from.
            metadata.author = text;
            metadata.creator = std::move(text);
        } else if (name == "subject") {
            metadata.subject = std::move(text);
        } else if (name == "description") {
            metadata.properties.insert_or_assign("description", std::move(text));
        }
        return;
    case PropertyNamespace::DublinCoreTerms:
        if (name == "created")
            metadata.creation_date = core::iso_date_normalized(text);
        else if (name == "modified")
            metadata.modification_date = core::iso_date_normalized(text);
        return;
    case PropertyNamespace::CoreProperties:
        if (name == "lastModifiedBy")
            metadata.properties.insert_or_assign("lastModifiedBy", std::move(text));
        else if (name == "keywords")
            metadata.properties.insert_or_assign("keywords", std::move(text));
        return;
    case PropertyNamespace::Other: return;
    }
}

}  // namespace

core::DocumentMetadata read_core_properties(std::span<const std::uint8_t> bytes,
                                            std::shared_ptr<core::DiagnosticsSink> sink) {
    core::DocumentMetadata metadata = core::new_metadata();
    auto reader = xml_reader_new(bytes, std::move(sink));
    if (!reader.ok())
        return metadata;
    // The local name of the element whose text is being read, empty when
    // none (a start tag never has an empty name); it views the caller's bytes.
    std::string_view current;
    PropertyNamespace current_ns = PropertyNamespace::Other;
    for (;;) {
        auto event = next_event(reader.value());
        // A damaged part still yields the properties before the damage.
        if (!event.ok())
            return metadata;
        const XmlEvent& value = event.value();
        if (std::holds_alternative<XmlEof>(value.value))
            return metadata;
        if (const auto* start = std::get_if<XmlStartElement>(&value.value)) {
            current = start->name;
            current_ns = classify(start->namespace_uri);
        } else if (std::holds_alternative<XmlEndElement>(value.value)) {
            // Clearing the name, rather than going back to the outer element, means text after a
            // nested element belongs to nothing. In <dc:title>A<b>x</b>C</dc:title> the title
            // becomes "A", "x" is offered under the name "b", and "C" is skipped.
            current = {};
        } else if (const auto* text = std::get_if<XmlText>(&value.value)) {
            if (current.empty())
                continue;
            std::string_view trimmed = core::trim_white_space(text->text);
            // Blank text must stop here: the fields are overwritten without a check, so a later
            // empty element or plain indentation would otherwise erase a value already read.
            if (!trimmed.empty())
                assign(metadata, current, current_ns, std::string(trimmed));
        }
    }
}

}  // namespace zarn::containers
