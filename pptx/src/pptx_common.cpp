/*
 * Elements are matched by local name plus namespace, so transitional and strict files take the
 * same path through the parsers. Events of a part have to be read through pptx_next_event, which
 * keeps the depth in PptxPartReader in step with the XML stream. pptx_skip_element finds its end
 * tag by that count alone, so an event read straight from the XML reader would make it stop at the
 * wrong place. A malformed number in an attribute turns into 0 without an error, while a failure
 * of the XML reader becomes a core error with a context.
 */
#include "pptx/src/pptx_common.h"

#include "core/src/decimal.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <variant>

namespace zarn::pptx {

bool is_presentationml_namespace(std::string_view uri) {
    return uri == presentationml_uri || uri == presentationml_strict_uri;
}

bool is_drawingml_namespace(std::string_view uri) { return uri == drawingml_uri || uri == drawingml_strict_uri; }

bool is_p_element(const containers::XmlStartElement& element, std::string_view local_name) {
    return element.name == local_name && is_presentationml_namespace(element.namespace_uri);
}

bool is_p_element(const containers::XmlEndElement& element, std::string_view local_name) {
    return element.name == local_name && is_presentationml_namespace(element.namespace_uri);
}

bool is_a_element(const containers::XmlStartElement& element, std::string_view local_name) {
    return element.name == local_name && is_drawingml_namespace(element.namespace_uri);
}

bool is_a_element(const containers::XmlEndElement& element, std::string_view local_name) {
    return element.name == local_name && is_drawingml_namespace(element.namespace_uri);
}

containers::ContainerResult<containers::XmlEvent> pptx_next_event(PptxPartReader& reader) {
    auto event = containers::next_event(*reader.xml);
    if (!event.ok())
        return event;
    const auto& value = event.value().value;
    if (std::holds_alternative<containers::XmlStartElement>(value)) {
        if (reader.depth < std::numeric_limits<std::uint32_t>::max())
            ++reader.depth;
    } else if (std::holds_alternative<containers::XmlEndElement>(value)) {
        // Without this guard the unsigned count would wrap to its largest value, and a walk
        // waiting for a depth below its entry would miss its end.
        if (reader.depth > 0)
            --reader.depth;
    }
    return event;
}

core::Result<void> pptx_skip_element(PptxPartReader& reader) {
    const std::uint32_t entry = reader.depth;
    while (true) {
        auto event = pptx_next_event(reader);
        if (!event.ok())
            return core::Failure{pptx_xml_error(std::move(event).error(), "skipping element")};
        const auto& value = event.value().value;
        // End of input before the end tag counts as success, not as a failure.
        if (std::holds_alternative<containers::XmlEof>(value))
            return {};
        // Entered at depth 3, a child's start tag gives 4 and its end tag 3, which is not below 3;
        // the element's own end tag gives 2 and stops the loop.
        if (std::holds_alternative<containers::XmlEndElement>(value) && reader.depth < entry)
            return {};
    }
}

std::int64_t attr_i64(std::span<const containers::XmlAttribute> attributes, std::string_view local_name) {
    auto text = containers::attr_value(attributes, local_name);
    if (!text || text->empty())
        return 0;
    std::string_view digits = *text;
    const bool negative = digits.front() == '-';
    if (digits.front() == '-' || digits.front() == '+')
        digits.remove_prefix(1);
    // The magnitude of the smallest value is one more than the largest's.
    auto magnitude = core::parse_unsigned_decimal<std::uint64_t>(digits);
    // A lone sign leaves no digits, and a second sign as in "-+5" is refused here; the empty test
    // comes before front(), which needs a character.
    if (!magnitude || digits.empty() || digits.front() == '+')
        return 0;
    constexpr std::uint64_t largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (*magnitude > largest + 1)
            return 0;
        // The magnitude 9223372036854775808 does not fit a signed 64-bit value, so the minimum is
        // returned directly; a smaller one such as 5 is cast first and then negated to -5.
        return *magnitude == largest + 1 ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(*magnitude);
    }
    if (*magnitude > largest)
        return 0;
    return std::int64_t(*magnitude);
}

core::Error pptx_error_context(core::Error error, std::string context) {
    return std::move(error).with_context(std::move(context));
}

core::Error pptx_xml_error(containers::ContainerError error, std::string context) {
    return pptx_error_context(containers::container_error_to_error(std::move(error)), std::move(context));
}

core::Warning pptx_warning(std::string_view kind_name, std::string_view message) {
    return core::new_custom_warning(kind_name, message);
}

core::Warning pptx_limit_warning(std::string_view message) {
    core::Warning warning = core::new_warning("", message);
    // Replaces the kind that new_warning set from the empty name; the message stays.
    warning.kind = core::WarningKind(core::WarningKindCode::ResourceLimit);
    return warning;
}

}  // namespace zarn::pptx
