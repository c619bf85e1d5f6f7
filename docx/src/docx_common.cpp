/*
 * Namespace tests, warning constructors and XML read helpers for the part parsers. An element
 * matches on its local name together with either form of the namespace. docx_context_error turns a
 * failed read into a core error, and docx_skip_element passes its reads through it, so a failure
 * inside a skipped subtree says what was being done.
 */
#include "docx/src/docx_common.h"

#include <utility>
#include <variant>

namespace zarn::docx {

bool is_wordml_namespace(std::string_view uri) { return uri == wordml_transitional_uri || uri == wordml_strict_uri; }

bool is_wordml_element(const containers::XmlStartElement& element, std::string_view local_name) {
    return element.name == local_name && is_wordml_namespace(element.namespace_uri);
}

bool is_wordml_element(const containers::XmlEndElement& element, std::string_view local_name) {
    return element.name == local_name && is_wordml_namespace(element.namespace_uri);
}

core::Warning docx_warning(std::string_view kind_name, std::string_view message) {
    return core::new_custom_warning(kind_name, message);
}

core::Warning docx_limit_warning(std::string_view message) {
    // The empty kind name is a placeholder, since the kind is replaced on the next line.
    core::Warning warning = core::new_warning("", message);
    warning.kind = core::WarningKind(core::WarningKindCode::ResourceLimit);
    return warning;
}

core::Result<containers::XmlEvent> docx_context_error(containers::ContainerResult<containers::XmlEvent> event,
                                                      std::string_view context) {
    if (!event.ok())
        return core::Failure{
            core::error_add_context(containers::container_error_to_error(std::move(event).error()), std::string(context))};
    return std::move(event).value();
}

core::Result<void> docx_skip_element(containers::XmlReader& reader) {
    // Counts the open elements, starting at 1 for the one whose start tag the caller has read.
    // With one child inside, the child's start makes it 2, its end makes it 1 again, and the next
    // end returns.
    std::size_t level = 1;
    while (true) {
        auto event = docx_context_error(containers::next_event(reader), "skipping element subtree");
        if (!event.ok())
            return core::Failure{std::move(event).error()};
        const auto& value = event.value().value;
        if (std::holds_alternative<containers::XmlStartElement>(value)) {
            ++level;
        } else if (std::holds_alternative<containers::XmlEndElement>(value)) {
            if (level == 1)
                return {};
            --level;
        } else if (std::holds_alternative<containers::XmlEof>(value)) {
            // The end of input also ends the skip without an error, whatever the level.
            return {};
        }
    }
}

}  // namespace zarn::docx
